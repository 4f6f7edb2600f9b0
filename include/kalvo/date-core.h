/* date-core: dates in ten calendric encodings packed into one 64-bit word,
 * their calendar fields, conversions, arithmetic, differences and order.
 *
 * A dt_date_t holds, from bit 0 up: the 4-bit encoding tag, datetime flags
 * (bits 4-6), the fix flag (bit 7), duration/datetime flags (bits 8-15), a
 * 16-bit encoding parameter (bits 16-31, bizda only) and the 32-bit packed
 * date (bits 32-63).  Values are built and compared as that integer.
 *
 * Threads: every function here works on values only and may be called
 * from any number of threads at once. */
#ifndef KALVO_DATE_CORE_H
#define KALVO_DATE_CORE_H

#include <stdint.h>

#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

typedef uint64_t dt_date_t;
typedef uint64_t dt_ddur_t;

/* Bare 32-bit payloads of the encodings. */
typedef uint32_t dt_ymd_t;
typedef uint32_t dt_ymcw_t;
typedef uint32_t dt_bizda_t;
typedef uint32_t dt_ywd_t;
typedef uint32_t dt_yd_t;
typedef uint32_t dt_daisy_t;

typedef enum {
	DT_UNK = 0,
	DT_YMD = 1,
	DT_YMCW = 2,
	DT_BIZDA = 3,
	DT_YWD = 4,
	DT_YD = 5,
	DT_DAISY = 6,
	DT_BIZSI = 7,
	DT_JDN = 8,
	DT_LDN = 9,
	DT_MDN = 10
} dt_dtyp_t;

typedef enum {
	DT_NODOW = 0,
	DT_MONDAY = 1,
	DT_TUESDAY = 2,
	DT_WEDNESDAY = 3,
	DT_THURSDAY = 4,
	DT_FRIDAY = 5,
	DT_SATURDAY = 6,
	DT_SUNDAY = 7
} dt_dow_t;

typedef enum {
	DT_DUR_NONE = 0,
	DT_DUR_YMD = 1,
	DT_DUR_YMCW = 2,
	DT_DUR_BIZDA = 3,
	DT_DUR_YWD = 4,
	DT_DUR_YD = 5,
	DT_DUR_DAYS = 6,
	DT_DUR_BDAYS = 7,
	DT_DUR_WEEKS = 8,
	DT_DUR_MONTHS = 9,
	DT_DUR_QUARTERS = 10,
	DT_DUR_YEARS = 11,
	DT_DUR_HOURS = 12,
	DT_DUR_MINUTES = 13,
	DT_DUR_SECONDS = 14,
	DT_DUR_NANOS = 15
} dt_durtyp_t;

/* Week-count conventions of dt_get_wcnt_year and __make_ywd_c. */
enum {
	DT_WCNT_SUN = 0,	/* weeks start on Sunday, week 0 before the first */
	DT_WCNT_MON = 1,	/* weeks start on Monday, week 0 before the first */
	DT_WCNT_ISO = 2,	/* ISO 8601 weeks */
	DT_WCNT_ABS = 3		/* days 1-7 of the year are week 1 */
};

/* Smallest and largest day count of the daisy encoding: 1601-01-01 to
 * 4095-12-31, the last day of the years the other encodings hold. */
#define DT_DAISY_MIN 1U
#define DT_DAISY_MAX 911280U
/* Day count of 1970-01-01. */
#define DT_DAISY_UNIX 134775U
/* Seconds in a calendar day (one without a leap second), the one count of
 * them that the library and the programs use. */
#define DT_DAY_SECS ((int64_t)86400)
/* The day numbers as day count plus offset: the Julian date of 00:00, the
 * Lilian day (1 is 1582-10-15) and the MATLAB day (1 is 0000-01-01). */
#define DT_JDN_OFFSET 2305812.5
#define DT_LDN_OFFSET 6653
#define DT_MDN_OFFSET 584754

/* Bits of the low half. */
#define DT_FIX_BIT (1U << 7)
#define DT_DUR_BORROW_BIT (1U << 7)
#define DT_DUR_SLASH_BIT (1U << 8)
#define DT_DUR_NEG_BIT (1U << 9)
/* The tag and the has-time flag of a datetime's date word: not all zero in
 * the word of a value (dt_date_valid_p). */
