/* time-core: times of day.
 * A dt_time_t is one 64-bit word; from the least significant bit: typ 1
 * (the time is set), three flag bits, a signed 4-bit day carry, nanoseconds
 * 32, second 8, minute 8, hour 8.  Times order as unsigned integers on their
 * upper 56 bits.
 *
 * Threads: values only; any number of threads at once. */
#ifndef KALVO_TIME_CORE_H
#define KALVO_TIME_CORE_H

#include <stddef.h>
#include <stdint.h>
#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

typedef uint64_t dt_time_t;

#define DT_TIME_TYP_SHIFT	0
#define DT_TIME_FLAGS_SHIFT	1
#define DT_TIME_CARRY_SHIFT	4
#define DT_TIME_CARRY_MASK	((dt_time_t)0xF << DT_TIME_CARRY_SHIFT)
#define DT_TIME_NS_SHIFT	8
#define DT_TIME_SEC_SHIFT	40
#define DT_TIME_MIN_SHIFT	48
#define DT_TIME_HOUR_SHIFT	56
/* the one flag bit that adding seconds carries through */
#define DT_TIME_KEEP_FLAG	((dt_time_t)1 << 2)

/* Field getters: typ (1 when set), flags, the day carry (-8..7),
 * nanoseconds, second, minute, hour.  Example: dt_t_min(dt_t_make(9, 5, 0,
 * 0)) == 5. */
static inline unsigned dt_t_typ(dt_time_t t) { return (unsigned)(t >> DT_TIME_TYP_SHIFT) & 1U; }
static inline unsigned dt_t_flags(dt_time_t t) { return (unsigned)(t >> DT_TIME_FLAGS_SHIFT) & 7U; }
static inline int dt_t_carry(dt_time_t t)
{
	return (int)(((unsigned)(t >> DT_TIME_CARRY_SHIFT) & 0xfU) ^ 8U) - 8;
}
static inline uint32_t dt_t_ns(dt_time_t t) { return (uint32_t)(t >> DT_TIME_NS_SHIFT); }
static inline unsigned dt_t_sec(dt_time_t t) { return (unsigned)(t >> DT_TIME_SEC_SHIFT) & 0xffU; }
static inline unsigned dt_t_min(dt_time_t t) { return (unsigned)(t >> DT_TIME_MIN_SHIFT) & 0xffU; }
static inline unsigned dt_t_hour(dt_time_t t) { return (unsigned)(t >> DT_TIME_HOUR_SHIFT) & 0xffU; }

/* The clock fields alone, typ and flags clear; each field is masked to its
 * width and not checked (hour and minute 0-255, nanoseconds 32 bits). */
static inline dt_time_t dt_t_pack(unsigned h, unsigned m, unsigned s, uint32_t ns)
{
	return (dt_time_t)(h & 0xffU) << DT_TIME_HOUR_SHIFT |
		(dt_time_t)(m & 0xffU) << DT_TIME_MIN_SHIFT |
		(dt_time_t)(s & 0xffU) << DT_TIME_SEC_SHIFT |
		(dt_time_t)ns << DT_TIME_NS_SHIFT;
}
/* A set time of day (typ 1). */
static inline dt_time_t dt_t_make(unsigned h, unsigned m, unsigned s, uint32_t ns)
{
	return dt_t_pack(h, m, s, ns) | 1U;
}

/* Add SECS seconds (any 64-bit count) to T on a day of 86400 + CORR
 * seconds (CORR 1: the day ends in a leap second, -1: it drops one).
 * Whole days passed go into the carry field (floored, kept to -8..7);
 * nanoseconds and the carried flag bit stay; typ is set.  Example:
 * dt_tadd_s(dt_t_make(23, 0, 0, 0), 7200, 0) is 01:00:00 with carry 1. */
DT_EXPORT dt_time_t dt_tadd_s(dt_time_t t, int64_t secs, int corr);

/* T2 - T1 in seconds from hour, minute and second (nanoseconds ignored);
 * within -86400..86400 for times of day.  Example: dt_tdiff_s(dt_t_make(10, 0, 0, 0),
 * dt_t_make(9, 0, 0, 0)) == -3600. */
DT_EXPORT int32_t dt_tdiff_s(dt_time_t t1, dt_time_t t2);
/* T2 - T1 in nanoseconds, nanosecond fields included.  Example:
 * dt_tdiff_ns(dt_t_make(0, 0, 0, 0), dt_t_make(0, 0, 1, 5)) ==
 * 1000000005. */
DT_EXPORT int64_t dt_tdiff_ns(dt_time_t t1, dt_time_t t2);

/* -1, 0 or 1 as T1 is before, at or after T2 (hour, minute, second,
 * nanoseconds; flags and carry ignored).  Example: dt_tcmp(dt_t_make(12,
 * 0, 0, 1), dt_t_make(12, 0, 0, 0)) == 1. */
DT_EXPORT int dt_tcmp(dt_time_t t1, dt_time_t t2);

/* The current UTC time of day from the system clock, nanoseconds to the
 * microsecond, typ clear; 0 when the clock fails.  Example: at 1970-01-01T00:00:01.5Z,
 * dt_time() == dt_t_pack(0, 0, 1, 500000000). */
DT_EXPORT dt_time_t dt_time(void);

DT_END_DECLS

#endif
