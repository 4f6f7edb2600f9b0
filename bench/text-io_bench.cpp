// Reading and printing dates and datetimes against the C library's
// strptime/timegm and strftime: the standard shapes, and the formats people
// write most, each on the same values.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <kalvo/date-text.h>
#include <kalvo/dt-text.h>

namespace {

const char date_text[] = "2012-03-04";
const char dt_text[] = "2012-03-04T05:06:07";

void BM_strpd_std(benchmark::State &state)
{
	for (auto _ : state) {
		benchmark::DoNotOptimize(dt_strpd(date_text, nullptr, nullptr));
	}
}
BENCHMARK(BM_strpd_std);

void BM_strpd_fmt(benchmark::State &state)
{
	for (auto _ : state) {
		benchmark::DoNotOptimize(dt_strpd(date_text, "%F", nullptr));
	}
}
BENCHMARK(BM_strpd_fmt);

void BM_libc_strptime_date(benchmark::State &state)
{
	for (auto _ : state) {
		struct tm tm {};
		benchmark::DoNotOptimize(strptime(date_text, "%Y-%m-%d", &tm));
		benchmark::DoNotOptimize(tm);
	}
}
BENCHMARK(BM_libc_strptime_date);

void BM_strpdt_std(benchmark::State &state)
{
	for (auto _ : state) {
		benchmark::DoNotOptimize(dt_strpdt(dt_text, nullptr, nullptr));
	}
}
BENCHMARK(BM_strpdt_std);

void BM_strpdt_fmt(benchmark::State &state)
{
	for (auto _ : state) {
		benchmark::DoNotOptimize(dt_strpdt(dt_text, "%FT%T", nullptr));
	}
}
BENCHMARK(BM_strpdt_fmt);

void BM_libc_strptime_timegm(benchmark::State &state)
{
	for (auto _ : state) {
		struct tm tm {};
		benchmark::DoNotOptimize(strptime(dt_text, "%Y-%m-%dT%H:%M:%S", &tm));
		benchmark::DoNotOptimize(timegm(&tm));
	}
}
BENCHMARK(BM_libc_strptime_timegm);

void BM_strfd(benchmark::State &state)
{
	const dt_date_t d = dt_strpd(date_text, nullptr, nullptr);
	char buf[64];
	for (auto _ : state) {
		benchmark::DoNotOptimize(dt_strfd(buf, sizeof buf, "%F", d));
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_strfd);

void BM_libc_strftime_date(benchmark::State &state)
{
	struct tm tm {};
	strptime(date_text, "%Y-%m-%d", &tm);
	char buf[64];
	for (auto _ : state) {
		benchmark::DoNotOptimize(strftime(buf, sizeof buf, "%F", &tm));
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_libc_strftime_date);

void BM_strfdt(benchmark::State &state)
{
	const dt_dt_t dt = dt_strpdt(dt_text, nullptr, nullptr);
	char buf[64];
	for (auto _ : state) {
		benchmark::DoNotOptimize(dt_strfdt(buf, sizeof buf, "%FT%T", dt));
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_strfdt);

void BM_libc_strftime_datetime(benchmark::State &state)
{
	struct tm tm {};
	strptime(dt_text, "%Y-%m-%dT%H:%M:%S", &tm);
	char buf[64];
	for (auto _ : state) {
		benchmark::DoNotOptimize(strftime(buf, sizeof buf, "%FT%T", &tm));
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_libc_strftime_datetime);

// The formats people write, read and printed by kalvo and by glibc on the
// same 256 values of the years 1990-2029: each run cycles through them.
struct fmt_case {
	const char *fmt;
	bool datetime;	// read and printed as a datetime (else as a date)
	bool read;	// also read (printing only otherwise)
};

const fmt_case fmt_cases[] = {
	{"%Y-%m-%d", false, true},
	{"%d/%m/%Y", false, true},
	{"%d.%m.%Y %H:%M", true, true},
	{"%Y-%m-%d %H:%M:%S", true, true},
	{"%Y-%m-%dT%H:%M:%S", true, true},
	{"%b %d %H:%M:%S", true, true},
	{"%s", true, true},
	{"%a, %d %b %Y %T", true, false},
};

constexpr size_t nvalues = 256;

struct fmt_values {
	std::vector<std::string> text;	// the values printed by strftime
	std::vector<struct tm> tm;	// broken down by gmtime_r
	std::vector<dt_dt_t> dt;	// the same values in kalvo
};

const fmt_values &values_of(const fmt_case &c)
{
	static std::map<const char *, fmt_values> all;
	fmt_values &v = all[c.fmt];
	if (!v.text.empty()) {
		return v;
	}
	/* strftime's "%s" reads its time in the zone of the process */
	setenv("TZ", "UTC", 1);
	tzset();
	uint64_t x = 0x9E3779B97F4A7C15U;
	for (size_t i = 0; i < nvalues; i++) {
		x = x * 6364136223846793005U + 1442695040888963407U;
		const time_t t = 631152000 + (time_t)((x >> 33) % (40U * 365U * 86400U));
		struct tm tm {};
		gmtime_r(&t, &tm);
		if (!c.datetime) {
			tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
		}
		char buf[64];
		// the formats are the literals of the table above
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
		strftime(buf, sizeof buf, c.fmt, &tm);
#pragma GCC diagnostic pop
		char iso[32];
		strftime(iso, sizeof iso, c.datetime ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d", &tm);
		v.text.emplace_back(buf);
		v.tm.push_back(tm);
		v.dt.push_back(dt_strpdt(iso, nullptr, nullptr));
	}
	return v;
}

// Whether kalvo prints what strftime prints, so that both do the same work.
bool same_text(const fmt_case &c, const fmt_values &v)
{
	char buf[64];
	for (size_t i = 0; i < nvalues; i++) {
		if (c.datetime) {
			dt_strfdt(buf, sizeof buf, c.fmt, v.dt[i]);
		} else {
			dt_strfd(buf, sizeof buf, c.fmt, v.dt[i].d);
		}
		if (v.text[i] != buf) {
			return false;
		}
	}
	return true;
}

void BM_strp_kalvo(benchmark::State &state, const fmt_case &c)
{
	const fmt_values &v = values_of(c);
	size_t i = 0;
	for (auto _ : state) {
		const char *s = v.text[i++ % nvalues].c_str();
		if (c.datetime) {
			benchmark::DoNotOptimize(dt_strpdt(s, c.fmt, nullptr));
		} else {
			benchmark::DoNotOptimize(dt_strpd(s, c.fmt, nullptr));
		}
	}
}

void BM_strp_libc(benchmark::State &state, const fmt_case &c)
{
	const fmt_values &v = values_of(c);
	size_t i = 0;
	for (auto _ : state) {
		struct tm tm {};
		benchmark::DoNotOptimize(strptime(v.text[i++ % nvalues].c_str(), c.fmt, &tm));
		if (c.datetime) {
			benchmark::DoNotOptimize(timegm(&tm));
		}
		benchmark::DoNotOptimize(tm);
	}
}

void BM_strf_kalvo(benchmark::State &state, const fmt_case &c)
{
	const fmt_values &v = values_of(c);
	if (!same_text(c, v)) {
		state.SkipWithError("kalvo prints other text than strftime");
		return;
	}
	char buf[64];
	size_t i = 0;
	for (auto _ : state) {
		const dt_dt_t dt = v.dt[i++ % nvalues];
		if (c.datetime) {
			benchmark::DoNotOptimize(dt_strfdt(buf, sizeof buf, c.fmt, dt));
		} else {
			benchmark::DoNotOptimize(dt_strfd(buf, sizeof buf, c.fmt, dt.d));
		}
		benchmark::ClobberMemory();
	}
}

void BM_strf_libc(benchmark::State &state, const fmt_case &c)
{
	const fmt_values &v = values_of(c);
	char buf[64];
	size_t i = 0;
	for (auto _ : state) {
		// the formats are the literals of the table above
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
		benchmark::DoNotOptimize(strftime(buf, sizeof buf, c.fmt, &v.tm[i++ % nvalues]));
#pragma GCC diagnostic pop
		benchmark::ClobberMemory();
	}
}

// Registered under the format itself, e.g. BM_strp_kalvo/%Y-%m-%d.
const bool registered = [] {
	for (const fmt_case &c : fmt_cases) {
		const std::string tag = std::string("/") + c.fmt;
		if (c.read) {
			benchmark::RegisterBenchmark(("BM_strp_kalvo" + tag).c_str(), BM_strp_kalvo, c);
			benchmark::RegisterBenchmark(("BM_strp_libc" + tag).c_str(), BM_strp_libc, c);
		}
		benchmark::RegisterBenchmark(("BM_strf_kalvo" + tag).c_str(), BM_strf_kalvo, c);
		benchmark::RegisterBenchmark(("BM_strf_libc" + tag).c_str(), BM_strf_libc, c);
	}
	return true;
}();

}  // namespace
