/* tzraw: zones read from TZif zone files, and the pseudo-zones UTC, TAI and
 * GPS.
 *
 * A zone is an opaque handle; a null zone stands for UTC.  Instants and local
 * times are both seconds on the scale of 1970-01-01T00:00:00 UTC (a local
 * time is the count its wall clock would show).  A zone read from a file
 * keeps a cache of the last range looked up, so conversions change it.
 *
 * Threads: a zone handle is used by one thread at a time; threads that
 * convert at the same time each use their own handle (zif_open, or zif_copy
 * of a shared one), and then all of this may run at once.  The pseudo-zones
 * keep no cache and may be shared freely.  zif_close only when no thread
 * uses the handle. */
#ifndef KALVO_TZRAW_H
#define KALVO_TZRAW_H

#include <stddef.h>
#include <stdint.h>

#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

typedef struct zif_s *zif_t;

/* A range of constant UTC offset: the instants PREV <= t < NEXT, with OFFS
 * seconds east of UTC, started by transition number TRNO.  The ends
 * ZIF_OPEN_LOW and ZIF_OPEN_HIGH stand for a range open on that side. */
typedef struct {
	int64_t prev;
	int64_t next;
	int32_t offs;
	uint32_t trno;
} zrng_t;

#define ZIF_OPEN_LOW (-0x800000000000LL)
#define ZIF_OPEN_HIGH (0x7FFFFFFFFFFFLL)

/* Open the zone NAME: "UTC", "TAI" or "GPS" (exactly) give the built-in
 * pseudo-zones; a name starting with "/" is a TZif file path; any other name
 * is looked up under the built-in zoneinfo directory.  Null for a null,
 * empty or over-long (over 3070 bytes) name, a file that is not a regular
 * readable TZif file of version 1 to 4, one shorter than its counts say,
 * one whose transition times go back or whose UT offsets are not strictly
 * within a day, and one whose footer (versions 2 to 4) is not a newline, a
 * POSIX TZ rule and a newline, or whose rule gives another local time type
 * than the last transition's at that transition.  A file that ends right
 * after its data has no rule.  Of transitions at the same instant the last
 * counts.
 * Example: zif_open("Europe/Berlin") opens /usr/share/zoneinfo/Europe/Berlin
 * in the general Unix build. */
DT_EXPORT zif_t zif_open(const char *name);

/* Release a zone from zif_open or zif_copy; null and pseudo-zones are left
 * alone.  Example: zif_close(zif_open("UTC")) does nothing. */
DT_EXPORT void zif_close(zif_t z);

/* An independent copy of Z with the same transitions and offsets and an
 * empty cache; pseudo-zones give themselves.  Null when memory runs out or Z
 * is null.  Example: zif_ntrans(zif_copy(z)) == zif_ntrans(z). */
DT_EXPORT zif_t zif_copy(zif_t z);

/* The number of transitions kept (consecutive transitions to the same local
 * time type count once); 0 for pseudo-zones and null.  Example: 0 for
 * zif_open("UTC"). */
DT_EXPORT size_t zif_ntrans(zif_t z);

/* The table as it is kept, for printing it: the number of local time types
 * (at least 1 for a zone read from a file), the number of leap-second
 * records in the file (counted, not read), and for transition I
 * (0 <= I < zif_ntrans) its UTC instant and the index (below zif_ntypes) of
 * the local time type it starts; for type I (0 <= I < zif_ntypes) its UTC
 * offset in seconds.  Pseudo-zones and null have no types, leap records or
 * transitions.  An I beyond the table gives ZIF_OPEN_HIGH as the instant,
 * -1 as the type index and 0 as the offset.  Example: for a zone whose
 * transition 0 is at 1000 to type 1 of offset 3600, zif_trans_time(z, 0)
 * == 1000, zif_trans_type(z, 0) == 1 and zif_type_offs(z, 1) == 3600. */
DT_EXPORT size_t zif_ntypes(zif_t z);
DT_EXPORT size_t zif_nleaps(zif_t z);
DT_EXPORT int64_t zif_trans_time(zif_t z, size_t i);
DT_EXPORT int zif_trans_type(zif_t z, size_t i);
DT_EXPORT int32_t zif_type_offs(zif_t z, size_t i);

/* The UTC offset in seconds in force after transition I (0 <= I < ntrans);
 * an I at or beyond ntrans gives the last transition's, a negative I or a
 * zone without transitions the offset of the zone's first type (its local
 * time before all transitions).  Example: zif_troffs(berlin, -1) == 3208
 * (Berlin's local mean time). */
DT_EXPORT int32_t zif_troffs(zif_t z, ptrdiff_t i);

/* The index of the last transition at or before the UTC instant T, or -1 if
 * T precedes every transition or there are none.  Example: for a zone whose
 * transition 5 is at 1000 and 6 at 2000, T = 1000 and 1999 both give 5. */
DT_EXPORT ptrdiff_t zif_find_trans(zif_t z, int64_t t);

/* The range holding the UTC instant T, searched in the whole table; the
 * cache is neither used nor changed.  Before the first transition the range
 * is [ZIF_OPEN_LOW, first transition) with the first type's offset and
 * trno 0.  After the last transition (at all times if there is none) the
 * zone's rule, from the file's footer, gives the ranges: each ends at the
 * rule's next change and starts at its previous one or the last transition,
 * with that transition's number as trno; ranges reaching past
 * ZIF_OPEN_LOW or ZIF_OPEN_HIGH end there.  Without a rule the range after
 * the last transition ends at ZIF_OPEN_HIGH.  Example: for New York at
 * 1710054000 (2024-03-10T07:00:00Z) it is [1710054000, 1730613600) with
 * offs -14400. */
DT_EXPORT zrng_t zif_find_zrng(zif_t z, int64_t t);

/* The local time at the UTC instant T: T plus the offset in force at T, by
 * the table or after it by the zone's rule (TAI - UTC for TAI, that less 19
 * from 1980-01-06 for GPS); T for null.
 * Results beyond the int64_t range saturate.  Example: in Europe/Berlin,
 * 1711846800 (2024-03-31T01:00:00Z) gives 1711854000 (03:00 local). */
DT_EXPORT int64_t zif_local_time(zif_t z, int64_t t);

/* The UTC instant of the local time T; T for null.  A local time that
 * occurs twice (a fold) gives its later occurrence; one skipped by a gap
 * gives the instant its pre-transition offset gives, shown after the gap;
 * alike for the changes of the zone's rule after the table.
 * Example: in America/New_York, local 2024-03-10T02:30 (1710037800) lies in
 * the gap and gives 1710055800 (03:30 EDT); local 2024-11-03T01:30
 * (1730597400) occurs twice and gives 1730615400 (01:30 EST). */
DT_EXPORT int64_t zif_utc_time(zif_t z, int64_t t);

DT_END_DECLS

#endif
