/* dt-core: datetimes, "now", the base date, epoch seconds, and datetime
 * arithmetic, differences and order.
 *
 * A dt_dt_t is two 64-bit words.  The date word d is a dt_date_t whose low
 * bits also carry the datetime flags: bits 0-3 the kind (dt_dttyp_t), bit 4
 * has_time, bit 5 zone_fixed, bit 9 zdiff_neg, bits 10-15 zdiff (the zone
 * offset in units of 15 minutes).  For the epoch kinds (DT_SEXY and
 * DT_SEXY_LEAPS) bits 16-63 hold a signed 48-bit count of seconds instead of
 * a date.  The time word t is a dt_time_t, all zero when has_time is clear.
 *
 * A dt_dtdur_t is two 64-bit words as well.  The first word d: bits 0-3 the
 * unit (dt_durtyp_t), bit 6 r (real seconds, leap seconds counted), bit 7
 * borrow, bit 8 slash, bit 9 neg, bits 16-31 further flags of date-shaped
 * units, bits 32-63 the count (units 6-11, signed) or date-shaped value
 * (units 1-5); for the clock units 12-15 bits 16-63 hold a signed 48-bit
 * count instead.  The second word t is the clock part of a difference:
 * bits 0-7 flags (bit 3: the clock part is negative) and bits 8-33 a signed
 * 26-bit number of seconds.
 *
 * Threads: the arithmetic, conversions and epoch counts may be called from
 * any number of threads at once.  "Now" is read from the clock once per
 * process, by whichever thread asks first, and is the same for all
 * threads.  The base date is one for the process: dt_set_base may run while
 * other threads read with it, and they see either the old or the new base
 * whole; when none was set, the first use sets it once for every thread. */
#ifndef KALVO_DT_CORE_H
#define KALVO_DT_CORE_H

#include <stdint.h>

#include <kalvo/dt-export.h>
#include <kalvo/date-core.h>
#include <kalvo/time-core.h>

DT_BEGIN_DECLS

typedef struct {
	uint64_t d;
	uint64_t t;
} dt_dt_t;

/* Kind of a datetime: 0 (DT_UNK) none or a bare time, 1-10 the date
 * encodings of dt_dtyp_t, and the kinds below. */
typedef unsigned int dt_dttyp_t;
enum {
	DT_YMDHMS = 11,		/* compact ymd and clock form (not supported) */
	DT_SEXY = 12,		/* seconds since 1970-01-01T00:00:00 UTC */
	DT_SEXY_LEAPS = 13	/* the same with leap seconds counted */
};

/* Datetime flag bits of the date word. */
#define DT_HAS_TIME_BIT ((uint64_t)1 << 4)
#define DT_ZONE_FIXED_BIT ((uint64_t)1 << 5)
#define DT_ZDIFF_NEG_BIT ((uint64_t)1 << 9)
#define DT_ZDIFF_SHIFT 10
#define DT_ZDIFF_MASK ((uint64_t)0x3F << DT_ZDIFF_SHIFT)

/* Largest and smallest second count of the epoch kinds (48 bits). */
#define DT_SEXY_MAX ((int64_t)0x7FFFFFFFFFFF)
#define DT_SEXY_MIN (-DT_SEXY_MAX - 1)

/* Sign-extend the low 48 bits of x.  Example: dt_s48(0xFFFFFFFFFFFF) == -1. */
static inline int64_t dt_s48(uint64_t x)
{
	x &= (uint64_t)0xFFFFFFFFFFFF;
	return (int64_t)(x ^ (uint64_t)0x800000000000) - (int64_t)0x800000000000;
}

/* The kind and the flags: getters, and setters that return DT with one
 * field replaced.  Example: dt_dt_typ(dt_dt_set_typ(dt, DT_DAISY)) ==
 * DT_DAISY. */
