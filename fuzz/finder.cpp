// Fuzz target: finding dates inside lines with a needle built from the
// input formats, in a zone given by its text (a zone name or a
// map code).
//
// The direct reader of the commonest datetime shape is checked against the
// general reader of the built-in shapes at every start in the line, its
// wide form against the careful one, and the search with the direct paths
// against the search with the general readers only.
//
// Input: one control byte (bits 0-1: the number of formats), then ZONE \0
// FORMAT... \0 LINE (the rest, NULs included).
#include <kalvo/dt-io-find.h>
#include <kalvo/dt-io-zone.h>
#include <kalvo/dt-text.h>
#include <kalvo/dt-zone.h>

#include "dt-io-find-internal.h"
#include "fuzz-input.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	// Map codes are looked up where no map exists: the search fails with
	// its message.
	setenv("ZONEDEX_DIR", "/nonexistent", 1);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::input in(data, size, 1);
	size_t nfmts = in.control(0) & 3U;
	const char *fmts[3];
	for (size_t i = 0; i < nfmts; i++) {
		fmts[i] = in.at(1 + i).c_str();
	}
	fuzz::text line(in.tail(1 + nfmts));

	zif_t zone = dt_io_zone(in.at(0).size() > 0 ? in.at(0).c_str() : nullptr);
	alignas(void *) char buf[DT_GREP_NEEDLE_SIZE(8)];
	dt_grep_needle_t needle = build_needle(buf, 8, fmts, nfmts);
	const char *sp = nullptr;
	const char *ep = nullptr;
	dt_dt_t d = dt_io_find_strpdt2(line.c_str(), line.size(), &needle, &sp, &ep, zone);
	const char *end = line.c_str() + line.size();
	FUZZ_CHECK(sp >= line.c_str() && sp <= ep && ep <= end, "match outside the line");
	if (dt_dt_typ(d) == DT_UNK && !dt_dt_has_time(d)) {
		FUZZ_CHECK(sp == line.c_str() && ep == line.c_str(), "no match, but a match's ends");
	}
	for (const char *s = line.c_str(); s < end; s++) {
		dt_dt_t fast;
		const char *fast_ep = nullptr;
		if (kalvo_find::read_iso_datetime(s, &fast, &fast_ep)) {
			const char *want_ep = nullptr;
			dt_dt_t want = dt_strpdt(s, nullptr, &want_ep);
			FUZZ_CHECK(fast.d == want.d && fast.t == want.t && fast_ep == want_ep,
				   "direct and general reader differ");
		}
		dt_dt_t wide;
		const char *wide_ep = nullptr;
		const bool took = kalvo_find::read_iso_datetime_in(s, end, &wide, &wide_ep);
		FUZZ_CHECK(took == kalvo_find::read_iso_datetime(s, &fast, &fast_ep), "wide and careful reader differ");
		FUZZ_CHECK(!took || (wide.d == fast.d && wide.t == fast.t && wide_ep == fast_ep),
			   "wide and careful reader read differently");
	}
	const char *gsp = nullptr;
	const char *gep = nullptr;
	const char *dsp = nullptr;
	const char *dep = nullptr;
	const dt_dt_t general = kalvo_find::find_in_line(line.c_str(), line.size(), &needle, &gsp, &gep, false);
	const dt_dt_t direct = kalvo_find::find_in_line(line.c_str(), line.size(), &needle, &dsp, &dep, true);
	FUZZ_CHECK(general.d == direct.d && general.t == direct.t && gsp == dsp && gep == dep,
		   "search with and without the direct paths differ");
	const dt_dt_t moved = zone != nullptr ? dtz_forgetz(general, zone) : general;
	FUZZ_CHECK(d.d == moved.d && d.t == moved.t && sp == gsp && ep == gep,
		"public search and the general paths differ");
	dt_io_clear_zones();
	return 0;
}
