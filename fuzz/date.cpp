// Fuzz target: reading dates (standard shapes, formats, encoding names) and
// printing what was read at random buffer sizes, also after a conversion.
//
// Input: three control bytes, then TEXT \0 READ-FORMAT \0 PRINT-FORMAT.
// Control 0: bits 0-1 pick the read format (null, READ-FORMAT, a name),
// bits 2-3 the print format (null, PRINT-FORMAT, a name), bits 4-7 the
// encoding the date is converted to before a second print (0: none).
// Control 1: the print buffer's size. Control 2: the format names' index.
#include <kalvo/date-core.h>
#include <kalvo/date-text.h>

#include "fuzz-input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::input in(data, size, 3);
	unsigned ctl = in.control(0);
	size_t bsz = in.control(1);
	const fuzz::text &str = in.at(0);
	const char *rfmt = fuzz::pick_format(ctl, in.control(2), in.at(1));
	const char *pfmt = fuzz::pick_format(ctl >> 2, in.control(2) >> 4, in.at(2));

	const char *ep = nullptr;
	dt_date_t d = dt_strpd(str.c_str(), rfmt, &ep);
	FUZZ_CHECK(ep >= str.c_str() && ep <= str.c_str() + str.size(), "end pointer outside the text");
	if (dt_date_typ(d) == DT_UNK) {
		FUZZ_CHECK(ep == str.c_str(), "failed read moved the end pointer");
		return 0;
	}
	fuzz::check_printer([&](char *buf, size_t n) { return dt_strfd(buf, n, pfmt, d); }, bsz, pfmt);

	auto to = static_cast<dt_dtyp_t>(ctl >> 4);
	if (to != DT_UNK) {
		dt_date_t c = dt_dconv(to, d);
		fuzz::check_printer([&](char *buf, size_t n) { return dt_strfd(buf, n, pfmt, c); }, bsz, pfmt);
	}
	return 0;
}
