// Fuzz target: reading datetimes (standard shapes, formats, encoding and
// day-number names; directly and through the argument reader with its
// special words and escapes) and printing them at random buffer sizes,
// also after a conversion. The direct printer of the standard shape is
// checked against the general printer of the same fields.
//
// Input: three control bytes, then TEXT \0 READ-FORMAT \0 PRINT-FORMAT.
// Control 0: bits 0-1 pick the read format and bits 2-3 the print format
// (null, the given text, a name); bit 4 reads through the argument reader
// with the read format's escapes expanded; bits 5-7 with control 2's top
// bit pick the kind the value is converted to before a second print (0:
// none). Control 1: the print buffer's size (its top three bits: the
// direct printer's format, null, "%F" or "%FT%T"). Control 2: the format names'
// index (low and middle bits).
#include <cstring>

#include <kalvo/dt-core.h>
#include <kalvo/dt-io.h>
#include <kalvo/dt-text.h>

#include "dt-text-internal.h"
#include "fuzz-input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::input in(data, size, 3);
	unsigned ctl = in.control(0);
	const fuzz::text &str = in.at(0);
	const fuzz::text &given = in.at(1);
	const char *rfmt = fuzz::pick_format(ctl, in.control(2), given);
	const char *pfmt = fuzz::pick_format(ctl >> 2, in.control(2) >> 3, in.at(2));

	dt_dt_t dt;
	if (ctl & 0x10U) {
		if (rfmt == given.c_str()) {
			dt_io_unescape(given.get());
		}
		dt = dt_io_strpdt(str.c_str(), &rfmt, rfmt != nullptr ? 1U : 0U, nullptr);
	} else {
		const char *ep = nullptr;
		dt = dt_strpdt(str.c_str(), rfmt, &ep);
		FUZZ_CHECK(ep >= str.c_str() && ep <= str.c_str() + str.size(), "end pointer outside the text");
		if (dt.d == 0 && dt.t == 0) {
			FUZZ_CHECK(ep == str.c_str(), "failed read moved the end pointer");
		}
	}
	if (dt.d == 0 && dt.t == 0) {
		return 0;
	}
	fuzz::check_printer([&](char *buf, size_t n) { return dt_strfdt(buf, n, pfmt, dt); }, in.control(1), pfmt);
	char fast[32];
	char general[32];
	const size_t bsz = 1U + in.control(1) % sizeof fast;
	// the default format, "%F" or "%FT%T" (which take a time only when it is there)
	static const char *const std_fmts[] = {nullptr, "%F", "%FT%T"};
	const char *std_fmt = std_fmts[(in.control(1) >> 5) % 3U];
	if (const size_t n = kalvo::strfdt_ymd_std(fast, bsz, std_fmt, dt)) {
		const bool clock = std_fmt == nullptr ? dt_dt_has_time(dt) : std_fmt[2] != '\0';
		const char *longhand = clock ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d";
		const size_t want = dt_strfdt(general, bsz, longhand, dt);
		FUZZ_CHECK(n == want && std::memcmp(fast, general, n) == 0 && fast[n] == '\0',
			   "standard shape printed unlike its long-hand format");
	}

	dt_dttyp_t to = (ctl >> 5) | (unsigned{in.control(2)} >> 7 << 3);
	if (to != 0) {
		dt_dt_t c = dt_dtconv(to, dt);
		fuzz::check_printer([&](char *buf, size_t n) { return dt_strfdt(buf, n, pfmt, c); }, in.control(1),
				    pfmt);
	}
	return 0;
}