static inline dt_dttyp_t dt_dt_typ(dt_dt_t dt)
{
	return (dt_dttyp_t)(dt.d & 0xFU);
}
static inline dt_dt_t dt_dt_set_typ(dt_dt_t dt, dt_dttyp_t typ)
{
	dt.d = (dt.d & ~(uint64_t)0xF) | ((uint64_t)typ & 0xFU);
	return dt;
}
static inline int dt_dt_has_time(dt_dt_t dt)
{
	return (dt.d & DT_HAS_TIME_BIT) != 0U;
}
static inline dt_dt_t dt_dt_set_has_time(dt_dt_t dt, int on)
{
	dt.d = on ? dt.d | DT_HAS_TIME_BIT : dt.d & ~DT_HAS_TIME_BIT;
	return dt;
}
static inline int dt_dt_zone_fixed(dt_dt_t dt)
{
	return (dt.d & DT_ZONE_FIXED_BIT) != 0U;
}
static inline dt_dt_t dt_dt_set_zone_fixed(dt_dt_t dt, int on)
{
	dt.d = on ? dt.d | DT_ZONE_FIXED_BIT : dt.d & ~DT_ZONE_FIXED_BIT;
	return dt;
}
static inline int dt_dt_zdiff_neg(dt_dt_t dt)
{
	return (dt.d & DT_ZDIFF_NEG_BIT) != 0U;
}
static inline dt_dt_t dt_dt_set_zdiff_neg(dt_dt_t dt, int on)
{
	dt.d = on ? dt.d | DT_ZDIFF_NEG_BIT : dt.d & ~DT_ZDIFF_NEG_BIT;
	return dt;
}
/* The offset magnitude in quarter hours, 0-63 (its sign is zdiff_neg).
 * Example: +05:30 is dt_dt_set_zdiff(dt, 22) without zdiff_neg. */
static inline unsigned dt_dt_zdiff(dt_dt_t dt)
{
	return (unsigned)((dt.d & DT_ZDIFF_MASK) >> DT_ZDIFF_SHIFT);
}
static inline dt_dt_t dt_dt_set_zdiff(dt_dt_t dt, unsigned qh)
{
	dt.d = (dt.d & ~DT_ZDIFF_MASK) | (((uint64_t)qh & 0x3FU) << DT_ZDIFF_SHIFT);
	return dt;
}

/* A datetime has a date when its kind is 1-10, is a bare time when its kind
 * is 0 and has_time is set, and is an epoch count for kinds 12 and 13. */
static inline int dt_dt_has_date(dt_dt_t dt)
{
	return dt_dt_typ(dt) >= DT_YMD && dt_dt_typ(dt) <= DT_MDN;
}
static inline int dt_dt_bare_time(dt_dt_t dt)
{
	return dt_dt_typ(dt) == DT_UNK && dt_dt_has_time(dt);
}
static inline int dt_dt_sexy_p(dt_dt_t dt)
{
	return dt_dt_typ(dt) == DT_SEXY || dt_dt_typ(dt) == DT_SEXY_LEAPS;
}

/* The date word (kind, flags and packed date) and the time word. */
static inline dt_date_t dt_dt_date(dt_dt_t dt)
{
	return dt.d;
}
static inline dt_time_t dt_dt_time(dt_dt_t dt)
{
	return dt.t;
}
/* A datetime of date D (its flags kept) and time T; has_time is set when T
 * is a set time (typ bit), and T is dropped otherwise. */
static inline dt_dt_t dt_make_dt(dt_date_t d, dt_time_t t)
{
	dt_dt_t dt;
	dt.d = dt_t_typ(t) ? d | DT_HAS_TIME_BIT : d & ~DT_HAS_TIME_BIT;
	dt.t = dt_t_typ(t) ? t : 0U;
	return dt;
}

