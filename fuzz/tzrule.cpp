// Fuzz target: the reader of POSIX TZ rules (the footer of TZif files), and
// the ranges a rule that it accepts gives.
//
// Input: the rule text. Instants are taken from the text's own bytes and the
// ends of the range; each range must hold its instant, meet its neighbours,
// and be the same with and without the memo of years.
#include "fuzz-input.h"
#include "tzrule-internal.h"

#include <kalvo/tzraw.h>

namespace {

void probe(const tzrule::rule &r, tzrule::memo &m, int64_t t)
{
	const tzrule::span a = tzrule::find(r, t, &m);
	const tzrule::span b = tzrule::find(r, t, nullptr);
	FUZZ_CHECK(a.prev == b.prev && a.next == b.next && a.off == b.off && a.dst == b.dst,
		   "the memo of years changes a range");
	FUZZ_CHECK(a.off == (a.dst ? r.dst_off : r.std_off), "an offset of neither type");
	FUZZ_CHECK(a.off > -86400 && a.off < 86400, "an offset of a day or more");
	FUZZ_CHECK(a.prev < a.next, "an empty range");
	FUZZ_CHECK((a.prev <= t || a.prev == ZIF_OPEN_LOW) && (t < a.next || a.next == ZIF_OPEN_HIGH),
		   "the range does not hold its instant");
	if (a.next != ZIF_OPEN_HIGH) {
		FUZZ_CHECK(tzrule::find(r, a.next, &m).prev == a.next, "the next range starts elsewhere");
	}
	if (a.prev != ZIF_OPEN_LOW) {
		FUZZ_CHECK(tzrule::find(r, a.prev - 1, nullptr).next == a.prev, "the previous range ends elsewhere");
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	tzrule::rule r;
	tzrule::names nm;
	if (!tzrule::parse(reinterpret_cast<const char *>(data), size, r, nm) || r.what == tzrule::no_rule) {
		return 0;
	}
	FUZZ_CHECK(nm.std_len >= 3 && nm.std != nullptr, "a standard name shorter than 3");
	tzrule::memo m;
	tzrule::clear(m);
	const int64_t ends[] = {ZIF_OPEN_LOW, ZIF_OPEN_LOW + 1, -1, 0, 1, 951782400, 4107542400, ZIF_OPEN_HIGH - 1,
				ZIF_OPEN_HIGH, INT64_MIN, INT64_MAX};
	for (int64_t t : ends) {
		probe(r, m, t);
	}
	for (size_t off = 0; off + 8 <= size && off < 256; off++) {
		int64_t t;
		std::memcpy(&t, data + off, sizeof(t));
		probe(r, m, t >> 20);
		probe(r, m, t >> 28);
	}
	return 0;
}
