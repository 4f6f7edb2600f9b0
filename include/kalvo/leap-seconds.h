/* The leap-second columns, generated at build time by bissgen from
 * data/leap-seconds.list. All columns have the same rows; row 0 and the last
 * row are sentinels.
 *
 * Threads: constant tables, readable from any thread. */
#ifndef KALVO_LEAP_SECONDS_H
#define KALVO_LEAP_SECONDS_H

#include <stddef.h>
#include <stdint.h>

#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

/* TAI - UTC in seconds in force after the row's leap second */
DT_EXPORT extern const int32_t leaps_corr[];
/* the day that ends with the leap second: packed ymd, ymcw, day count */
DT_EXPORT extern const uint32_t leaps_ymd[];
DT_EXPORT extern const uint32_t leaps_ymcw[];
DT_EXPORT extern const uint32_t leaps_d[];
/* 23:59:59 UTC of that day in seconds since 1970-01-01 */
DT_EXPORT extern const int32_t leaps_s[];
/* time of the inserted second, hour * 65536 + minute * 256 + second */
DT_EXPORT extern const uint32_t leaps_hms[];

DT_EXPORT extern const size_t nleaps_corr;
DT_EXPORT extern const size_t nleaps_ymd;
DT_EXPORT extern const size_t nleaps_ymcw;
DT_EXPORT extern const size_t nleaps_d;
DT_EXPORT extern const size_t nleaps_s;
DT_EXPORT extern const size_t nleaps_hms;
/* rows of the whole table */
DT_EXPORT extern const size_t nleaps;

DT_END_DECLS

#endif
