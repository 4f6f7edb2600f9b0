/* dt-zone: moving datetimes between a zone's local time and UTC, with the
 * zone's offset recorded in the value (zone_fixed, zdiff_neg and zdiff of
 * the date word, see dt-core.h).
 *
 * Threads: these change the zone handle's range cache: threads converting
 * at the same time each use their own handle (zif_open, or zif_copy of a
 * shared one); on distinct handles they may run at once. */
#ifndef KALVO_DT_ZONE_H
#define KALVO_DT_ZONE_H

#include <kalvo/dt-core.h>
#include <kalvo/dt-export.h>
#include <kalvo/tzraw.h>

DT_BEGIN_DECLS

/* D, a local time in ZONE, moved to UTC: a time that ZONE skips takes the
 * offset before the skip, one that it shows twice its later occurrence.
 * The offset is recorded: zone_fixed set, zdiff its magnitude in quarter
 * hours (integer division, low 6 bits), zdiff_neg set for zones behind
 * UTC.  D comes back unchanged when ZONE is null, when it is invalid (kind
 * 0 without time) or a date without time, when zone_fixed is already set
 * (it carried its own offset), or when the offset is 0.  Example: in
 * Europe/Berlin, 2012-03-25T02:30:00 (skipped) gives 2012-03-25T01:30:00
 * with zone_fixed and zdiff 4. */
DT_EXPORT dt_dt_t dtz_forgetz(dt_dt_t d, zif_t zone);

/* D, a UTC value, moved to the local time of ZONE, its offset recorded in
 * zdiff (quarter hours, integer division, low 6 bits) and zdiff_neg (set
 * exactly when the offset is negative); zone_fixed is left as it is.  D
 * comes back unchanged when ZONE is null or D is a date without time.
 * Example: in America/New_York, 2012-01-01T12:00:00 gives
 * 2012-01-01T07:00:00 with zdiff_neg and zdiff 20, so %Z prints
 * "-05:00". */
DT_EXPORT dt_dt_t dtz_enrichz(dt_dt_t d, zif_t zone);

DT_END_DECLS

#endif