#define DT_DATE_VALID_MASK 0x1FU
/* The flag bits 4-15 of the low half (above the tag, below the param). */
#define DT_FLAG_BITS 0xFFF0U

/* The packed word: tag, payload, param and fix flag of any 64-bit value,
 * and a date made of a tag and a payload (flags and param zero).
 * Example: dt_date_typ(dt_make_date(DT_DAISY, 1)) == DT_DAISY and
 * dt_date_payload of it == 1. */
static inline dt_dtyp_t dt_date_typ(dt_date_t d)
{
	return (dt_dtyp_t)(d & 0xFU);
}
static inline uint32_t dt_date_payload(dt_date_t d)
{
	return (uint32_t)(d >> 32);
}
static inline unsigned dt_date_param(dt_date_t d)
{
	return (unsigned)(d >> 16) & 0xFFFFU;
}
static inline int dt_date_fix_p(dt_date_t d)
{
	return (int)((d >> 7) & 1U);
}
/* Whether the date word D holds a value: a kind in its tag (bits 0-3) or,
 * in the date word of a datetime, the has-time flag (bit 4, DT_HAS_TIME_BIT
 * of dt-core.h) of a bare time.  The word of no value, which the readers
 * give when they fail, is 0 in those bits.  Example:
 * dt_date_valid_p(dt_make_date(DT_YMD, 0)) == 1, dt_date_valid_p(0) == 0. */
static inline int dt_date_valid_p(dt_date_t d)
{
	return (d & DT_DATE_VALID_MASK) != 0U;
}
static inline dt_date_t dt_make_date(dt_dtyp_t typ, uint32_t payload)
{
	return ((dt_date_t)payload << 32) | ((dt_date_t)typ & 0xFU);
}
/* d with its payload replaced; tag, flags and param stay. */
static inline dt_date_t dt_date_set_payload(dt_date_t d, uint32_t payload)
{
	return ((dt_date_t)payload << 32) | (d & 0xFFFFFFFFU);
}

/* ymd: d bits 0-5, m bits 6-9, y bits 10-21.  The makers mask each field
 * to its width (y 0-4095, m 0-15, d 0-63) and check nothing else.
 * Example: dt_ymd_m(dt_make_ymd(2012, 3, 4)) == 3. */
static inline unsigned dt_ymd_y(dt_ymd_t x) { return (x >> 10) & 0xFFFU; }
static inline unsigned dt_ymd_m(dt_ymd_t x) { return (x >> 6) & 0xFU; }
static inline unsigned dt_ymd_d(dt_ymd_t x) { return x & 0x3FU; }
static inline dt_ymd_t dt_make_ymd(unsigned y, unsigned m, unsigned d)
{
	return ((y & 0xFFFU) << 10) | ((m & 0xFU) << 6) | (d & 0x3FU);
}

/* ymcw: w bits 0-2, c bits 3-5, m bits 6-9, y bits 10-21: the c-th (1-5)
 * weekday w of the month.  Example: dt_make_ymcw(2012, 3, 1, DT_SUNDAY)
 * is 2012-03-04, the first Sunday of March 2012. */
static inline unsigned dt_ymcw_y(dt_ymcw_t x) { return (x >> 10) & 0xFFFU; }
static inline unsigned dt_ymcw_m(dt_ymcw_t x) { return (x >> 6) & 0xFU; }
static inline unsigned dt_ymcw_c(dt_ymcw_t x) { return (x >> 3) & 0x7U; }
static inline unsigned dt_ymcw_w(dt_ymcw_t x) { return x & 0x7U; }
static inline dt_ymcw_t dt_make_ymcw(unsigned y, unsigned m, unsigned c, unsigned w)
{
	return ((y & 0xFFFU) << 10) | ((m & 0xFU) << 6) | ((c & 0x7U) << 3) | (w & 0x7U);
}

/* bizda: bd bits 0-4, m bits 5-8, y bits 9-20; param: ab bit 0, ref bits
 * 1-5.  bd (1-23) counts business days after (ab 0) or before (ab 1) the
 * reference day, 0 meaning the month's end (ultimo).  Example:
 * dt_make_bizda_date(dt_make_bizda(2012, 3, 4), 0) is 2012-03-04b, the
 * fourth business day of March 2012 (the 6th). */
