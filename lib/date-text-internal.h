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

/* Standard shapes: fill CARD from STR.  0 and *EP behind the date, or -1
 * and *EP = STR. */
int __strpd_std(strpd_card_t *card, const char *str, const char **ep);
/* One decimal (or roman) field of specifier S at SP.  0 and *EP behind the
 * field, or -1 with *EP = SP. */
int __strpd_card(strpd_card_t *card, const char *sp, dt_spec_t s, const char **ep);
int __strpd_rom(strpd_card_t *card, const char *sp, dt_spec_t s, const char **ep);
/* Reader of one decimal field into the card CARD (whose first part is a
 * date card); 0 and *EP behind the field, or -1. */
typedef int (*strpd_field_t)(void *card, const char *sp, dt_spec_t s, const char **ep);
/* The date a card describes; 0 when the year is not positive. */
dt_date_t __guess_dtyp(const strpd_card_t *card);

void __prep_strfd_bizda(strpd_card_t *card, dt_bizda_t x, unsigned param);
/* Year, month and day of the month of the day D denotes into CARD; that
 * day as a ymd date (day 0 when D denotes none), or 0 without a year. */
dt_date_t __strfd_get_md(strpd_card_t *card, dt_date_t d);
/* Print one field of specifier S of the ymd date D that prep_strfd
 * returned (and its CARD) into BUF of BSZ bytes, no terminator; returns
 * the characters written. */
size_t __strfd_card(char *buf, size_t bsz, dt_spec_t s, strpd_card_t *card, dt_date_t d);
size_t __strfd_rom(char *buf, size_t bsz, dt_spec_t s, strpd_card_t *card, dt_date_t d);

/* Printer of one decimal field. */
typedef size_t (*strf_field_t)(char *buf, size_t bsz, dt_spec_t s, void *ctx);

DT_END_DECLS

namespace kalvo {

/* __trans_dfmt with the table TBL of formats by encoding (1-7). */
int trans_fmt(const char **fmt, const char *const *tbl);
/* After a decimal field read up to *SP from FIELD: honour the ordinal and
 * business-day suffixes of S. */
void strpd_suffix(strpd_card_t *card, const char *field, const char **sp, dt_spec_t s);
/* Match the text at *SP against the format at *FP token by token until
 * either ends: literals exactly, roman fields by __strpd_rom, the others by
 * FIELD followed by their suffixes.  0 with *SP and *FP where reading
 * stopped, or -1 on a mismatch or a failed field. */
int strpd_walk(void *card, const char **sp, const char **fp, strpd_field_t field);
/* Read the text at *SP with the format FMT (names already translated) into
 * CARD, which is zero: 0 with *SP where reading stopped, or -1.  PROGRAM
 * reads through the format's program (fmt-program) first, which reads the
 * same; 0 takes the general walk only. */
int strpd_fmt(strpd_card_t *card, const char **sp, const char *fmt, int program);
/* D converted to encoding ENC for printing by name: unchanged for its own
 * encoding, a business day for bizda (0 on a Saturday or Sunday). */
dt_date_t strfd_conv(int enc, dt_date_t d);
/* A day number (jdn, ldn, mdn) as a number, plus the day fraction of the
 * time T when it is set; nothing for a zero value. */
size_t strf_daynum(char *buf, size_t bsz, dt_date_t d, dt_time_t t);
/* V as a signed decimal number, cut to BSZ; returns the characters. */
size_t strf_int(char *buf, size_t bsz, int64_t v);
/* Fill CARD from D for printing: the fields of the day D denotes (a day
 * beyond its month being the month's last), and a bizda date's own
 * business day.  Returns that day as a ymd date, which every specifier
 * prints from, or 0 when D cannot be printed. */
dt_date_t prep_strfd(strpd_card_t *card, dt_date_t d);
/* After a decimal field of LEN characters just printed before BUF: the
 * ordinal or business-day suffix of S; returns how much the output grew. */
size_t strfd_suffix(char *buf, size_t bsz, size_t len, dt_spec_t s, const strpd_card_t *card);
/* Print FMT token by token: literals copied, roman fields by __strfd_rom
 * from CARD and D, the others by FIELD followed by their suffixes.  Stops
 * when BUF is full, NUL-terminates when room is left; returns the
 * characters written. */
size_t strf_walk(char *buf, size_t bsz, const char *fmt, strpd_card_t *card, dt_date_t d,
		   strf_field_t field, void *ctx);

/* prep_strfd of a date D that is already fixed up (dt_dfixup), as the
 * datetime printer has it: the fix-up is not done twice. */
dt_date_t prep_strfd_fixed(strpd_card_t *card, dt_date_t d);

}  // namespace kalvo

