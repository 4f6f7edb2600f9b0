/* leaps: the compiled-in leap-second tables and the searches over them.
 *
 * Every column (leap-seconds.h) has a sentinel row at each end, so a search
 * for any key lands on a row: the index of the TAI - UTC correction in force,
 * which is also the number of real rows below the key.
 *
 * Threads: the tables are constant; the searches may run in any number of
 * threads at once. */
#ifndef KALVO_LEAPS_H
#define KALVO_LEAPS_H

#include <stddef.h>
#include <stdint.h>

#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

/* One row of the row-oriented table form: a key (unsigned for dates and
 * times, signed for seconds) and the correction in force after it. */
struct zleap_s {
	union {
		uint32_t u;
		int32_t s;
	} key;
	int32_t corr;
};

/* The row i with values[i] < key <= values[i + 1] of an ascending column of
 * n >= 2 values: 0 for keys at or below values[0], n - 2 for keys above
 * values[n - 1]. Comparisons are unsigned for ui, signed for si.  With the
 * leap tables, leaps_corr[i] is the TAI - UTC correction in force at KEY.
 * Example: leaps_before_si32(leaps_s, nleaps, 1483228800) == 28 (just
 * after the leap second of 2016-12-31), and leaps_corr[28] == 37. */
DT_EXPORT size_t leaps_before_ui32(const uint32_t values[], size_t n, uint32_t key);
DT_EXPORT size_t leaps_before_si32(const int32_t values[], size_t n, int32_t key);
DT_EXPORT size_t leaps_before_ui64(const uint64_t values[], size_t n, uint64_t key);
DT_EXPORT size_t leaps_before_si64(const int64_t values[], size_t n, int64_t key);

DT_END_DECLS

#endif