/* The signed 48-bit seconds of kinds 12 and 13. */
static inline int64_t dt_dt_sexy(dt_dt_t dt)
{
	return dt_s48(dt.d >> 16);
}
static inline dt_dt_t dt_dt_set_sexy(dt_dt_t dt, int64_t s)
{
	dt.d = ((uint64_t)s << 16) | (dt.d & 0xFFFFU);
	return dt;
}
/* An epoch datetime of kind TYP (DT_SEXY or DT_SEXY_LEAPS) holding S
 * (DT_SEXY_MIN-DT_SEXY_MAX).  Example: dt_dt_sexy(dt_make_sexy(DT_SEXY,
 * -1)) == -1, the last second of 1969. */
static inline dt_dt_t dt_make_sexy(dt_dttyp_t typ, int64_t s)
{
	dt_dt_t dt;
	dt.d = ((uint64_t)s << 16) | ((uint64_t)typ & 0xFU);
	dt.t = 0U;
	return dt;
}

/* Datetime durations. */
typedef struct {
	uint64_t d;
	uint64_t t;
} dt_dtdur_t;

#define DT_DTDUR_REAL_BIT ((uint64_t)1 << 6)
#define DT_DTDUR_BORROW_BIT ((uint64_t)DT_DUR_BORROW_BIT)
#define DT_DTDUR_SLASH_BIT ((uint64_t)DT_DUR_SLASH_BIT)
#define DT_DTDUR_NEG_BIT ((uint64_t)DT_DUR_NEG_BIT)
/* bit of the second word: the clock part is negative */
#define DT_DTDUR_CLK_NEG_BIT ((uint64_t)1 << 3)
#define DT_DTDUR_CLK_SHIFT 8
#define DT_DTDUR_CLK_MASK ((uint64_t)0x3FFFFFF << DT_DTDUR_CLK_SHIFT)

/* A unit above DT_DUR_NANOS asks dt_dtdiff for real seconds; add this to
 * DT_DUR_SECONDS, for instance. */
#define DT_DUR_REAL 16U

static inline dt_durtyp_t dt_dtdur_unit(dt_dtdur_t dur)
{
	return (dt_durtyp_t)(dur.d & 0xFU);
}
static inline int dt_dtdur_clock_unit_p(dt_dtdur_t dur)
{
	return dt_dtdur_unit(dur) >= DT_DUR_HOURS;
}
static inline int dt_dtdur_real(dt_dtdur_t dur)
{
	return (dur.d & DT_DTDUR_REAL_BIT) != 0U;
}
static inline dt_dtdur_t dt_dtdur_set_real(dt_dtdur_t dur, int on)
{
	dur.d = on ? dur.d | DT_DTDUR_REAL_BIT : dur.d & ~DT_DTDUR_REAL_BIT;
	return dur;
}
static inline int dt_dtdur_neg(dt_dtdur_t dur)
{
	return (dur.d & DT_DTDUR_NEG_BIT) != 0U;
}
static inline int dt_dtdur_borrow(dt_dtdur_t dur)
{
	return (dur.d & DT_DTDUR_BORROW_BIT) != 0U;
}
static inline int dt_dtdur_slash(dt_dtdur_t dur)
{
	return (dur.d & DT_DTDUR_SLASH_BIT) != 0U;
}
/* The first word as a date duration (units 0-11). */
static inline dt_ddur_t dt_dtdur_ddur(dt_dtdur_t dur)
{
	return dur.d;
}
/* The signed count: units 6-11 the 32-bit count, units 12-15 the 48-bit
 * count, 0 for the other units. */
static inline int64_t dt_dtdur_count(dt_dtdur_t dur)
{
	unsigned u = dt_dtdur_unit(dur);
	if (u >= DT_DUR_HOURS) {
		return dt_s48(dur.d >> 16);
	}
	if (u >= DT_DUR_DAYS) {
		return dt_ddur_amount(dur.d);
	}
	return 0;
}
/* A duration of COUNT in UNIT: bits 32-63 (truncated to 32 bits) for units
 * 6-11, bits 16-63 (truncated to 48 bits) for units 12-15.  Example:
 * dt_dtdur_count(dt_make_dtdur(DT_DUR_HOURS, -2)) == -2. */
