// Fuzz target: the locale file loader, and reading and printing month and
// weekday names through the tables it loaded.
//
// Input: two control bytes, then NAME \0 TEXT \0 FORMAT \0 FILE (the rest,
// NULs included, is the locale file). Control 0: bit 0 loads the name
// tables for output as well; bit 1 reads TEXT as a datetime rather than a
// date. Control 1: the print buffer's size.
#include <cstdlib>

#include <kalvo/date-text.h>
#include <kalvo/dt-locale.h>
#include <kalvo/dt-text.h>

#include "fuzz-input.h"

namespace {

// The range of a loaded table covers every name of its line (up to 13),
// not only the slots of the table's kind.
void check_range(kvt_range_t r, const char *const *tbl, const char *const *builtin)
{
	if (tbl == builtin) {
		return;
	}
	size_t n = 14;
	size_t lmin = SIZE_MAX;
	size_t lmax = 0;
	for (size_t i = 1; i < n; i++) {
		size_t len = std::strlen(tbl[i]);
		if (len > 0) {
			lmin = len < lmin ? len : lmin;
		}
		lmax = len > lmax ? len : lmax;
	}
	FUZZ_CHECK(r.max == lmax && (lmax == 0 || r.min == lmin), "name length range does not match the table");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::input in(data, size, 2);
	unsigned ctl = in.control(0);
	std::string file = in.tail(3);
	fuzz::temp_file tmp(file.data(), file.size());
	setenv("LOCALE_FILE", tmp.path(), 1);

	const char *name = in.at(0).c_str();
	static const char *const *const builtin[4] = {kvt_long_mon, kvt_abbr_mon, kvt_long_wday, kvt_abbr_wday};
	if (setilocale(name) == 0) {
		check_range(kvt_rlong_mon, kvt_long_mon, builtin[0]);
		check_range(kvt_rabbr_mon, kvt_abbr_mon, builtin[1]);
		check_range(kvt_rlong_wday, kvt_long_wday, builtin[2]);
		check_range(kvt_rabbr_wday, kvt_abbr_wday, builtin[3]);
	}
	if (ctl & 1U) {
		setflocale(name);
	}

	const fuzz::text &str = in.at(1);
	const fuzz::text &fmt = in.at(2);
	if (ctl & 2U) {
		dt_dt_t dt = dt_strpdt(str.c_str(), fmt.c_str(), nullptr);
		if (dt.d != 0 || dt.t != 0) {
			fuzz::check_printer([&](char *buf, size_t n) { return dt_strfdt(buf, n, fmt.c_str(), dt); },
					    in.control(1), fmt.c_str());
		}
	} else {
		dt_date_t d = dt_strpd(str.c_str(), fmt.c_str(), nullptr);
		if (dt_date_typ(d) != DT_UNK) {
			fuzz::check_printer([&](char *buf, size_t n) { return dt_strfd(buf, n, fmt.c_str(), d); },
					    in.control(1), fmt.c_str());
		}
	}

	setilocale(nullptr);
	setflocale(nullptr);
	unsetenv("LOCALE_FILE");
	return 0;
}