static inline unsigned dt_bizda_y(dt_bizda_t x) { return (x >> 9) & 0xFFFU; }
static inline unsigned dt_bizda_m(dt_bizda_t x) { return (x >> 5) & 0xFU; }
static inline unsigned dt_bizda_bd(dt_bizda_t x) { return x & 0x1FU; }
static inline dt_bizda_t dt_make_bizda(unsigned y, unsigned m, unsigned bd)
{
	return ((y & 0xFFFU) << 9) | ((m & 0xFU) << 5) | (bd & 0x1FU);
}
#define DT_BIZDA_AFTER 0U
#define DT_BIZDA_BEFORE 1U
#define DT_BIZDA_ULTIMO 0U
static inline unsigned dt_bizda_ab(unsigned param) { return param & 1U; }
static inline unsigned dt_bizda_ref(unsigned param) { return (param >> 1) & 0x1FU; }
static inline unsigned dt_make_bizda_param(unsigned ab, unsigned ref)
{
	return (ab & 1U) | ((ref & 0x1FU) << 1);
}
/* A bizda date with its parameter. */
static inline dt_date_t dt_make_bizda_date(dt_bizda_t x, unsigned param)
{
	return dt_make_date(DT_BIZDA, x) | ((dt_date_t)(param & 0xFFFFU) << 16);
}

/* ywd: hang bits 0-2 (signed), w bits 3-5, c bits 6-12, y bits 13-24: ISO
 * year y, week c (1-53), weekday w; hang (-3..3) places week 1 in the
 * calendar year and must match y (the readers and conversions set it).
 * Example: 2015-W01 has hang -3, dt_ywd_hang(dt_make_ywd(2015, 1, 1, -3))
 * == -3. */
static inline unsigned dt_ywd_y(dt_ywd_t x) { return (x >> 13) & 0xFFFU; }
static inline unsigned dt_ywd_c(dt_ywd_t x) { return (x >> 6) & 0x7FU; }
static inline unsigned dt_ywd_w(dt_ywd_t x) { return (x >> 3) & 0x7U; }
static inline int dt_ywd_hang(dt_ywd_t x) { return (int)(x & 0x7U) - (int)((x & 0x4U) << 1); }
static inline dt_ywd_t dt_make_ywd(unsigned y, unsigned c, unsigned w, int hang)
{
	return ((y & 0xFFFU) << 13) | ((c & 0x7FU) << 6) | ((w & 0x7U) << 3) | ((unsigned)hang & 0x7U);
}

/* yd: d bits 0-15 (signed, day of the year 1-366), y bits 16-31.
 * Example: dt_yd_d(dt_make_yd(2012, 64)) == 64 (4 March 2012). */
static inline unsigned dt_yd_y(dt_yd_t x) { return (x >> 16) & 0xFFFFU; }
static inline int dt_yd_d(dt_yd_t x) { return (int)(x & 0xFFFFU) - (int)((x & 0x8000U) << 1); }
static inline dt_yd_t dt_make_yd(unsigned y, int d)
{
	return ((y & 0xFFFFU) << 16) | ((unsigned)d & 0xFFFFU);
}

/* Durations: unit bits 0-3, borrow bit 7, slash bit 8, neg bit 9, amount
 * bits 32-63 (a signed count for units 6-11, a date-shaped magnitude for
 * units 1-5).  Example: dt_ddur_amount(dt_make_ddur(DT_DUR_DAYS, -3))
 * == -3. */
static inline dt_durtyp_t dt_ddur_unit(dt_ddur_t u)
{
	return (dt_durtyp_t)(u & 0xFU);
}
static inline int32_t dt_ddur_amount(dt_ddur_t u)
{
	uint32_t a = (uint32_t)(u >> 32);
	return a <= 0x7FFFFFFFU ? (int32_t)a : -(int32_t)(~a) - 1;
}
static inline dt_ddur_t dt_make_ddur(dt_durtyp_t unit, int32_t amount)
{
	return ((dt_ddur_t)(uint32_t)amount << 32) | ((dt_ddur_t)unit & 0xFU);
}