static inline dt_dtdur_t dt_make_dtdur(dt_durtyp_t unit, int64_t count)
{
	dt_dtdur_t dur;
	unsigned u = (unsigned)unit & 0xFU;
	if (u >= DT_DUR_HOURS) {
		dur.d = ((uint64_t)count << 16) | u;
	} else if (u >= DT_DUR_DAYS) {
		dur.d = ((uint64_t)(uint32_t)count << 32) | u;
	} else {
		dur.d = u;
	}
	dur.t = 0U;
	return dur;
}
/* The clock part of the second word: signed 26-bit seconds. */
static inline int32_t dt_dtdur_clk(dt_dtdur_t dur)
{
	uint32_t x = (uint32_t)((dur.t & DT_DTDUR_CLK_MASK) >> DT_DTDUR_CLK_SHIFT);
	return (int32_t)(x ^ 0x2000000U) - 0x2000000;
}
static inline dt_dtdur_t dt_dtdur_set_clk(dt_dtdur_t dur, int32_t s)
{
	dur.t = (dur.t & ~DT_DTDUR_CLK_MASK) |
		(((uint64_t)(uint32_t)s << DT_DTDUR_CLK_SHIFT) & DT_DTDUR_CLK_MASK);
	return dur;
}

/* Datetimes below are written as their text: "2012-03-04T23:00:00" is a
 * ymd datetime with time, "2012-03-04" one without, "23:00:00" a bare
 * time.  Dates carry the ranges of date-core.h; the epoch kinds hold any
 * 48-bit second count (DT_SEXY_MIN-DT_SEXY_MAX). */

/* The current instant (the clock is read once per process, so every call
 * of one run sees the same instant) as a datetime of KIND 1-11 with time;
 * bizda and kinds 7-11 get a zero date.  For the epoch kinds (12, 13) the
 * first word holds the Unix seconds with kind 0; set the kind with
 * dt_dt_set_typ.  Example: at 2012-03-04T05:06:07Z, dt_datetime(DT_YMD)
 * is 2012-03-04T05:06:07. */
DT_EXPORT dt_dt_t dt_datetime(dt_dttyp_t kind);
/* DT converted to KIND: dates between the encodings 1-10 (time kept),
 * dates to Unix seconds (12; midnight for a date without time) or to
 * leap-counting seconds (13), and second counts back to dates with time.
 * A bare time comes back unchanged; a target outside 1-10, 12, 13 gives
 * all zero.  Example: dt_dtconv(DT_SEXY, 1970-01-02T00:00:01) holds
 * 86401 seconds. */
DT_EXPORT dt_dt_t dt_dtconv(dt_dttyp_t kind, dt_dt_t dt);

/* The process-wide base datetime: it fills the fields that input leaves
 * out (year, month, day, clock fields), places two-digit years, and gives
 * bare times their date.  dt_set_base stores DT (converted to ymd, time
 * kept) and returns what it stored.  The getters return the base, its
 * date word and its time word; while none was set they first store the
 * current instant (dt_datetime(DT_YMD)).  Example: after
 * dt_set_base(2012-W09-7T05:06:07), dt_get_base() is 2012-03-04T05:06:07
 * and dt_get_tbase() == dt_t_make(5, 6, 7, 0). */
DT_EXPORT dt_dt_t dt_set_base(dt_dt_t dt);
DT_EXPORT dt_dt_t dt_get_base(void);
DT_EXPORT dt_date_t dt_get_dbase(void);
DT_EXPORT dt_time_t dt_get_tbase(void);

/* Seconds since 1970-01-01T00:00:00, leap seconds not counted: a date
 * (midnight without time), a Unix second count as it is, a bare time on
 * the base date; 0 for other kinds.  Example:
 * dt_to_unix_epoch(1970-01-02T00:00:01) == 86401. */
