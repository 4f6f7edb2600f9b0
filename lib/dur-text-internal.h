/* dur-text: internal steps (not installed). */
#ifndef KALVO_DUR_TEXT_INTERNAL_H
#define KALVO_DUR_TEXT_INTERNAL_H

#include <kalvo/dur-text.h>
#include <kalvo/token.h>

DT_BEGIN_DECLS

/* Datetime-duration default formats by encoding (1-7). */
extern const char *const dtdur_dflts[8];

/* Fields of a duration being printed: 64 bits wide, since a count of weeks
 * or quarters in days or months, or one unit in another, exceeds 32 bits. */
typedef struct {
	int64_t y;
	int64_t m;
	int64_t d;
	int64_t c;
	int64_t w;
	uint8_t flags;	/* STRPD_BIZDA, STRPD_BIZDA_END */
} dur_card_t;

/* One specifier of a date duration whose fields are in CARD. */
size_t __strfd_dur(char *buf, size_t bsz, dt_spec_t s, dur_card_t *card);
/* One specifier of a datetime duration. */
size_t __strfdt_dur(char *buf, size_t bsz, dt_spec_t s, dur_card_t *card, dt_dtdur_t dur);

DT_END_DECLS

#endif
