// Fuzz target: the TZif zone reader, and every query on a zone it opened
// (and on a copy of it).
//
// Input: the zone file. Instants to look up are taken from the file's own
// bytes, near each transition and at the ends of the range, and asked in
// that order of a zone whose cache carries over from query to query. Each
// answer must be the one a lookup without the cache gives: the range search
// for local times, a zone with its cache emptied for UTC instants.
#include <kalvo/tzraw.h>

#include "fuzz-input.h"
#include "tzraw-internal.h"

namespace {

// t + d held at the ends of the int64_t range, as the reader does.
int64_t plus(int64_t t, int64_t d)
{
	int64_t r;
	if (__builtin_add_overflow(t, d, &r)) {
		return d > 0 ? INT64_MAX : INT64_MIN;
	}
	return r;
}

void forget(zif_t z)
{
	z->cache = zrng_t{ZIF_OPEN_HIGH, ZIF_OPEN_LOW, 0, 0};
	tzrule::clear(z->memo);
}

void probe(zif_t z, zif_t fresh, int64_t t)
{
	ptrdiff_t i = zif_find_trans(z, t);
	FUZZ_CHECK(i >= -1 && (i < 0 || static_cast<size_t>(i) < zif_ntrans(z)), "transition index out of range");
	zrng_t r = zif_find_zrng(z, t);
	FUZZ_CHECK((r.prev <= t || r.prev == ZIF_OPEN_LOW) && (t < r.next || r.next == ZIF_OPEN_HIGH),
		   "the range does not hold its instant");
	FUZZ_CHECK(r.offs > -86400 && r.offs < 86400, "an offset of a day or more");
	(void)zif_troffs(z, i);
	FUZZ_CHECK(zif_local_time(z, t) == plus(t, r.offs), "the cache and the range search disagree");
	const int64_t u = zif_utc_time(z, t);
	forget(fresh);
	FUZZ_CHECK(zif_utc_time(fresh, t) == u, "a UTC instant depends on the cache");
	forget(fresh);
	FUZZ_CHECK(zif_local_time(fresh, t) == zif_local_time(z, t), "a local time depends on the cache");
}

void probe_all(zif_t z, zif_t fresh, const uint8_t *data, size_t size)
{
	size_t n = zif_ntrans(z);
	for (ptrdiff_t i = -1; i <= static_cast<ptrdiff_t>(n) && i < 64; i++) {
		(void)zif_troffs(z, i);
	}
	const int64_t ends[] = {ZIF_OPEN_LOW, ZIF_OPEN_LOW + 1, -1, 0, 1, ZIF_OPEN_HIGH - 1, ZIF_OPEN_HIGH,
				INT64_MIN, INT64_MAX};
	for (int64_t t : ends) {
		probe(z, fresh, t);
	}
	for (size_t i = 0; i < n && i < 64; i++) {
		for (int64_t d : {-86400, -1, 0, 1, 86400}) {
			probe(z, fresh, plus(z->trs[i], d));
		}
	}
	for (size_t off = 0; off + 8 <= size && off < 512; off += 8) {
		int64_t t;
		std::memcpy(&t, data + off, sizeof(t));
		probe(z, fresh, t);
		probe(z, fresh, t >> 16);
		probe(z, fresh, t >> 30);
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
	for (size_t i = 1; i < z->ntr; i++) {
		FUZZ_CHECK(z->trs[i - 1] < z->trs[i], "transition times do not grow");
	}
	zif_t c = zif_copy(z);
	if (c != nullptr) {
		FUZZ_CHECK(zif_ntrans(c) == zif_ntrans(z), "a copy has other transitions");
		probe_all(z, c, data, size);
		zif_t d = zif_copy(z);
		if (d != nullptr) {
			probe_all(c, d, data, size);
			zif_close(d);
		}
		zif_close(c);
	}
	zif_close(z);
	return 0;
}
