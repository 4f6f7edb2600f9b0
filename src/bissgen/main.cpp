// bissgen: compiles a leap-seconds list (NTP timestamp, TAI - UTC) into the C
// source of the library's leap-second columns.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "bissgen-args.h"
#include "leap-list.h"
#include <kalvo/date-core.h>
#include <kalvo/std-streams.h>

const char *prog = "bissgen";

namespace {

using bissgen::leap_record;
using bissgen::ntp_day_to_daisy;
using bissgen::ntp_unix_epoch;
using bissgen::ntp_unix_offset;

enum class column { corr, ymd, ymcw, d, s, hms };

struct column_spec {
	column what;
	const char *name;
};

constexpr column_spec columns[] = {
	{column::corr, "leaps_corr"}, {column::ymd, "leaps_ymd"}, {column::ymcw, "leaps_ymcw"},
	{column::d, "leaps_d"},       {column::s, "leaps_s"},     {column::hms, "leaps_hms"},
};

bool is_date(column what)
{
	return what == column::ymd || what == column::ymcw || what == column::d;
}

uint32_t day_value(column what, long t)
{
	auto daisy = static_cast<uint32_t>(t / DT_DAY_SECS + ntp_day_to_daisy);
	switch (what) {
	case column::ymd:
		return dt_date_payload(dt_dconv(DT_YMD, dt_make_date(DT_DAISY, daisy)));
	case column::ymcw:
		return dt_date_payload(dt_dconv(DT_YMCW, dt_make_date(DT_DAISY, daisy)));
	default:
		return daisy;
	}
}

// 23:59:59 of the day before t, plus one for an inserted second (23:59:60).
uint32_t hms_value(long t, long corr, long prev_corr)
{
	long tod = ((t - 1) % DT_DAY_SECS + DT_DAY_SECS) % DT_DAY_SECS;
	auto hms = static_cast<uint32_t>(tod / 3600 * 65536 + tod % 3600 / 60 * 256 + tod % 60);
	return hms + (corr >= prev_corr ? 1 : 0);
}

// How a column is written: whether at all (the row form carries the
// correction and the clock in the rows of the other columns), and whether
// its rows need a record's correction.
struct column_form {
	bool emitted;
	bool need_corr;
};

column_form form_of(const column_spec &col, bool rows)
{
	const bool corr_or_hms = col.what == column::corr || col.what == column::hms;
	return column_form{!(rows && corr_or_hms), rows || corr_or_hms};
}

// The declaration of a column and its first row.
void write_head(const column_spec &col, bool rows)
{
	const char *name = col.name;
	switch (col.what) {
	case column::corr:
		std::printf("const int32_t %s[] = {\n\t10,\n", name);
		break;
	case column::s:
		std::printf(rows ? "const struct zleap_s %s[] = {\n\t{INT32_MIN, 10},\n" : "const int32_t %s[] = {\n\tINT32_MIN,\n",
			    name);
		break;
	case column::hms:
		std::printf("const uint32_t %s[] = {\n\tUINT32_MAX,\n", name);
		break;
	default:
		std::printf(rows ? "const struct zleap_s %s[] = {\n\t{0x00U/* 0 */, 0},\n"
				 : "const uint32_t %s[] = {\n\t0x00U/* 0 */,\n",
			    name);
		break;
	}
}

// The row of record R; PREV_CORR is the correction before it.
void write_row(const column_spec &col, bool rows, const leap_record &r, long prev_corr)
{
	const long corr = rows ? r.corr : 0;
	if (is_date(col.what)) {
		uint32_t v = day_value(col.what, r.t);
		if (rows) {
			std::printf("\t{0x%" PRIx32 "U/* %" PRIi32 " */, %li},\n", v, static_cast<int32_t>(v), corr);
		} else {
			std::printf("\t0x%" PRIx32 "U/* %" PRIi32 " */,\n", v, static_cast<int32_t>(v));
		}
	} else if (col.what == column::s) {
		long s = r.t - ntp_unix_offset;
		if (rows) {
			std::printf("\t{0x%lxU/* %li */, %li},\n", s, s, corr);
		} else {
			std::printf("\t0x%lxU/* %li */,\n", s, s);
		}
	} else if (col.what == column::hms) {
		uint32_t v = hms_value(r.t, r.corr, prev_corr);
		std::printf("\t0x%" PRIx32 "U/* %" PRIu32 " */,\n", v, v);
	} else {
		std::printf("\t%ld,\n", r.corr);
	}
}

// The last row of a column and its end; LAST_CORR is the list's last
// correction.
void write_tail(const column_spec &col, bool rows, long last_corr)
{
	switch (col.what) {
	case column::corr:
		std::printf("\t%ld\n};\n", last_corr);
		break;
	case column::s:
		if (rows) {
			std::printf("\t{INT32_MAX, %li}\n};\n", last_corr);
		} else {
			std::fputs("\tINT32_MAX\n};\n", stdout);
		}
		break;
	default:
		if (rows) {
			std::printf("\t{UINT32_MAX, %li}\n};\n", last_corr);
		} else {
			std::fputs("\tUINT32_MAX\n};\n", stdout);
		}
		break;
	}
}

// Writes column COL from RECORDS; a record the column cannot take is
// reported (once for each column that needs what it lacks) and left out.
void write_column(const std::vector<leap_record> &records, const column_spec &col, bool rows)
{
	const column_form form = form_of(col, rows);
	if (form.emitted) {
		write_head(col, rows);
		long last_corr = 0;
		for (const leap_record &r : records) {
			if (!(form.need_corr ? r.corr_ok : r.time_ok)) {
				std::fprintf(stderr, "line buggered: %s", r.line.c_str());
				continue;
			}
			write_row(col, rows, r, last_corr);
			if (form.need_corr) {
				last_corr = r.corr;
			}
		}
		write_tail(col, rows, last_corr);
	}
	std::printf("const size_t n%s = countof(%s);\n\n", col.name, col.name);
}

// A list past its expiry may lack leap seconds announced since it was
// published. The tables are still written (a build from old data works),
// but the build says so.
void warn_if_expired(const char *path, const std::string &list)
{
	const long long expiry = bissgen::list_expiry(list);
	const std::time_t now = std::time(nullptr);
	if (expiry < 0 || now == static_cast<std::time_t>(-1) ||
	    static_cast<long long>(now) + ntp_unix_epoch < expiry) {
		return;
	}
	// The day of the expiry itself (the columns name the day before t).
	const dt_date_t day = dt_dconv(
		DT_YMD, dt_make_date(DT_DAISY, static_cast<uint32_t>(expiry / DT_DAY_SECS + ntp_day_to_daisy + 1)));
	error("warning: %s expired on %04d-%02d-%02d; leap seconds announced since then may be missing", path,
	      dt_get_year(day), dt_get_mon(day), dt_get_mday(day));
}

} // namespace