#ifdef __cplusplus
#include <string.h>

#include <kalvo/date-core.h>
#include <kalvo/dt-locale.h>
#include "calendar-kernel.h"
#include "fmt-program-internal.h"
#include "token-internal.h"

namespace textio {

/* What a fast field printer returns when the general printer has to print
 * the field. */
constexpr size_t use_general = (size_t)-1;

/* One token of specifier S at *P as the general walk reads it: a roman
 * field by __strpd_rom, any other by FIELD and its suffixes.  0 with *P
 * behind it, or -1. */
int strpd_token(void *card, const char **p, dt_spec_t s, strpd_field_t field);

/* The date field of program operation KIND at full width at *SP into C,
 * as the general reader reads it: 0 with *SP behind it, or -1 (nothing
 * changed) when the general reader has to decide or KIND is no date
 * field. */
inline int strpd_fast(strpd_card_t *c, unsigned kind, const char **sp)
{
	constexpr int32_t ymin = cal::daisy_year_min, ymax = (int32_t)cal::year_max;
	const char *p = *sp;
	int32_t y, m, d;

	switch (kind) {
	case fmtprog::OP_Y4:
		return fmtprog::take_4(sp, ymin, ymax, &c->y);
	case fmtprog::OP_M2:
		return fmtprog::take_2(sp, 0, 12, &c->m);
	case fmtprog::OP_D2:
		return fmtprog::take_2(sp, 0, 31, &c->d);
	case fmtprog::OP_F:
		/* the year, any character, the month, any character, the day */
		if (fmtprog::take_4(&p, ymin, ymax, &y) < 0 || *p++ == '\0' ||
		    fmtprog::take_2(&p, 0, 12, &m) < 0 || *p++ == '\0' ||
		    fmtprog::take_2(&p, 0, 31, &d) < 0) {
			return -1;
		}
		c->y = y;
		c->m = m;
		c->d = d;
		*sp = p;
		return 0;
	default:
		return -1;
	}
}

/* The date fields among HAVE of a shape reader's F into C, as strpd_fast
 * takes them. */
inline void take_date(strpd_card_t *c, uint8_t have, const fmtprog::fields &f)
{
	static_assert(fmtprog::year_lo == cal::daisy_year_min && fmtprog::year_hi == (int32_t)cal::year_max,
		      "shape readers take the years strpd_fast takes");
	if (have & fmtprog::HAVE_YEAR) {
		c->y = f.y;
	}
	if (have & fmtprog::HAVE_MON) {
		c->m = f.m;
	}
	if (have & fmtprog::HAVE_MDAY) {
		c->d = f.d;
	}
}

/* One token of specifier S as the general walk prints it into B of ROOM
 * bytes: a roman field by __strfd_rom, any other by FIELD and its suffix,
 * cut (and *FULL set) as put_field cuts. */
size_t strf_token(char *b, size_t room, bool *full, dt_spec_t s, strpd_card_t *card,
		  dt_date_t d, strf_field_t field, void *ctx);

/* Slot I of a name table (the long one for a "%B" or "%A" token S) when it
 * fits in ROOM. */
inline size_t strf_name(char *b, size_t room, dt_spec_t s, int32_t i,
			const char *const *abbr_tbl, size_t nabbr,
			const char *const *long_tbl, size_t nlong)
{
	const bool lng = dt_spec_abbr(s) == DT_SPEC_ABBR_LONG;
	const char *const *tbl = lng ? long_tbl : abbr_tbl;
	const char *name = i > 0 && (size_t)i < (lng ? nlong : nabbr) ? tbl[i] : NULL;

	if (name == NULL) {
		return use_general;
	}
	const size_t len = strlen(name);
	if (len > room) {
		return use_general;
	}
	memcpy(b, name, len);
	return len;
}

/* Two digits of V into B of ROOM bytes, when V has two and they fit. */
inline size_t strf_2(char *b, size_t room, int32_t v)
{
	if (room < 2 || (uint32_t)v > 99U) {
		return use_general;
	}
	fmtprog::put_2digits(b, (uint32_t)v);
	return 2;
}

/* The date field of program operation O of the ymd date D (non-zero, as
 * prep_strfd returns it) and its card C, as the general printer prints
 * it into B of ROOM bytes: the characters written, or use_general when the
 * general printer has to (a value of another width, too little room, an
 * operation that is no date field). */
inline size_t strfd_fast(const fmtprog::op *o, char *b, size_t room, const strpd_card_t *c,
			 dt_date_t d)
{
	switch (o->kind) {
	case fmtprog::OP_Y4:
		if (room < 4 || (uint32_t)c->y > 9999U) {
			return use_general;
		}
		fmtprog::put_4digits(b, (uint32_t)c->y);
		return 4;
	case fmtprog::OP_M2:
		return strf_2(b, room, c->m);
	case fmtprog::OP_D2:
		return strf_2(b, room, c->d);
	case fmtprog::OP_F:
		if (room < 10 || (uint32_t)c->y > 9999U || (uint32_t)c->m > 99U ||
		    (uint32_t)c->d > 99U) {
			return use_general;
		}
		fmtprog::put_4digits(b, (uint32_t)c->y);
		b[4] = '-';
		fmtprog::put_2digits(b + 5, (uint32_t)c->m);
		b[7] = '-';
		fmtprog::put_2digits(b + 8, (uint32_t)c->d);
		return 10;
	case fmtprog::OP_MON_NAME:
		if (c->m > 12) {
			return use_general;
		}
		return strf_name(b, room, o->spec, c->m, kvf_abbr_mon, kvt_nabbr_mon, kvf_long_mon,
				 kvt_nlong_mon);
	case fmtprog::OP_WDAY_NAME:
		return strf_name(b, room, o->spec, (int32_t)dt_get_wday(d), kvf_abbr_wday,
				 kvt_nabbr_wday, kvf_long_wday, kvt_nlong_wday);
	default:
		return use_general;
	}
}

/* Name K of the named layout of P for the month M (1-12) of the ymd date D,
 * as the general printer takes it from the name tables; null when it has
 * none. */
inline const char *layout_name(const fmtprog::program *p, unsigned k, uint32_t m, dt_date_t d)
{
	const char *const *tbl;
	size_t n;
	uint32_t i = m;

	switch (p->names[k].kind) {
	case fmtprog::NAME_ABBR_MON:
		tbl = kvf_abbr_mon;
		n = kvt_nabbr_mon;
		break;
	case fmtprog::NAME_LONG_MON:
		tbl = kvf_long_mon;
		n = kvt_nlong_mon;
		break;
	case fmtprog::NAME_ABBR_WDAY:
		i = dt_get_wday(d);
		tbl = kvf_abbr_wday;
		n = kvt_nabbr_wday;
		break;
	default:
		i = dt_get_wday(d);
		tbl = kvf_long_wday;
		n = kvt_nlong_wday;
		break;
	}
	return i > 0U && i < n ? tbl[i] : NULL;
}

/* The ymd payload X0 (a year, a month 1-12) and, when CLOCK, the clock
 * fields H (0-23), MI (0-59) and S (0-60) printed with the fixed or named layout of P
 * into BUF of BSZ bytes as the general printer prints a ymd value with a
 * year: the characters written, or use_general when the general printer has
 * to (no such layout, too little room, a name missing). */
inline size_t strf_layout(const fmtprog::program *p, char *buf, size_t bsz, dt_ymd_t x0, bool clock,
			  uint32_t h, uint32_t mi, uint32_t s)
{
	/* a day past the month's end is its last day */
	const dt_ymd_t x = dt_ymd_d(x0) > 28U ? __ymd_fixup(x0) : x0;
	const uint32_t y = dt_ymd_y(x), m = dt_ymd_m(x), d = dt_ymd_d(x);

	if (!clock) {
		h = mi = s = 0U;
	}
	if (p->len != 0) {
		return bsz > p->len ? fmtprog::print_fixed(p, buf, y, m, d, h, mi, s) : use_general;
	}
	const char *names[fmtprog::max_names];
	for (unsigned k = 0; k < p->nnames; k++) {
		if ((names[k] = layout_name(p, k, m, dt_make_date(DT_YMD, x))) == NULL) {
			return use_general;
		}
	}
	return p->nnames != 0 ? fmtprog::print_named(p, buf, bsz, names, y, m, d, h, mi, s) : use_general;
}

/* dt_strpd, through the formats' programs and shape readers when
 * PROGRAMS, else through the general walk only; the two read the same. */
dt_date_t strpd(const char *str, const char *fmt, const char **ep, bool programs);

/* dt_strfd, through the formats' programs when PROGRAMS, else through the
 * general walk only; the two print the same. */
size_t strfd(char *buf, size_t bsz, const char *fmt, dt_date_t d, bool programs);

}  // namespace textio
#endif

#endif
