#include <kalvo/leaps.h>

namespace {

// Binary search for the first value not below key; the row before it is the
// one whose correction is in force, clamped to the table's real range.
template <typename T>
size_t leaps_before(const T values[], size_t n, T key)
{
	size_t lo = 0;
	size_t hi = n;
	while (lo < hi) {
		size_t mid = lo + (hi - lo) / 2;
		if (values[mid] < key) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	if (lo == 0 || n < 2) {
		return 0;
	}
	return lo - 1 < n - 2 ? lo - 1 : n - 2;
}

} // namespace

size_t leaps_before_ui32(const uint32_t values[], size_t n, uint32_t key)
{
	return leaps_before(values, n, key);
}

size_t leaps_before_si32(const int32_t values[], size_t n, int32_t key)
{
	return leaps_before(values, n, key);
}

size_t leaps_before_ui64(const uint64_t values[], size_t n, uint64_t key)
{
	return leaps_before(values, n, key);
}

size_t leaps_before_si64(const int64_t values[], size_t n, int64_t key)
{
	return leaps_before(values, n, key);
}