/* Every function below is pure (dt_date reads the clock) and never fails
 * loudly: a value it cannot interpret gives 0, DT_UNK or the value itself,
 * as each comment says.  Years are 1-4095 (the 12-bit year fields); day
 * counts (daisy) are DT_DAISY_MIN-DT_DAISY_MAX, 1601-01-01 to 4095-12-31;
 * the other day numbers (jdn, ldn, mdn) hold every day of the years
 * 1-4095 that gives them a positive number (ldn from 1582-10-15).
 * Months are 1-12, weekdays 1 Monday .. 7 Sunday. */

/* Calendar facts. */

/* Days in month MON of YEAR, February 29 in leap years; 0 when MON is not
 * 1-12.  Any year.  Example: __get_mdays(2000, 2) == 29. */
DT_EXPORT unsigned __get_mdays(unsigned year, unsigned mon);
/* Business days (Monday to Friday) in month MON of YEAR: 20-23; 0 when MON
 * is not 1-12.  Example: __get_bdays(2012, 5) == 23. */
DT_EXPORT unsigned __get_bdays(unsigned year, unsigned mon);
/* ISO 8601 weeks in YEAR: 53 when 1 January is a Thursday, or a Wednesday
 * in a leap year, else 52.  Any year.  Example: __get_isowk(2015) == 53. */
DT_EXPORT unsigned __get_isowk(unsigned year);

/* Fix-ups of bare payloads: a day beyond the month's (or year's) last is
 * clamped to it, never rolled over; year and month stay, the fix flag is
 * not set.  Payloads whose month is not 1-12 pass unchanged.
 *   __ymd_fixup: day > days in month; 2011-02-31 -> 2011-02-28.
 *   __ymcw_fixup: a fifth weekday the month lacks -> the fourth.
 *   __bizda_fixup: bd > business days of the month -> the last one.
 *   __ywd_fixup: week 53 in a 52-week ISO year -> week 52.
 *   __yd_fixup: day 366 of a common year -> 365.
 * Example: __ymd_fixup(dt_make_ymd(2012, 2, 31)) == dt_make_ymd(2012, 2, 29). */
DT_EXPORT dt_ymd_t __ymd_fixup(dt_ymd_t x);
DT_EXPORT dt_ymcw_t __ymcw_fixup(dt_ymcw_t x);
DT_EXPORT dt_bizda_t __bizda_fixup(dt_bizda_t x);
DT_EXPORT dt_ywd_t __ywd_fixup(dt_ywd_t x);
DT_EXPORT dt_yd_t __yd_fixup(dt_yd_t x);
/* D with the fix-up of its encoding applied to the payload; tag, flags and
 * param unchanged.  Day counts and day numbers come back as they are.
 * Example: dt_dfixup(ymd 2013-04-31) == ymd 2013-04-30. */
DT_EXPORT dt_date_t dt_dfixup(dt_date_t d);

/* Field getters.  They serve ymd, ymcw, bizda and daisy dates (ywd and yd
 * only where noted); any other encoding, and fields a value does not
 * have, give 0.  Convert day numbers (jdn, ldn, mdn) with dt_dconv first. */

/* Calendar year: ymd, ymcw, bizda, daisy.  Example: dt_get_year(daisy 1)
 * == 1601. */
DT_EXPORT int dt_get_year(dt_date_t d);
/* Month 1-12: ymd, ymcw, bizda, daisy; ywd the calendar month of the day
 * it denotes, also where its ISO year and calendar year differ (ywd
 * 2015-W01-1 is 2014-12-29: 12; ywd 2015-W53-7 is 2016-01-03: 1).
 * Example: dt_get_mon(ymd 2012-03-01) == 3. */
DT_EXPORT int dt_get_mon(dt_date_t d);
/* Day of the month: ymd as stored, ymcw the day of the c-th weekday (a
 * missing fifth gives the fourth), bizda the day of the business day (0
 * beyond the month), daisy computed.  Example: dt_get_mday of the fifth Monday of
 * February 2012 (it has four) == 27. */
