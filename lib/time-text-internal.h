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
/* One field of the plain specifier "%" LETTER (H, M, S or T) of its full
 * width at *SP: 0 with the field in CARD and *SP behind it, or -1 when the
 * general reader has to decide (nothing changed). */
int __strpt_plain(strpt_card_t *card, char letter, const char **sp);

/* Read the text at *SP with the format FMT (names already translated) into
 * CARD, which is zero: 0 with *SP where reading stopped, or -1.  PLAIN
 * tries the walk of plain formats first, which reads the same. */
int __strpt_fmt(strpt_card_t *card, const char **sp, const char *fmt, int plain);

size_t __strft_card(char *buf, size_t bsz, dt_spec_t s, const strpt_card_t *card);

/* The time a card describes, or 0 when it gives no clock field or a
 * negative one.  AM/PM turn the hour into 0-23. */
dt_time_t __guess_ttyp(const strpt_card_t *card);

DT_END_DECLS

#endif
