/* date-text: internal steps shared with the datetime text layer (not
 * installed). */
#ifndef KALVO_DATE_TEXT_INTERNAL_H
#define KALVO_DATE_TEXT_INTERNAL_H

#include <kalvo/date-text.h>
#include <kalvo/time-core.h>
#include <kalvo/token.h>

DT_BEGIN_DECLS

/* Scratch record of reading and printing a date; zero at the start. */
typedef struct {
	int32_t y;	/* year; for ISO week dates the calendar year of the day */
	int32_t m;	/* month 1-12, 0 not given */
	int32_t d;	/* day of the month, or of the year with STRPD_YD */
	int32_t c;	/* week of the year with STRPD_WK_GIVEN, else weekday count */
	int32_t w;	/* weekday 1 Monday .. 7 Sunday, 0 not given */
	uint8_t flags;
	int32_t b;	/* business day of the month */
} strpd_card_t;

enum {
	STRPD_BIZDA_END = 0x01U,	/* business days counted from the month's end */
	STRPD_BIZDA = 0x02U,		/* b holds a business day */
	STRPD_YD = 0x04U,		/* d is a day of the year */
	STRPD_WK_GIVEN = 0x08U,		/* c is a week count */
	STRPD_WK_CNT_SHIFT = 4,		/* 2 bits: week convention of c */
};

static inline unsigned strpd_wk_cnt(const strpd_card_t *c)
{
	return ((unsigned)c->flags >> STRPD_WK_CNT_SHIFT) & 3U;
}

/* __trans_dfmt with the table TBL of formats by encoding (1-7). */
int __trans_fmt(const char **fmt, const char *const *tbl);

/* Standard shapes: fill CARD from STR.  0 and *EP behind the date, or -1
 * and *EP = STR. */
int __strpd_std(strpd_card_t *card, const char *str, const char **ep);
/* One decimal (or roman) field of specifier S at SP.  0 and *EP behind the
 * field, or -1 with *EP = SP. */
int __strpd_card(strpd_card_t *card, const char *sp, dt_spec_t s, const char **ep);
int __strpd_rom(strpd_card_t *card, const char *sp, dt_spec_t s, const char **ep);
/* After a decimal field read up to *SP from FIELD: honour the ordinal and
 * business-day suffixes of S. */
void __strpd_suffix(strpd_card_t *card, const char *field, const char **sp, dt_spec_t s);
/* Reader of one decimal field into the card CARD (whose first part is a
 * date card); 0 and *EP behind the field, or -1. */
typedef int (*strpd_field_t)(void *card, const char *sp, dt_spec_t s, const char **ep);
/* Match the text at *SP against the format at *FP token by token until
 * either ends: literals exactly, roman fields by __strpd_rom, the others by
 * FIELD followed by their suffixes.  0 with *SP and *FP where reading
 * stopped, or -1 on a mismatch or a failed field. */
int __strpd_walk(void *card, const char **sp, const char **fp, strpd_field_t field);
/* One field of the plain specifier "%" LETTER (Y, m, d or F) of its full
 * width at *SP: 0 with the field in CARD and *SP behind it, or -1 when the
 * general reader has to decide (nothing changed). */
int __strpd_plain(strpd_card_t *card, char letter, const char **sp);
/* Read the text at *SP with the format FMT (names already translated) into
 * CARD, which is zero: 0 with *SP where reading stopped, or -1.  PLAIN
 * tries the walk of plain formats first, which reads the same. */
int __strpd_fmt(strpd_card_t *card, const char **sp, const char *fmt, int plain);
/* The date a card describes; 0 when the year is not positive. */
dt_date_t __guess_dtyp(const strpd_card_t *card);

/* D converted to encoding ENC for printing by name: unchanged for its own
 * encoding, a business day for bizda (0 on a Saturday or Sunday). */
dt_date_t __strfd_conv(int enc, dt_date_t d);
/* A day number (jdn, ldn, mdn) as a number, plus the day fraction of the
 * time T when it is set; nothing for a zero value. */
size_t __strf_daynum(char *buf, size_t bsz, dt_date_t d, dt_time_t t);
/* V as a signed decimal number, cut to BSZ; returns the characters. */
size_t __strf_int(char *buf, size_t bsz, int64_t v);

/* Fill CARD from D for printing: the fields of the day D denotes (a day
 * beyond its month being the month's last), and a bizda date's own
 * business day.  Returns that day as a ymd date, which every specifier
 * prints from, or 0 when D cannot be printed. */
dt_date_t __prep_strfd(strpd_card_t *card, dt_date_t d);
void __prep_strfd_bizda(strpd_card_t *card, dt_bizda_t x, unsigned param);
/* Year, month and day of the month of the day D denotes into CARD; that
 * day as a ymd date (day 0 when D denotes none), or 0 without a year. */
dt_date_t __strfd_get_md(strpd_card_t *card, dt_date_t d);
/* Print one field of specifier S of the ymd date D that __prep_strfd
 * returned (and its CARD) into BUF of BSZ bytes, no terminator; returns
 * the characters written. */
size_t __strfd_card(char *buf, size_t bsz, dt_spec_t s, strpd_card_t *card, dt_date_t d);
size_t __strfd_rom(char *buf, size_t bsz, dt_spec_t s, strpd_card_t *card, dt_date_t d);
/* After a decimal field of LEN characters just printed before BUF: the
 * ordinal or business-day suffix of S; returns how much the output grew. */
size_t __strfd_suffix(char *buf, size_t bsz, size_t len, dt_spec_t s, const strpd_card_t *card);

/* Printer of one decimal field. */
typedef size_t (*strf_field_t)(char *buf, size_t bsz, dt_spec_t s, void *ctx);
/* Print FMT token by token: literals copied, roman fields by __strfd_rom
 * from CARD and D, the others by FIELD followed by their suffixes.  Stops
 * when BUF is full, NUL-terminates when room is left; returns the
 * characters written. */
size_t __strf_walk(char *buf, size_t bsz, const char *fmt, strpd_card_t *card, dt_date_t d,
		   strf_field_t field, void *ctx);

DT_END_DECLS

namespace kalvo {

/* __prep_strfd of a date D that is already fixed up (dt_dfixup), as the
 * datetime printer has it: the fix-up is not done twice. */
dt_date_t prep_strfd_fixed(strpd_card_t *card, dt_date_t d);

}  // namespace kalvo

#endif