DT_EXPORT int dt_get_mday(dt_date_t d);
/* Weekday 1 Monday .. 7 Sunday: computed for ymd, bizda (1-5) and daisy,
 * as stored for ymcw and ywd; DT_NODOW for the rest.  Example:
 * dt_get_wday(ymd 2000-01-01) == DT_SATURDAY. */
DT_EXPORT dt_dow_t dt_get_wday(dt_date_t d);
/* Day of the year (1 January is 1): ymd, ymcw, daisy; bizda the business
 * day of the year (0 for references other than ultimo); ywd relative to
 * calendar year y (may be 0 or less, or past the year's end).  Example:
 * dt_get_yday(ymd 2012-03-01) == 61. */
DT_EXPORT int dt_get_yday(dt_date_t d);
/* Week of the month: ymd and daisy (d - 1) / 7 + 1, ymcw its count c,
 * bizda the business week (5 for the month's last five business days).
 * Example: dt_get_wcnt_mon(ymd 2012-01-15) == 3. */
DT_EXPORT int dt_get_wcnt_mon(dt_date_t d);
/* Week of the year under convention WK_CNT (DT_WCNT_*): ymd, yd, daisy and
 * ywd; ymcw gives the count of its weekday in the year whatever WK_CNT.
 * Example: dt_get_wcnt_year(ymd 2012-01-01, DT_WCNT_ISO) == 52. */
DT_EXPORT int dt_get_wcnt_year(dt_date_t d, unsigned wk_cnt);
/* Business day of the month counted from its start: ymd, ymcw and daisy
 * give -1 on a Saturday or Sunday; bizda gives bd (ab after) or the
 * month's business days minus bd (ab before), 0 for references other than
 * ultimo.  Example: dt_get_bday(ymd 2012-01-09) == 6. */
DT_EXPORT int dt_get_bday(dt_date_t d);
/* Business day relative to the reference of bizda parameter PARAM
 * (dt_make_bizda_param): ymd, ymcw and daisy answer only "after ultimo"
 * (as dt_get_bday) and give -1 for any other PARAM; bizda answers when
 * the references agree, else 0.  Example: dt_get_bday_q(ymd 2012-01-09,
 * dt_make_bizda_param(DT_BIZDA_AFTER, DT_BIZDA_ULTIMO)) == 6. */
DT_EXPORT int dt_get_bday_q(dt_date_t d, unsigned param);
/* Quarter 1-4 of ymd, ymcw and bizda dates.  Example: dt_get_quarter(ymd
 * 2012-05-31) == 2. */
DT_EXPORT int dt_get_quarter(dt_date_t d);

/* Payload-level routines. */

/* The ymd date of day count X; 0 outside DT_DAISY_MIN-DT_DAISY_MAX.
 * Example: __daisy_to_ymd(DT_DAISY_UNIX) == dt_make_ymd(1970, 1, 1). */
DT_EXPORT dt_ymd_t __daisy_to_ymd(dt_daisy_t x);
/* Which occurrence of its weekday in the year a ymcw date is (weekday 0
 * counts as Thursday).  Example: __ymcw_get_yday(dt_make_ymcw(2012, 2, 1,
 * DT_MONDAY)) == 6. */
DT_EXPORT unsigned __ymcw_get_yday(dt_ymcw_t x);
/* The weekday count of a ymd day within its month, (d - 1) / 7 + 1.
 * Example: __ymd_get_count(dt_make_ymd(2012, 1, 29)) == 5. */
DT_EXPORT unsigned __ymd_get_count(dt_ymd_t x);
/* Week of the year of a yd date, weeks starting on weekday FIRST and the
 * days before the first such weekday being week 0 (the "%U" and "%W"
 * numbering).  Example: __yd_get_wcnt(dt_make_yd(2012, 1), DT_MONDAY)
 * == 0. */
DT_EXPORT int __yd_get_wcnt(dt_yd_t x, dt_dow_t first);
/* ISO 8601 week 1-53 of a yd date (days in the previous ISO year get
 * that year's last week).  Example: __yd_get_wcnt_iso(dt_make_yd(2012, 1))
 * == 52. */
