// dt-io-find's direct reader of the commonest shape and its search with
// and without it, for its tests.
#pragma once

#include <cstddef>

#include <kalvo/dt-core.h>
#include <kalvo/dt-io-find.h>

namespace kalvo_find {

// The datetime YYYY-MM-DDTHH:MM:SS (or with a blank for the T) at S, ended
// by a NUL, a blank or a tab, read without the general reader: true, with
// the value in *D and its end in *EP, only when it is a day and time of the
// years 1601-4095 that the built-in shapes read to the same value and end.
bool read_iso_datetime(const char *s, dt_dt_t *d, const char **ep);

// The same inside a line that ends at END (a NUL there): when the text
// reaches byte 19 its bytes are matched eight at a time.
bool read_iso_datetime_in(const char *s, const char *end, dt_dt_t *d, const char **ep);

// dt_io_find_strpdt2 without the move from a zone; DIRECT: with the direct
// reader and the shortcut for a line that starts with its shape, else with
// the general readers only (what the direct paths must give).
dt_dt_t find_in_line(const char *line, size_t len, const dt_grep_needle_t *needle, const char **sp,
		     const char **ep, bool direct);

} // namespace kalvo_find
