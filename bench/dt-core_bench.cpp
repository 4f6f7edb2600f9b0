// dt-core: epoch seconds of datetimes against timegm, datetimes from epoch
// seconds against gmtime_r, adding clock units with and without leap
// seconds, comparison and second differences.
#include <kalvo/dt-core.h>
#include "dt-core-internal.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

namespace {

// Every benchmark cycles through the inputs with i++ % nvalues, so index 4096 wraps back to 0.
constexpr size_t nvalues = 4096;

// Index k holds one instant in several forms: ymdt from gmtime_r's fields, sexy from the same
// seconds, tms for timegm and secs for gmtime_r. hours and real are separate amounts added to
// ymdt[k].
struct Inputs {
	std::vector<dt_dt_t> ymdt, sexy;
	std::vector<struct tm> tms;
	std::vector<time_t> secs;
	std::vector<dt_dtdur_t> hours, real;

	Inputs()
	{
		// The fixed seed gives the same inputs on every run.
		std::mt19937_64 rng(1);
		// 1900 to 2100
		std::uniform_int_distribution<int64_t> pick(-2208988800, 4102444799);
		// Drawn separately for hours and real, so the two lists differ at each index.
		std::uniform_int_distribution<int64_t> amt(-100000, 100000);
		for (size_t i = 0; i < nvalues; i++) {
			time_t t = (time_t)pick(rng);
			struct tm tm{};
			// gmtime_r counts tm_year from 1900 and tm_mon from 0, hence the +1900 and +1 below.
			gmtime_r(&t, &tm);
			secs.push_back(t);
			tms.push_back(tm);
			dt_date_t d = dt_make_date(DT_YMD, dt_make_ymd((unsigned)tm.tm_year + 1900U,
								      (unsigned)tm.tm_mon + 1U, (unsigned)tm.tm_mday));
			ymdt.push_back(dt_make_dt(d, dt_t_make((unsigned)tm.tm_hour, (unsigned)tm.tm_min,
							       (unsigned)tm.tm_sec, 0)));
			sexy.push_back(dt_make_sexy(DT_SEXY, t));
			hours.push_back(dt_make_dtdur(DT_DUR_HOURS, amt(rng)));
			// The amount is scaled to seconds, so 2 gives 7200, matching the range of the hours
			// list.
			real.push_back(dt_dtdur_set_real(dt_make_dtdur(DT_DUR_SECONDS, amt(rng) * 3600), 1));
		}
	}
};

const Inputs &inputs()
{
	// Built once on first call, before any timed loop, and shared by every benchmark here.
	static const Inputs in;
	return in;
}

void BM_unix_epoch(benchmark::State &state)
{
	const Inputs &in = inputs();
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(dt_to_unix_epoch(in.ymdt[i++ % nvalues]));
	}
}
BENCHMARK(BM_unix_epoch);

void BM_timegm(benchmark::State &state)
{
	const Inputs &in = inputs();
	size_t i = 0;
	for (auto _ : state) {
		// timegm may normalise its argument, so it gets a copy and the const inputs stay
		// untouched.
		struct tm tm = in.tms[i++ % nvalues];
		benchmark::DoNotOptimize(timegm(&tm));
	}
}
BENCHMARK(BM_timegm);

void BM_from_epoch(benchmark::State &state)
{
	const Inputs &in = inputs();
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(dt_dtconv(DT_YMD, in.sexy[i++ % nvalues]));
	}
}
BENCHMARK(BM_from_epoch);

void BM_gmtime_r(benchmark::State &state)
{
	const Inputs &in = inputs();
	size_t i = 0;
	for (auto _ : state) {
		struct tm tm;
		benchmark::DoNotOptimize(gmtime_r(&in.secs[i++ % nvalues], &tm));
		// Keeps the filled struct live so the work of writing it is not dropped.
		benchmark::DoNotOptimize(tm);
	}
}
BENCHMARK(BM_gmtime_r);

void BM_add_hours(benchmark::State &state)
{
	const Inputs &in = inputs();
	size_t i = 0;
	for (auto _ : state) {
		size_t k = i++ % nvalues;
		benchmark::DoNotOptimize(dt_dtadd(in.ymdt[k], in.hours[k]));
	}
}
BENCHMARK(BM_add_hours);

void BM_add_real_seconds(benchmark::State &state)
{
	const Inputs &in = inputs();
	size_t i = 0;
	for (auto _ : state) {
		size_t k = i++ % nvalues;
		benchmark::DoNotOptimize(dt_dtadd(in.ymdt[k], in.real[k]));
	}
}
BENCHMARK(BM_add_real_seconds);

void BM_dtcmp(benchmark::State &state)
{
	const Inputs &in = inputs();
	size_t i = 0;
	for (auto _ : state) {
		size_t k = i++ % nvalues;
		// Each value is compared with the next, and k = 4095 pairs with index 0.
		benchmark::DoNotOptimize(dt_dtcmp(in.ymdt[k], in.ymdt[(k + 1) % nvalues]));
	}
}
BENCHMARK(BM_dtcmp);

void BM_diff_seconds(benchmark::State &state)
{
	const Inputs &in = inputs();
	size_t i = 0;
	for (auto _ : state) {
		size_t k = i++ % nvalues;
		benchmark::DoNotOptimize(dt_dtdiff(DT_DUR_SECONDS, in.ymdt[k], in.ymdt[(k + 1) % nvalues]));
	}
}
BENCHMARK(BM_diff_seconds);

void BM_diff_real_seconds(benchmark::State &state)
{
	const Inputs &in = inputs();
	size_t i = 0;
	for (auto _ : state) {
		size_t k = i++ % nvalues;
		// The same pairs as BM_diff_seconds, with DT_DUR_REAL added to the unit.
		benchmark::DoNotOptimize(dt_dtdiff(DT_DUR_SECONDS + DT_DUR_REAL, in.ymdt[k], in.ymdt[(k + 1) % nvalues]));
	}
}
BENCHMARK(BM_diff_real_seconds);

}  // namespace
