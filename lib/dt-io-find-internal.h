// dt-io-find's direct reader of the commonest shape, for its tests.
#pragma once

#include <kalvo/dt-core.h>

namespace kalvo_find {

// The datetime YYYY-MM-DDTHH:MM:SS (or with a blank for the T) at S, ended
// by a NUL, a blank or a tab, read without the general reader: true, with
// the value in *D and its end in *EP, only when it is a day and time of the
// years 1601-4095 that the built-in shapes read to the same value and end.
bool read_iso_datetime(const char *s, dt_dt_t *d, const char **ep);

} // namespace kalvo_find
