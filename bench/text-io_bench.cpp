// Reading and printing dates and datetimes against the C library's
// strptime/timegm and strftime.
#include <benchmark/benchmark.h>

#include <ctime>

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

}  // namespace