DT_EXPORT int64_t dt_to_unix_epoch(dt_dt_t dt);
/* Seconds since 1980-01-06T00:00:00 (the GPS epoch), leap seconds not
 * counted: dates (midnight without time) and Unix second counts (returned
 * as they are); 0 for bare times and other kinds.  Example:
 * dt_to_gps_epoch(1980-01-07) == 86400. */
DT_EXPORT int64_t dt_to_gps_epoch(dt_dt_t dt);

/* DT with 24:00:00 turned into 00:00:00 of the next day; anything else
 * unchanged.  Example: dt_milfup(2012-02-29T24:00:00) is
 * 2012-03-01T00:00:00. */
DT_EXPORT dt_dt_t dt_milfup(dt_dt_t dt);
/* DT with its date fixed up (dt_dfixup), the time word unchanged.
 * Example: dt_fixup(2012-02-31T10:00:00) is 2012-02-29T10:00:00. */
DT_EXPORT dt_dt_t dt_fixup(dt_dt_t dt);

/* Arithmetic, order and differences. */

/* DT plus DUR.  Date units (6-11) move the date with dt_dadd, the time
 * unchanged; clock units (12-15) move the time and carry whole days into
 * the date, and leave a date without time unchanged; a Unix second count
 * adds days, business days (as days) and the clock units as seconds.  With
 * the real flag (text "rs") leap seconds count: adding 1 real second to
 * 2016-12-31T23:59:59 gives 23:59:60.  Example: dt_dtadd(2012-03-04T23:00:00,
 * 2 hours) is 2012-03-05T01:00:00. */
DT_EXPORT dt_dt_t dt_dtadd(dt_dt_t dt, dt_dtdur_t dur);
/* DUR negated: counts of units 6-15 negated, the neg flag and the clock
 * part's sign toggled; twice gives DUR back.  Example: dt_neg_dtdur(1 day)
 * is -1 day. */
DT_EXPORT dt_dtdur_t dt_neg_dtdur(dt_dtdur_t dur);
/* 1 when DUR is negative (its count, the clock part of a zero count, or
 * the neg flag of date-shaped units), else 0.  Example: dt_dtdur_neg_p of
 * "-1d" == 1, of "0d" == 0. */
DT_EXPORT int dt_dtdur_neg_p(dt_dtdur_t dur);
/* -1, 0 or 1 as DT1 is before, at or after DT2 (the dates first, then the
 * times); -2 for datetimes of different kinds.  Example: dt_dtcmp of a ymd
 * and a ywd datetime == -2. */
DT_EXPORT int dt_dtcmp(dt_dt_t dt1, dt_dt_t dt2);
/* 1 when LO <= DT <= HI, 0 outside, -1 when DT's kind differs from LO's
 * or HI's.  Example: dt_dt_in_range_p(lo, lo, hi) == 1. */
DT_EXPORT int dt_dt_in_range_p(dt_dt_t dt, dt_dt_t lo, dt_dt_t hi);
/* DT2 - DT1 in UNIT, a dt_durtyp_t: the date-shaped units and days or
 * business days (dt_ddiff, with the clock difference in the second word),
 * or seconds for the clock units (a signed 48-bit count; DT_DUR_NANOS
 * counts nanoseconds in the clock difference).  Add DT_DUR_REAL for real
 * seconds, leap seconds counted.  Two bare times give their difference in
 * seconds.  The all-zero duration when DT1 or DT2 is the zero value or has
 * a date that converts to no day (as dt_ddiff).  Example:
 * dt_dtdiff(DT_DUR_SECONDS, 2016-12-31T23:59:59,
 * 2017-01-01T00:00:00) is 1 second, and 2 with DT_DUR_SECONDS +
 * DT_DUR_REAL. */
DT_EXPORT dt_dtdur_t dt_dtdiff(unsigned unit, dt_dt_t dt1, dt_dt_t dt2);

DT_END_DECLS

#endif
