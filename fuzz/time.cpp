// Fuzz target: reading times of day and printing them at random buffer
// sizes.
//
// Input: three control bytes, then TEXT \0 READ-FORMAT \0 PRINT-FORMAT.
// Control 0: bits 0-1 pick the read format and bits 2-3 the print format
// (null, the given text, a name); control 1: the print buffer's size;
// control 2: the format names' index.
#include <kalvo/time-core.h>
#include <kalvo/time-text.h>

#include "fuzz-input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::input in(data, size, 3);
	unsigned ctl = in.control(0);
	const fuzz::text &str = in.at(0);
	const char *rfmt = fuzz::pick_format(ctl, in.control(2), in.at(1));
	const char *pfmt = fuzz::pick_format(ctl >> 2, in.control(2) >> 4, in.at(2));

	const char *ep = nullptr;
	dt_time_t t = dt_strpt(str.c_str(), rfmt, &ep);
	FUZZ_CHECK(ep >= str.c_str() && ep <= str.c_str() + str.size(), "end pointer outside the text");
	if (t == 0) {
		FUZZ_CHECK(ep == str.c_str(), "failed read moved the end pointer");
		return 0;
	}
	fuzz::check_printer([&](char *buf, size_t n) { return dt_strft(buf, n, pfmt, t); }, in.control(1), pfmt);
	return 0;
}
