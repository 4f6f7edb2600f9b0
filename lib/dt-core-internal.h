/* dt-core: routines shared inside the library (not installed). */
#ifndef KALVO_DT_CORE_INTERNAL_H
#define KALVO_DT_CORE_INTERNAL_H

#include <stddef.h>

#include <kalvo/dt-core.h>

DT_BEGIN_DECLS

/* The datetime flags that travel with a value through conversions and
 * arithmetic: has_time, zone_fixed, zdiff_neg and zdiff. */
#define DT_DT_FLAGS (DT_HAS_TIME_BIT | DT_ZONE_FIXED_BIT | DT_ZDIFF_NEG_BIT | DT_ZDIFF_MASK)

/* Seconds between 1970-01-01 and 1980-01-06, the GPS epoch. */
#define DT_GPS_UNIX_OFFSET INT64_C(315964800)

/* Leap index of an instant: the row of leaps_corr whose correction is in
 * force at DT.  ymd, ymcw and daisy dates and the epoch kinds are looked up
 * in their own column; a datetime on a leap day counts that day's leap
 * second once its time is past 23:59:60.  Other kinds give 0. */
size_t leaps_before(dt_dt_t dt);

DT_END_DECLS

namespace kalvo {

/* Unix seconds of a leap-counting second count (DT_SEXY_LEAPS).  *LEAP is
 * set to 1 when the count is an inserted second itself (the result is then
 * the count of 23:59:59 before it), else 0. */
int64_t unleap(int64_t s, int *leap);

}  // namespace kalvo

#endif