DT_EXPORT int __yd_get_wcnt_iso(dt_yd_t x);
/* Week counted from 1 January, days 1-7 being week 1: (d + 6) / 7.
 * Example: __yd_get_wcnt_abs(dt_make_yd(2012, 8)) == 2. */
DT_EXPORT int __yd_get_wcnt_abs(dt_yd_t x);
/* Order of two ymcw payloads: -1, 0 or 1 as A denotes a day before, on or
 * after B.  Example: __ymcw_cmp(dt_make_ymcw(2012, 1, 1, DT_SUNDAY),
 * dt_make_ymcw(2012, 1, 1, DT_MONDAY)) == -1 (1 January before 2 January). */
DT_EXPORT int __ymcw_cmp(dt_ymcw_t a, dt_ymcw_t b);

/* Conversions. */

/* The day count of D (fixed up first): ymd, ymcw and yd of years 1601 and
 * later, bizda (reference ultimo only), ywd and the day numbers; 0 when D
 * does not convert.  Example: dt_conv_to_daisy(ymd 1970-01-01) ==
 * DT_DAISY_UNIX. */
DT_EXPORT dt_daisy_t dt_conv_to_daisy(dt_date_t d);
/* D (fixed up first) in encoding TARGET, with the target tag alone in the
 * low half (flags and param cleared).  Targets ymd, ymcw, ywd, yd, daisy,
 * jdn, ldn and mdn; bizda only from bizda; a payload of 0 when D does not
 * convert; the all-zero value for other targets.  Example: dt_dconv(DT_YWD,
 * ymd 2010-01-03) is ywd 2009-W53-7. */
DT_EXPORT dt_date_t dt_dconv(dt_dtyp_t target, dt_date_t d);
/* The day count of the day D denotes (1 is 1601-01-01, DT_DAISY_UNIX is
 * 1970-01-01) in *N, for every day of the years the encodings hold, also
 * outside DT_DAISY_MIN-DT_DAISY_MAX; returns 1, or 0 with *N untouched when
 * D denotes no day (year or month 0, a month 13-15, day 0, yd past the
 * year's length, a day number out of its range, bizsi and unknown tags).
 * D is read as its fix-up reads it where that is a clamp (a ymd day past
 * the month's end is its last day, a missing fifth ymcw weekday the
 * fourth); bizda counts by its param, a business day past the month's
 * last denoting no day.  Example: dt_date_daycount(ymd
 * 1970-01-01, &n) == 1 with n == DT_DAISY_UNIX. */
DT_EXPORT int dt_date_daycount(dt_date_t d, int64_t *n);
/* Day count N (as dt_date_daycount gives it) as a date of encoding TYP,
 * the tag alone in the low half: ymd, ymcw, ywd, yd, daisy, jdn, ldn and
 * mdn; payload 0 when TYP does not hold that day (years 1-4095, 1-65535
 * for yd, the day numbers' own ranges), and always for bizda, bizsi and
 * unknown tags.  Example: dt_date_of_daycount(DT_YMD, DT_DAISY_UNIX) ==
 * dt_make_date(DT_YMD, dt_make_ymd(1970, 1, 1)). */
DT_EXPORT dt_date_t dt_date_of_daycount(dt_dtyp_t typ, int64_t n);
/* Today's UTC date (from the system clock) in encoding TYP: ymd, ymcw
 * (Sunday stored as 0), ywd, yd or daisy; other encodings give their tag
 * with payload 0.  Example: on 1970-01-01, dt_date(DT_DAISY) is daisy
 * 134775. */
DT_EXPORT dt_date_t dt_date(dt_dtyp_t typ);

/* Arithmetic.  The result keeps D's tag, flags and param; only the payload
 * moves.  N is any int.  A step that would carry the date past the ends of
 * what its encoding holds (before year 1 or after year 4095, after year
 * 65535 for yd, outside the day counts DT_DAISY_MIN-DT_DAISY_MAX) gives the
 * date's own encoding and flags with payload 0, which denotes no date (as
 * dt_dconv gives a date it cannot convert); it never wraps into another era.
 * A unit that does not apply to an encoding leaves D unchanged or gives
 * DT_UNK (bizsi and unknown tags always DT_UNK). */

