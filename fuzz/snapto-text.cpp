// Fuzz target: snapto's rounding of a line on its text against the general
// path: the line read by the finder with the built-in shapes, rounded by the
// general engine and printed in the default format. Whenever the text path
// takes a line, the two must print the same 19 bytes.
//
// Input: a byte choosing the rule (its bit 0 asks for the strictly next
// occurrence, bit 1 for line mode, the rest picks a rule of the table
// below or a weekday name), then the line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <kalvo/dt-core.h>
#include <kalvo/dt-io-find.h>
#include <kalvo/dt-io.h>
#include <kalvo/dt-text.h>

#include "../src/snapto/iso-text.h"
#include "fuzz-input.h"

namespace {

constexpr const char *rules[] = {"/1h", "/-1h", "/2h", "/3h", "/12h", "/15m", "/-30m", "/1m",
	"/5m", "/1s", "/-1s", "/20s", "/1d", "/-1d", "/24h", "/-6h"};

dt_dtdur_t rule_of(const char *text)
{
	dt_io_durstate_t st{};
	FUZZ_CHECK(dt_io_strpdtdur(&st, text) == 0 && st.ndurs == 1, "a rule of the table does not read");
	const dt_dtdur_t dur = st.durs[0];
	std::free(st.durs);
	return dur;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const bool next = (data[0] & 1U) != 0;
	const bool line_mode = (data[0] & 2U) != 0;
	// a clock or day rule of the table, or a weekday name up or down
	const unsigned pick = (data[0] >> 2U) % (std::size(rules) + 14U);
	dt_dtdur_t dur;
	if (pick < std::size(rules)) {
		dur = rule_of(rules[pick]);
	} else {
		const unsigned k = pick - static_cast<unsigned>(std::size(rules));
		dur = snapto_name_dur(SNAPTO_WDAY_NAME, 1U + k % 7U, k >= 7U, false);
	}
	const snapto_plan plan = snapto_prepare(&dur, 1, next, false);
	FUZZ_CHECK(snapto_iso_plan_p(plan), "a rule of the table has no direct path");
	// the line as the reader hands it out: NUL-terminated, 19 bytes at least
	std::string line(reinterpret_cast<const char *>(data + 1), size - 1);
	char got[snapto_iso_len];
	if (!snapto_iso_line_p(line.c_str(), line.size(), line_mode) || !snapto_iso_round(line.c_str(), plan, got)) {
		return 0;
	}

	alignas(dt_grep_atom_t) char buf[DT_GREP_NEEDLE_SIZE(8)];
	const dt_grep_needle_t needle = build_needle(buf, 8, nullptr, 0);
	const char *sp;
	const char *ep;
	const dt_dt_t v = dt_io_find_strpdt2(line.c_str(), line.size(), &needle, &sp, &ep, nullptr);
	FUZZ_CHECK(dt_date_valid_p(v.d) && sp == line.c_str() && ep == line.c_str() + 19,
		"the text path took a line whose first value is not its first 19 bytes");
	dt_dt_t r = snapto_round(v, &dur, 1, next, false);
	FUZZ_CHECK(dt_date_valid_p(r.d), "the text path rounded what leaves the calendar");
	r = dt_dt_set_zdiff(dt_dt_set_zdiff_neg(r, 0), 0);
	char want[64];
	const size_t n = dt_strfdt(want, sizeof want, nullptr, r);
	FUZZ_CHECK(n == 19 && std::memcmp(got, want, 19) == 0, "the text path and the general path print differently");
	return 0;
}
