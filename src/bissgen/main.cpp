// bissgen: compiles a leap-seconds list (NTP timestamp, TAI - UTC) into the C
// source of the library's leap-second columns.

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "bissgen-args.h"
#include <kalvo/date-core.h>
#include <kalvo/std-streams.h>

const char *prog = "bissgen";

namespace {

// NTP counts seconds from 1900-01-01; the library's day count starts in 1601.
constexpr long ntp_day_to_daisy = 109207;
// NTP timestamp of 1970-01-01T00:00:01, so that t - it is 23:59:59 of the
// day before t in Unix seconds.
constexpr long ntp_unix_offset = 2208988801;
// NTP timestamp of 1970-01-01T00:00:00.
constexpr long long ntp_unix_epoch = 2208988800;

enum class column { corr, ymd, ymcw, d, s, hms };

struct column_spec {
	column what;
	const char *name;
};

constexpr column_spec columns[] = {
	{column::corr, "leaps_corr"}, {column::ymd, "leaps_ymd"}, {column::ymcw, "leaps_ymcw"},
	{column::d, "leaps_d"},       {column::s, "leaps_s"},     {column::hms, "leaps_hms"},
};

struct entry {
	long t;    // NTP timestamp from which the new correction applies
	long corr; // TAI - UTC from then on
};

bool is_blank(char c)
{
	return c == ' ' || c == '\t';
}

// Whether a timestamp fits every column: its Unix second of 23:59:59, which
// leaps_s writes as an unsigned literal, lies from 0 up to below the
// INT32_MAX that ends the column; its day then lies inside the day counts
// of the date columns.
bool timestamp_fits(long t)
{
	return t >= ntp_unix_offset && t < ntp_unix_offset + INT32_MAX;
}

// Reads "TIMESTAMP<blanks>CORRECTION" at the start of a line; the correction
// only when it is needed. Any run of blanks and tabs separates the fields, so
// both the published TAB-separated form and the blank-separated copies read.
// Numbers that do not fit the columns make the line unreadable.
bool read_entry(const char *line, bool need_corr, entry *e)
{
	char *end;
	errno = 0;
	e->t = std::strtol(line, &end, 10);
	if (end == line || e->t == -1 || errno == ERANGE || !timestamp_fits(e->t)) {
		return false;
	}
	if (!need_corr) {
		return true;
	}
	if (!is_blank(*end)) {
		return false;
	}
	while (is_blank(*end)) {
		end++;
	}
	const char *start = end;
	errno = 0;
	e->corr = std::strtol(start, &end, 10);
	return end != start && errno != ERANGE && e->corr >= INT32_MIN && e->corr <= INT32_MAX;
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

void write_column(const std::string &list, const column_spec &col, bool rows)
{
	const char *name = col.name;
	bool emitted = !(rows && (col.what == column::corr || col.what == column::hms));
	bool need_corr = rows || col.what == column::corr || col.what == column::hms;
	bool is_date = col.what == column::ymd || col.what == column::ymcw || col.what == column::d;

	if (emitted) {
		switch (col.what) {
		case column::corr:
			std::printf("const int32_t %s[] = {\n\t10,\n", name);
			break;
		case column::s:
			std::printf(rows ? "const struct zleap_s %s[] = {\n\t{INT32_MIN, 10},\n"
					 : "const int32_t %s[] = {\n\tINT32_MIN,\n",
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

		long last_corr = 0;
		long prev_corr = 0;
		for (size_t at = 0, end; at < list.size(); at = end) {
			end = list.find('\n', at);
			end = end == std::string::npos ? list.size() : end + 1;
			const std::string text = list.substr(at, end - at);
			const char *line = text.c_str();
			if (line[0] == '#' || line[0] == '\n') {
				continue;
			}
			entry e{};
			if (!read_entry(line, need_corr, &e)) {
				std::fprintf(stderr, "line buggered: %s", line);
				continue;
			}
			if (is_date) {
				uint32_t v = day_value(col.what, e.t);
				if (rows) {
					std::printf("\t{0x%" PRIx32 "U/* %" PRIi32 " */, %li},\n", v, static_cast<int32_t>(v), e.corr);
				} else {
					std::printf("\t0x%" PRIx32 "U/* %" PRIi32 " */,\n", v, static_cast<int32_t>(v));
				}
			} else if (col.what == column::s) {
				long s = e.t - ntp_unix_offset;
				if (rows) {
					std::printf("\t{0x%lxU/* %li */, %li},\n", s, s, e.corr);
				} else {
					std::printf("\t0x%lxU/* %li */,\n", s, s);
				}
			} else if (col.what == column::hms) {
				uint32_t v = hms_value(e.t, e.corr, prev_corr);
				std::printf("\t0x%" PRIx32 "U/* %" PRIu32 " */,\n", v, v);
			} else {
				std::printf("\t%ld,\n", e.corr);
			}
			if (need_corr) {
				last_corr = e.corr;
				prev_corr = e.corr;
			}
		}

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
	std::printf("const size_t n%s = countof(%s);\n\n", name, name);
}

// Reads the whole list at PATH into LIST: every table walks it again, and
// a pipe cannot be read twice. False, with errno set, when it cannot be
// opened or read (a directory, say).
bool read_list(const char *path, std::string *list)
{
	FILE *in = std::fopen(path, "r");
	if (in == nullptr) {
		return false;
	}
	char block[65536];
	size_t n;
	while ((n = std::fread(block, 1, sizeof(block), in)) > 0) {
		list->append(block, n);
	}
	bool ok = !std::ferror(in);
	int err = errno;
	std::fclose(in);
	errno = err;
	return ok;
}

// The list's expiry, the NTP second on its first "#@" line; -1 when it has
// none or the line holds no number.
long long list_expiry(const std::string &list)
{
	for (size_t at = 0; at < list.size();) {
		size_t end = list.find('\n', at);
		end = end == std::string::npos ? list.size() : end + 1;
		if (list.compare(at, 2, "#@") == 0) {
			const std::string text = list.substr(at + 2, end - at - 2);
			const char *p = text.c_str();
			while (is_blank(*p)) {
				p++;
			}
			if (*p < '0' || *p > '9') {
				return -1;
			}
			char *stop;
			errno = 0;
			long long t = std::strtoll(p, &stop, 10);
			return errno == ERANGE ? -1 : t;
		}
		at = end;
	}
	return -1;
}

// A list past its expiry may lack leap seconds announced since it was
// published. The tables are still written (a build from old data works),
// but the build says so.
void warn_if_expired(const char *path, const std::string &list)
{
	const long long expiry = list_expiry(list);
	const std::time_t now = std::time(nullptr);
	if (expiry < 0 || now == static_cast<std::time_t>(-1) ||
	    static_cast<long long>(now) + ntp_unix_epoch < expiry) {
		return;
	}
	// The day of the expiry itself (the columns name the day before t).
	const dt_date_t day =
		dt_dconv(DT_YMD, dt_make_date(DT_DAISY, static_cast<uint32_t>(expiry / DT_DAY_SECS + ntp_day_to_daisy + 1)));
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
	} else if (std::string list; !read_list(args.posargs[0], &list)) {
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
		for (const auto &col : columns) {
			write_column(list, col, rows);
		}
		std::fputs("/* exported number of leap transitions */\nconst size_t nleaps = countof(leaps_corr);\n\n"
			   "#endif  /* INCLUDED_bissgen_generated_def_ */\n",
			   stdout);
	}
	bissgen_free_args(&args);
	return status;
}
