/* date-core: dates in ten calendric encodings packed into one 64-bit word,
 * their calendar fields, conversions, arithmetic, differences and order.
 *
 * A dt_date_t holds, from bit 0 up: the 4-bit encoding tag, datetime flags
 * (bits 4-6), the fix flag (bit 7), duration/datetime flags (bits 8-15), a
 * 16-bit encoding parameter (bits 16-31, bizda only) and the 32-bit packed
 * date (bits 32-63).  Values are built and compared as that integer. */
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

/* Smallest and largest day count that the day-count encodings accept. */
#define DT_DAISY_MIN 1U
#define DT_DAISY_MAX 910674U
/* Day count of 1970-01-01. */
#define DT_DAISY_UNIX 134775U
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

/* The packed word. */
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
static inline dt_date_t dt_make_date(dt_dtyp_t typ, uint32_t payload)
{
	return ((dt_date_t)payload << 32) | ((dt_date_t)typ & 0xFU);
}
/* d with its payload replaced; tag, flags and param stay. */
static inline dt_date_t dt_date_set_payload(dt_date_t d, uint32_t payload)
{
	return ((dt_date_t)payload << 32) | (d & 0xFFFFFFFFU);
}

/* ymd: d bits 0-5, m bits 6-9, y bits 10-21. */
static inline unsigned dt_ymd_y(dt_ymd_t x) { return (x >> 10) & 0xFFFU; }
static inline unsigned dt_ymd_m(dt_ymd_t x) { return (x >> 6) & 0xFU; }
static inline unsigned dt_ymd_d(dt_ymd_t x) { return x & 0x3FU; }
static inline dt_ymd_t dt_make_ymd(unsigned y, unsigned m, unsigned d)
{
	return ((y & 0xFFFU) << 10) | ((m & 0xFU) << 6) | (d & 0x3FU);
}

/* ymcw: w bits 0-2, c bits 3-5, m bits 6-9, y bits 10-21. */
static inline unsigned dt_ymcw_y(dt_ymcw_t x) { return (x >> 10) & 0xFFFU; }
static inline unsigned dt_ymcw_m(dt_ymcw_t x) { return (x >> 6) & 0xFU; }
static inline unsigned dt_ymcw_c(dt_ymcw_t x) { return (x >> 3) & 0x7U; }
static inline unsigned dt_ymcw_w(dt_ymcw_t x) { return x & 0x7U; }
static inline dt_ymcw_t dt_make_ymcw(unsigned y, unsigned m, unsigned c, unsigned w)
{
	return ((y & 0xFFFU) << 10) | ((m & 0xFU) << 6) | ((c & 0x7U) << 3) | (w & 0x7U);
}

/* bizda: bd bits 0-4, m bits 5-8, y bits 9-20; param: ab bit 0, ref bits 1-5. */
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

/* ywd: hang bits 0-2 (signed), w bits 3-5, c bits 6-12, y bits 13-24. */
static inline unsigned dt_ywd_y(dt_ywd_t x) { return (x >> 13) & 0xFFFU; }
static inline unsigned dt_ywd_c(dt_ywd_t x) { return (x >> 6) & 0x7FU; }
static inline unsigned dt_ywd_w(dt_ywd_t x) { return (x >> 3) & 0x7U; }
static inline int dt_ywd_hang(dt_ywd_t x) { return (int)(x & 0x7U) - (int)((x & 0x4U) << 1); }
static inline dt_ywd_t dt_make_ywd(unsigned y, unsigned c, unsigned w, int hang)
{
	return ((y & 0xFFFU) << 13) | ((c & 0x7FU) << 6) | ((w & 0x7U) << 3) | ((unsigned)hang & 0x7U);
}

/* yd: d bits 0-15 (signed), y bits 16-31. */
static inline unsigned dt_yd_y(dt_yd_t x) { return (x >> 16) & 0xFFFFU; }
static inline int dt_yd_d(dt_yd_t x) { return (int)(x & 0xFFFFU) - (int)((x & 0x8000U) << 1); }
static inline dt_yd_t dt_make_yd(unsigned y, int d)
{
	return ((y & 0xFFFFU) << 16) | ((unsigned)d & 0xFFFFU);
}

