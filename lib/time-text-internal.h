/* time-text: internal steps shared with the datetime text layer (not
 * installed). */
#ifndef KALVO_TIME_TEXT_INTERNAL_H
#define KALVO_TIME_TEXT_INTERNAL_H

#include <kalvo/time-text.h>
#include <kalvo/token.h>

DT_BEGIN_DECLS

/* Scratch record of reading and printing a time; zero at the start. */
typedef struct {
	int32_t h;
	int32_t m;
	int32_t s;
	int32_t ns;
	uint8_t flags;
} strpt_card_t;

enum {
	STRPT_AMPM = 0x01U,	/* AM or PM was given */
	STRPT_PM = 0x02U,	/* ... and it was PM */
	STRPT_HOUR = 0x04U,	/* hour given */
	STRPT_MIN = 0x08U,	/* minute given */
	STRPT_SEC = 0x10U,	/* second given */
	STRPT_NS = 0x20U,	/* nanoseconds given */
};

/* Read the field of specifier S at SP into CARD.  0 and *EP behind the
 * field, or -1 with *EP = SP. */
int __strpt_card(strpt_card_t *card, const char *sp, dt_spec_t s, const char **ep);

/* Print the field of specifier S from CARD into BUF of BSZ bytes (no
 * terminator); returns the characters written. */
size_t __strft_card(char *buf, size_t bsz, dt_spec_t s, const strpt_card_t *card);

/* The time a card describes, or 0 when it gives no clock field or a
 * negative one.  AM/PM turn the hour into 0-23. */
dt_time_t __guess_ttyp(const strpt_card_t *card);

DT_END_DECLS

namespace kalvo {

/* Read the text at *SP with the format FMT (names already translated) into
 * CARD, which is zero: 0 with *SP where reading stopped, or -1.  PROGRAM
 * reads through the format's program (fmt-program) first, which reads the
 * same; 0 takes the general walk only. */
int strpt_fmt(strpt_card_t *card, const char **sp, const char *fmt, int program);

}  // namespace kalvo

#ifdef __cplusplus
#include "fmt-program-internal.h"
#include "token-internal.h"

namespace textio {

/* The clock field of program operation KIND at full width at *SP into
 * CARD, as the general reader reads it: 0 with *SP behind it, or -1
 * (nothing changed) when the general reader has to decide or KIND is no
 * clock field. */
inline int strpt_fast(strpt_card_t *card, unsigned kind, const char **sp)
{
	const char *p = *sp;
	int32_t h, m, s;

	switch (kind) {
	case fmtprog::OP_H2:
		if (fmtprog::take_2(sp, 0, 23, &card->h) < 0) {
			return -1;
		}
		card->flags |= STRPT_HOUR;
		return 0;
	case fmtprog::OP_MIN2:
		if (fmtprog::take_2(sp, 0, 59, &card->m) < 0) {
			return -1;
		}
		card->flags |= STRPT_MIN;
		return 0;
	case fmtprog::OP_S2:
		if (fmtprog::take_2(sp, 0, 60, &card->s) < 0) {
			return -1;
		}
		card->flags |= STRPT_SEC;
		return 0;
	case fmtprog::OP_T:
		if (fmtprog::take_2(&p, 0, 23, &h) < 0 || *p++ != ':' ||
		    fmtprog::take_2(&p, 0, 59, &m) < 0 || *p++ != ':' ||
		    fmtprog::take_2(&p, 0, 60, &s) < 0) {
			return -1;
		}
		card->h = h;
		card->m = m;
		card->s = s;
		card->flags |= STRPT_HOUR | STRPT_MIN | STRPT_SEC;
		*sp = p;
		return 0;
	default:
		return -1;
	}
}

/* The clock fields among HAVE of a shape reader's F into CARD, as
 * strpt_fast takes them. */
inline void take_clock(strpt_card_t *card, uint8_t have, const fmtprog::fields &f)
{
	if (have & fmtprog::HAVE_HOUR) {
		card->h = f.h;
		card->flags |= STRPT_HOUR;
	}
	if (have & fmtprog::HAVE_MIN) {
		card->m = f.mi;
		card->flags |= STRPT_MIN;
	}
	if (have & fmtprog::HAVE_SEC) {
		card->s = f.s;
		card->flags |= STRPT_SEC;
	}
}

/* The clock field of program operation O from CARD as __strft_card prints
 * it into B of ROOM bytes: the characters written, or (size_t)-1 when
 * __strft_card has to (a value of another width, too little room, an
 * operation that is no clock field). */
inline size_t strft_fast(const fmtprog::op *o, char *b, size_t room, const strpt_card_t *card)
{
	constexpr size_t general = (size_t)-1;
	int32_t v;

	switch (o->kind) {
	case fmtprog::OP_H2:
		v = card->h;
		break;
	case fmtprog::OP_MIN2:
		v = card->m;
		break;
	case fmtprog::OP_S2:
		v = card->s;
		break;
	case fmtprog::OP_T:
		if (room < 8 || (uint32_t)(card->h | card->m | card->s) > 99U) {
			return general;
		}
		fmtprog::put_2digits(b, (uint32_t)card->h);
		b[2] = ':';
		fmtprog::put_2digits(b + 3, (uint32_t)card->m);
		b[5] = ':';
		fmtprog::put_2digits(b + 6, (uint32_t)card->s);
		return 8;
	default:
		return general;
	}
	if (room < 2 || (uint32_t)v > 99U) {
		return general;
	}
	fmtprog::put_2digits(b, (uint32_t)v);
	return 2;
}

/* dt_strft, through the formats' programs when PROGRAMS, else through the
 * general walk only; the two print the same. */
size_t strft(char *buf, size_t bsz, const char *fmt, dt_time_t t, bool programs);

}  // namespace textio
#endif

#endif
