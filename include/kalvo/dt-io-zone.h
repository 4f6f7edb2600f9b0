/* dt-io-zone: zones by name, or by a code of a compiled zone map, opened
 * once per process and kept until dt_io_clear_zones.
 *
 * A zone text is a zone name (relative to the zoneinfo directory,
 * an absolute path, or "UTC", "TAI", "GPS"), or MAP:CODE: the code CODE of
 * the compiled map MAP.zdxcc, searched in the directory named by the
 * environment variable ZONEDEX_DIR, or in the built-in map directory when
 * that is unset or empty.
 *
 * Threads: dt_io_zone may be called from any number of threads at once (the
 * caches are guarded); the same name gives every thread the same handle,
 * which keeps one range cache, so a thread that converts while others do
 * uses a copy of its own (zif_copy).  dt_io_clear_zones closes every cached
 * handle: no thread may use them or call dt_io_zone meanwhile. */
#ifndef KALVO_DT_IO_ZONE_H
#define KALVO_DT_IO_ZONE_H

#include <kalvo/dt-export.h>
#include <kalvo/tzraw.h>

DT_BEGIN_DECLS

/* The zone of SPEC, or null (which every caller takes as UTC) for a null
 * SPEC, a zone that cannot be opened, or a code missing from its map.  The
 * same SPEC (or the same zone name reached through a map) gives the same
 * handle until dt_io_clear_zones; callers never close it.  A map that
 * cannot be found prints, through error(), "Cannot find `MAP.zdxcc' in the
 * zonedexs search path" and a hint to set ZONEDEX_DIR; a map name is at
 * most 4095 bytes (longer ones are cut), and an empty one or one holding
 * "/" is never found.  Example: dt_io_zone("Europe/Berlin") ==
 * dt_io_zone("Europe/Berlin"), and dt_io_zone("nosuch:x") prints the
 * message with "nosuch" and gives null when no nosuch.zdxcc exists. */
DT_EXPORT zif_t dt_io_zone(const char *spec);

/* A zone given on a program's command line: *ZONE = dt_io_zone(SPEC), and
 * 0; or, when SPEC is not null but names no zone that opens, the message
 * "cannot open zone `SPEC'" (through error(), after the map message where
 * there is one) and -1.  A null SPEC stands for UTC: *ZONE null, 0.
 * Example: dt_io_zone_arg("Europe/Berln", &z) == -1 with z null. */
DT_EXPORT int dt_io_zone_arg(const char *spec, zif_t *zone);

/* Close every zone and map that dt_io_zone opened and forget them; the
 * handles it gave are invalid afterwards.  Example: after
 * dt_io_clear_zones(), dt_io_zone("UTC") opens the zone anew. */
DT_EXPORT void dt_io_clear_zones(void);

DT_END_DECLS

#endif