/* Durations: unit bits 0-3, borrow bit 7, slash bit 8, neg bit 9, amount
 * bits 32-63 (a signed count for units 6-11, a date-shaped magnitude for
 * units 1-5). */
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

/* Calendar facts. */
DT_EXPORT unsigned __get_mdays(unsigned year, unsigned mon);
DT_EXPORT unsigned __get_bdays(unsigned year, unsigned mon);
DT_EXPORT unsigned __get_isowk(unsigned year);

/* Fix-ups: clamp a day beyond its month (or year) to its last day. */
DT_EXPORT dt_ymd_t __ymd_fixup(dt_ymd_t x);
DT_EXPORT dt_ymcw_t __ymcw_fixup(dt_ymcw_t x);
DT_EXPORT dt_bizda_t __bizda_fixup(dt_bizda_t x);
DT_EXPORT dt_ywd_t __ywd_fixup(dt_ywd_t x);
DT_EXPORT dt_yd_t __yd_fixup(dt_yd_t x);
DT_EXPORT dt_date_t dt_dfixup(dt_date_t d);

/* Field getters; 0 where a field is not available. */
DT_EXPORT int dt_get_year(dt_date_t d);
DT_EXPORT int dt_get_mon(dt_date_t d);
DT_EXPORT int dt_get_mday(dt_date_t d);
DT_EXPORT dt_dow_t dt_get_wday(dt_date_t d);
DT_EXPORT int dt_get_yday(dt_date_t d);
DT_EXPORT int dt_get_wcnt_mon(dt_date_t d);
DT_EXPORT int dt_get_wcnt_year(dt_date_t d, unsigned wk_cnt);
DT_EXPORT int dt_get_bday(dt_date_t d);
DT_EXPORT int dt_get_bday_q(dt_date_t d, unsigned param);
DT_EXPORT int dt_get_quarter(dt_date_t d);

/* Payload-level routines. */
DT_EXPORT dt_ymd_t __daisy_to_ymd(dt_daisy_t x);
DT_EXPORT unsigned __ymcw_get_yday(dt_ymcw_t x);
DT_EXPORT unsigned __ymd_get_count(dt_ymd_t x);
DT_EXPORT int __yd_get_wcnt(dt_yd_t x, dt_dow_t first);
DT_EXPORT int __yd_get_wcnt_iso(dt_yd_t x);
DT_EXPORT int __yd_get_wcnt_abs(dt_yd_t x);
DT_EXPORT int __ymcw_cmp(dt_ymcw_t a, dt_ymcw_t b);

/* Conversions. */
DT_EXPORT dt_daisy_t dt_conv_to_daisy(dt_date_t d);
DT_EXPORT dt_date_t dt_dconv(dt_dtyp_t target, dt_date_t d);
/* Today's UTC date in the given encoding. */
DT_EXPORT dt_date_t dt_date(dt_dtyp_t typ);

/* Arithmetic. A step that would carry the date past the ends of what its
 * encoding holds (before year 1 or after year 4095, after year 65535 for
 * yd, outside the day counts DT_DAISY_MIN-DT_DAISY_MAX) gives the date's own
 * encoding and flags with payload 0, which denotes no date (as dt_dconv
 * gives a date it cannot convert); it never wraps into another era. */
DT_EXPORT dt_date_t dt_dadd(dt_date_t d, dt_ddur_t dur);
DT_EXPORT dt_date_t dt_dadd_d(dt_date_t d, int n);
DT_EXPORT dt_date_t dt_dadd_b(dt_date_t d, int n);
DT_EXPORT dt_date_t dt_dadd_w(dt_date_t d, int n);
DT_EXPORT dt_date_t dt_dadd_m(dt_date_t d, int n);
DT_EXPORT dt_date_t dt_dadd_y(dt_date_t d, int n);
DT_EXPORT dt_ddur_t dt_neg_dur(dt_ddur_t dur);
DT_EXPORT int dt_dur_neg_p(dt_ddur_t dur);

/* Differences and order. */
DT_EXPORT dt_ddur_t dt_ddiff(dt_dtyp_t target, dt_date_t d1, dt_date_t d2, long tdiff);
DT_EXPORT int dt_dcmp(dt_date_t d1, dt_date_t d2);
DT_EXPORT int dt_d_in_range_p(dt_date_t d, dt_date_t lo, dt_date_t hi);

DT_END_DECLS

#endif
