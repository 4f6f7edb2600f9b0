/* time-core: times of day.
 * A dt_time_t is one 64-bit word; from the least significant bit: typ 1
 * (the time is set), three flag bits, a signed 4-bit day carry, nanoseconds
 * 32, second 8, minute 8, hour 8.  Times order as unsigned integers on their
 * upper 56 bits. */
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
#define DT_TIME_NS_SHIFT	8
#define DT_TIME_SEC_SHIFT	40
#define DT_TIME_MIN_SHIFT	48
#define DT_TIME_HOUR_SHIFT	56
/* the one flag bit that adding seconds carries through */
#define DT_TIME_KEEP_FLAG	((dt_time_t)1 << 2)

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

/* The clock fields alone, typ and flags clear. */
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

/* Read a time of day from STR by FMT (null or "hms": "%H:%M:%S").
 * Returns 0 (no time) on failure, with *EP = STR. */
DT_EXPORT dt_time_t dt_strpt(const char *str, const char *fmt, const char **ep);

/* Print T by FMT (null or "hms": "%H:%M:%S") into BUF of BSZ bytes.
 * NUL-terminates when room is left; returns the characters written. */
DT_EXPORT size_t dt_strft(char *buf, size_t bsz, const char *fmt, dt_time_t t);

/* Add SECS seconds to T on a day of 86400 + CORR seconds (CORR 1: the day
 * ends in a leap second).  The day carry (floor, -8..7) goes into the carry
 * field; nanoseconds and the carried flag bit are kept; typ is set. */
DT_EXPORT dt_time_t dt_tadd_s(dt_time_t t, int64_t secs, int corr);

/* T2 - T1 in seconds (hour, minute, second) and in nanoseconds. */
DT_EXPORT int32_t dt_tdiff_s(dt_time_t t1, dt_time_t t2);
DT_EXPORT int64_t dt_tdiff_ns(dt_time_t t1, dt_time_t t2);

/* -1, 0 or 1 as T1 is before, at or after T2 (nanoseconds count). */
DT_EXPORT int dt_tcmp(dt_time_t t1, dt_time_t t2);

/* The current time of day in UTC (typ clear); 0 when the clock fails. */
DT_EXPORT dt_time_t dt_time(void);

DT_END_DECLS

#endif
