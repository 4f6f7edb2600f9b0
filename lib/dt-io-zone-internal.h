// dt-io-zone: the process-wide caches behind dt_io_zone (internal).
#ifndef KALVO_DT_IO_ZONE_INTERNAL_H
#define KALVO_DT_IO_ZONE_INTERNAL_H

#include <kalvo/alist.h>
#include <kalvo/dt-io-zone.h>

// Opened maps (zdx_t) by map name, and opened zones (zif_t) by zone name;
// both empty until dt_io_zone fills them, emptied by dt_io_clear_zones,
// which change them only under their lock.
extern alist_t zonedexs;
extern alist_t zones;

#endif
