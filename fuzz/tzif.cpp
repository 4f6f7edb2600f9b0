// Fuzz target: the TZif zone reader, and every query on a zone it opened
// (and on a copy of it).
//
// Input: the zone file. Instants to look up are taken from the file's own
// bytes, near each transition and at the ends of the range.
#include <kalvo/tzraw.h>

#include "fuzz-input.h"

namespace {

void probe(zif_t z, int64_t t)
{
	ptrdiff_t i = zif_find_trans(z, t);
	FUZZ_CHECK(i >= -1 && (i < 0 || static_cast<size_t>(i) < zif_ntrans(z)), "transition index out of range");
	zrng_t r = zif_find_zrng(z, t);
	FUZZ_CHECK((r.prev <= t || r.prev == ZIF_OPEN_LOW) && (t < r.next || r.next == ZIF_OPEN_HIGH),
		   "the range does not hold its instant");
	(void)zif_troffs(z, i);
	(void)zif_local_time(z, t);
	(void)zif_utc_time(z, t);
}

void probe_all(zif_t z, const uint8_t *data, size_t size)
{
	size_t n = zif_ntrans(z);
	for (ptrdiff_t i = -1; i <= static_cast<ptrdiff_t>(n) && i < 64; i++) {
		(void)zif_troffs(z, i);
	}
	const int64_t ends[] = {ZIF_OPEN_LOW, ZIF_OPEN_LOW + 1, -1, 0, 1, ZIF_OPEN_HIGH - 1, ZIF_OPEN_HIGH,
				INT64_MIN, INT64_MAX};
	for (int64_t t : ends) {
		probe(z, t);
	}
	for (size_t off = 0; off + 8 <= size && off < 512; off += 8) {
		int64_t t;
		std::memcpy(&t, data + off, sizeof(t));
		probe(z, t);
		probe(z, t >> 16);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::temp_file tmp(data, size);
	zif_t z = zif_open(tmp.path());
	if (z == nullptr) {
		return 0;
	}
	probe_all(z, data, size);
	zif_t c = zif_copy(z);
	if (c != nullptr) {
		FUZZ_CHECK(zif_ntrans(c) == zif_ntrans(z), "a copy has other transitions");
		probe_all(c, data, size);
		zif_close(c);
	}
	zif_close(z);
	return 0;
}