/* D plus DUR: units DT_DUR_DAYS .. DT_DUR_YEARS (a quarter is three
 * months); an amount of 0 or any other unit gives D unchanged.  Example:
 * dt_dadd(ymd 2012-02-28, 1d) == ymd 2012-02-29. */
DT_EXPORT dt_date_t dt_dadd(dt_date_t d, dt_ddur_t dur);
/* N days, exact in every encoding except bizsi.  Example: dt_dadd_d(ymd
 * 2011-12-31, 1) == ymd 2012-01-01. */
DT_EXPORT dt_date_t dt_dadd_d(dt_date_t d, int n);
/* N business days: Saturdays and Sundays are not counted, and a weekend
 * start reaches the adjacent Monday (N > 0) or Friday (N < 0) with its
 * first count; ywd is left unchanged.  Example: dt_dadd_b(ymd 2012-01-06
 * (a Friday), 1) == ymd 2012-01-09. */
DT_EXPORT dt_date_t dt_dadd_b(dt_date_t d, int n);
/* N weeks (7N days).  Example: dt_dadd_w(ymd 2012-02-22, 1) == ymd
 * 2012-02-29. */
DT_EXPORT dt_date_t dt_dadd_w(dt_date_t d, int n);
/* N months on ymd, ymcw and bizda: the month moves, the day stays and is
 * not clamped (fix-ups read it when printing or comparing); other
 * encodings unchanged.  Example: dt_dadd_m(ymd 2012-01-31, 1) is the ymd
 * value 2012-02-31, read as 2012-02-29. */
DT_EXPORT dt_date_t dt_dadd_m(dt_date_t d, int n);
/* N years on ymd, ymcw, bizda, ywd (ISO year) and yd: the year moves,
 * nothing else; day counts and day numbers unchanged.  Example:
 * dt_dadd_y(ymd 2012-02-29, 1) is the ymd value 2013-02-29. */
DT_EXPORT dt_date_t dt_dadd_y(dt_date_t d, int n);
/* DUR negated: units 6-11 negate their amount; every unit toggles the neg
 * flag.  Example: dt_neg_dur(3 days) is -3 days. */
DT_EXPORT dt_ddur_t dt_neg_dur(dt_ddur_t dur);
/* 1 when DUR is negative (units 6-11: the amount is below 0; others: the
 * neg flag), else 0.  Example: dt_dur_neg_p(dt_make_ddur(DT_DUR_DAYS, -1))
 * == 1. */
DT_EXPORT int dt_dur_neg_p(dt_ddur_t dur);

/* Differences and order. */

/* D2 - D1 as a duration of TARGET: DT_YMD, DT_YMCW, DT_YWD, DT_YD (date-
 * shaped magnitudes with the neg flag), DT_DAISY (a count of days) or
 * DT_BIZSI (a count of business days); the all-zero duration (0) for other
 * targets, and when D1 or D2 is no date that converts to TARGET (a month
 * 13, a payload of 0, encoding 0).  TDIFF is the clock difference in seconds of the
 * datetimes D1 and D2 belong to (0 for plain dates); a day is borrowed
 * when it is negative against a positive date difference.  Example:
 * dt_ddiff(DT_DAISY, ymd 2012-01-01, ymd 2012-03-01, 0) is 60 days. */
DT_EXPORT dt_ddur_t dt_ddiff(dt_dtyp_t target, dt_date_t d1, dt_date_t d2, long tdiff);
/* -1, 0 or 1 as D1 is before, on or after D2 (both fixed up); -2 when the
 * encodings differ or are not 1-6.  Example: dt_dcmp(ymd 2012-02-31, ymd
 * 2012-02-29) == 0. */
DT_EXPORT int dt_dcmp(dt_date_t d1, dt_date_t d2);
/* 1 when LO <= D <= HI, 0 when D lies outside, -1 when D cannot be
 * compared with LO or HI (dt_dcmp gives -2).  Example: dt_d_in_range_p(ymd
 * 2012-01-15, ymd 2012-01-01, ymd 2012-01-31) == 1. */
DT_EXPORT int dt_d_in_range_p(dt_date_t d, dt_date_t lo, dt_date_t hi);

DT_END_DECLS

#endif
