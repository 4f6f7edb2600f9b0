// Fuzz target: reading durations (date-only and datetime readers, and the
// argument reader that splits "1y2mo" and takes sign prefixes) and printing
// them at random buffer sizes.
//
// Input: three control bytes, then TEXT \0 PRINT-FORMAT.
// Control 0: bits 0-1 pick the print format (null, the given text, a
// name); bit 2 reads with the argument reader instead. Control 1: the print
// buffer's size. Control 2: the format names' index.
#include <kalvo/dur-text.h>
#include <kalvo/dt-io.h>

#include <cerrno>

#include "fuzz-input.h"

namespace {

void check_end(const fuzz::text &str, const char *ep, bool failed)
{
	FUZZ_CHECK(ep >= str.c_str() && ep <= str.c_str() + str.size(), "end pointer outside the text");
	FUZZ_CHECK(!failed || errno == ERANGE || ep == str.c_str(), "failed read moved the end pointer");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::input in(data, size, 3);
	unsigned ctl = in.control(0);
	size_t bsz = in.control(1);
	const fuzz::text &str = in.at(0);
	const char *pfmt = fuzz::pick_format(ctl, in.control(2), in.at(1));

	if (ctl & 4U) {
		dt_io_durstate_t st{};
		int rc = dt_io_strpdtdur(&st, str.c_str());
		// one argument holds one duration per unit at most
		for (size_t guard = 0; rc == 0 && st.cont != nullptr; guard++) {
			FUZZ_CHECK(guard <= str.size(), "the argument reader does not advance");
			rc = dt_io_strpdtdur(&st, nullptr);
		}
		for (size_t i = 0; i < st.ndurs; i++) {
			dt_dtdur_t dur = st.durs[i];
			fuzz::check_printer([&](char *buf, size_t n) { return dt_strfdtdur(buf, n, pfmt, dur); },
					    bsz, pfmt);
		}
		std::free(st.durs);
		return 0;
	}

	const char *ep = nullptr;
	errno = 0;
	dt_ddur_t dd = dt_strpddur(str.c_str(), &ep);
	check_end(str, ep, dt_ddur_unit(dd) == DT_DUR_NONE);
	if (dt_ddur_unit(dd) != DT_DUR_NONE) {
		fuzz::check_printer([&](char *buf, size_t n) { return dt_strfddur(buf, n, pfmt, dd); }, bsz, pfmt);
	}

	errno = 0;
	dt_dtdur_t dtd = dt_strpdtdur(str.c_str(), &ep);
	check_end(str, ep, dt_dtdur_unit(dtd) == DT_DUR_NONE);
	if (dt_dtdur_unit(dtd) != DT_DUR_NONE) {
		fuzz::check_printer([&](char *buf, size_t n) { return dt_strfdtdur(buf, n, pfmt, dtd); }, bsz, pfmt);
	}
	return 0;
}