int main(int argc, char *argv[])
{
	if (dt_std_guard() != 0) {
		return 1;
	}
	bissgen_args args;
	if (bissgen_parse_args(argc, argv, &args) != 0) {
		return 1;
	}
	int status = 0;
	if (args.nposargs == 0) {
		std::fputs("LEAP-SECONDSS.LIST argument is mandatory\n", stderr);
		status = 1;
	} else if (std::string list; !bissgen::read_file(args.posargs[0], &list)) {
		std::perror("Cannot parse file");
		status = 1;
	} else {
		warn_if_expired(args.posargs[0], list);
		bool rows = args.column_oriented_given == 0;
		std::printf("/*** autogenerated by: bissgen %s */\n\n"
			    "#include <stdint.h>\n#include <limits.h>\n#include \"leaps.h\"\n#include \"leap-seconds.h\"\n\n"
			    "#if !defined INCLUDED_bissgen_generated_def_\n#define INCLUDED_bissgen_generated_def_\n\n"
			    "#if !defined countof\n# define countof(x)\t(sizeof(x) / sizeof(*x))\n#endif\t/* !countof */\n\n",
			    args.posargs[0]);
		const std::vector<leap_record> records = bissgen::read_records(list);
		for (const auto &col : columns) {
			write_column(records, col, rows);
		}
		std::fputs("/* exported number of leap transitions */\nconst size_t nleaps = countof(leaps_corr);\n\n"
			   "#endif  /* INCLUDED_bissgen_generated_def_ */\n",
			   stdout);
	}
	bissgen_free_args(&args);
	return status;
}
