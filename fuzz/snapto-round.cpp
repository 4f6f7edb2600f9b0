// Fuzz target: snapto's prepared rules (with their direct paths) against
// its general rounding engine, on any value and any single rule.
//
// Input: the value's date word and time word, the rule's word (8 bytes
// each, little-endian; missing bytes are 0), then a byte whose bit 0 asks
// for the strictly next occurrence.
#include <cstdint>
#include <cstring>

#include <kalvo/dt-core.h>

#include "../src/snapto/round.h"
#include "fuzz-input.h"

namespace {

uint64_t word(const uint8_t *data, size_t size, size_t at)
{
	uint64_t w = 0;
	for (size_t i = 0; i < 8 && at + i < size; i++) {
		w |= uint64_t{data[at + i]} << (8 * i);
	}
	return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	dt_dt_t v{word(data, size, 0), word(data, size, 8)};
	dt_dtdur_t dur{};
	dur.d = word(data, size, 16);
	const bool next = size > 24 && (data[24] & 1U) != 0;
	const snapto_plan plan = snapto_prepare(&dur, 1, next, false);
	// a rule without a direct path is the general engine on both sides; a
	// weekday rule on epoch seconds only warns there
	if (plan.fast == snapto_fast::none || (plan.fast == snapto_fast::weekday && dt_dt_sexy_p(v))) {
		return 0;
	}
	const dt_dt_t got = snapto_round_plan(v, plan);
	const dt_dt_t want = snapto_round(v, &dur, 1, next, false);
	FUZZ_CHECK(got.d == want.d && got.t == want.t, "prepared rule and general engine differ");
	return 0;
}
