/* dt-text: internal steps (not installed). */
#ifndef KALVO_DT_TEXT_INTERNAL_H
#define KALVO_DT_TEXT_INTERNAL_H

#include "date-text-internal.h"
#include <kalvo/dt-text.h>
#include "time-text-internal.h"

DT_BEGIN_DECLS

/* Scratch record of reading and printing a datetime; zero at the start. */
typedef struct {
	strpd_card_t d;		/* date fields */
	strpt_card_t t;		/* clock fields */
	int64_t sexy;		/* seconds since 1970, 0 not given */
	int32_t zone_off;	/* zone offset in seconds */
	uint8_t zone_given;	/* a zone suffix was read */
} strpdt_card_t;

/* One field of specifier S at SP into CARD: 0 and *EP behind it, or -1
 * with *EP = SP. */
int __strpdt_card(strpdt_card_t *card, const char *sp, dt_spec_t s, const char **ep);
/* Print one field of specifier S from CARD, the date word D (0 for a bare
 * time) and the time word T; returns the characters written. */
size_t __strfdt_card(char *buf, size_t bsz, dt_spec_t s, strpdt_card_t *card, dt_date_t d,
		     dt_time_t t);

DT_END_DECLS

namespace kalvo {

/* Read the text at *SP with the whole format FMT (names already
 * translated) into CARD, which is zero: 0 with *SP behind what was read, or
 * -1.  PROGRAM reads through the format's program (fmt-program) first,
 * which reads the same; 0 takes the general walk only. */
int strpdt_fmt(strpdt_card_t *card, const char **sp, const char *fmt, int program);
/* The text of dt_strfdt for the commonest values, written without the
 * format walker: a ymd date or datetime whose fields need no fix-up, in
 * the default format or the format "%F" or (with a time) "%FT%T".  0 when
 * DT, FMT or BSZ is not of that kind, and the general printer takes it.
 * Example: strfdt_ymd_std(buf, 32, NULL, 2012-03-04T05:06:07) == 19. */
size_t strfdt_ymd_std(char *buf, size_t bsz, const char *fmt, dt_dt_t dt);

}  // namespace kalvo

#ifdef __cplusplus
namespace textio {

/* dt_strfdt, through the formats' programs when PROGRAMS, else through the
 * general walk only; the two print the same. */
size_t strfdt(char *buf, size_t bsz, const char *fmt, dt_dt_t dt, bool programs);

}  // namespace textio
#endif

#endif
