// date-core against std::chrono: conversions between ymd and the day count,
// ISO week dates, weekdays, and adding days, months and business days.  Each
// library case has its std::chrono twin over the same inputs.
#include <kalvo/date-core.h>
#include "date-core-internal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace {

namespace chr = std::chrono;

constexpr size_t nvalues = 4096;

struct Inputs {
	std::vector<dt_date_t> ymd, daisy;
	std::vector<chr::year_month_day> cymd;
	std::vector<chr::sys_days> csd;
	std::vector<int> amount;

	Inputs()
	{
		std::mt19937 rng(1);
		std::uniform_int_distribution<int> day(1, 700000);
		std::uniform_int_distribution<int> amt(-400, 400);
		const chr::sys_days base{chr::year{1600} / 12 / 31};
		for (size_t i = 0; i < nvalues; i++) {
			chr::sys_days sd = base + chr::days{day(rng)};
			chr::year_month_day ymd{sd};
			csd.push_back(sd);
			cymd.push_back(ymd);
			this->ymd.push_back(dt_make_date(
				DT_YMD, dt_make_ymd((unsigned)(int)ymd.year(), (unsigned)ymd.month(), (unsigned)ymd.day())));
			daisy.push_back(dt_make_date(DT_DAISY, (uint32_t)(sd - base).count()));
			amount.push_back(amt(rng));
		}
	}
};

const Inputs &inputs()
{
	static const Inputs in;
	return in;
}

template <typename F>
void run(benchmark::State &state, F f)
{
	// every result is kept, so neither side is folded into a vector loop:
	// this measures one conversion or addition at a time
	for (auto _ : state) {
		for (size_t i = 0; i < nvalues; i++) {
			benchmark::DoNotOptimize(f(i));
		}
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)nvalues);
}

uint64_t pack(chr::year_month_day x)
{
	return ((uint64_t)(int)x.year() << 9) | ((unsigned)x.month() << 5) | (unsigned)x.day();
}

void BM_DateCoreYmdToDaisy(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return dt_conv_to_daisy(in.ymd[i]); });
}
BENCHMARK(BM_DateCoreYmdToDaisy);

void BM_ChronoYmdToDays(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return (uint64_t)chr::sys_days{in.cymd[i]}.time_since_epoch().count(); });
}
BENCHMARK(BM_ChronoYmdToDays);

void BM_DateCoreDaisyToYmd(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return __daisy_to_ymd(dt_date_payload(in.daisy[i])); });
}
BENCHMARK(BM_DateCoreDaisyToYmd);

void BM_ChronoDaysToYmd(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return pack(chr::year_month_day{in.csd[i]}); });
}
BENCHMARK(BM_ChronoDaysToYmd);

void BM_DateCoreYmdToYwd(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return dt_dconv(DT_YWD, in.ymd[i]); });
}
BENCHMARK(BM_DateCoreYmdToYwd);

// ISO year, week and weekday from a calendar date: the year of the week's
// Thursday and the weeks since that year's first Thursday.
void BM_ChronoYmdToIsoWeek(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) {
		chr::sys_days sd{in.cymd[i]};
		unsigned wd = chr::weekday{sd}.iso_encoding();
		chr::sys_days thu = sd + chr::days{4 - (int)wd};
		chr::year y = chr::year_month_day{thu}.year();
		auto wk = (thu - chr::sys_days{y / 1 / 1}).count() / 7 + 1;
		return ((uint64_t)(int)y << 9) | ((uint64_t)wk << 3) | wd;
	});
}
BENCHMARK(BM_ChronoYmdToIsoWeek);

void BM_DateCoreWeekday(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return (uint64_t)dt_get_wday(in.ymd[i]); });
}
BENCHMARK(BM_DateCoreWeekday);

void BM_ChronoWeekday(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return (uint64_t)chr::weekday{chr::sys_days{in.cymd[i]}}.iso_encoding(); });
}
BENCHMARK(BM_ChronoWeekday);

void BM_DateCoreAddDays(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return dt_dadd_d(in.ymd[i], in.amount[i]); });
}
BENCHMARK(BM_DateCoreAddDays);

void BM_ChronoAddDays(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) {
		return pack(chr::year_month_day{chr::sys_days{in.cymd[i]} + chr::days{in.amount[i]}});
	});
}
BENCHMARK(BM_ChronoAddDays);

// Small steps stay inside the month on the library's fast path.
void BM_DateCoreAddOneDay(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return dt_dadd_d(in.ymd[i], 1); });
}
BENCHMARK(BM_DateCoreAddOneDay);

void BM_ChronoAddOneDay(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return pack(chr::year_month_day{chr::sys_days{in.cymd[i]} + chr::days{1}}); });
}
BENCHMARK(BM_ChronoAddOneDay);

void BM_DateCoreAddMonths(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return dt_dadd_m(in.ymd[i], in.amount[i] / 8); });
}
BENCHMARK(BM_DateCoreAddMonths);

void BM_ChronoAddMonths(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return pack(in.cymd[i] + chr::months{in.amount[i] / 8}); });
}
BENCHMARK(BM_ChronoAddMonths);

void BM_DateCoreAddBusinessDays(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) { return dt_dadd_b(in.ymd[i], in.amount[i]); });
}
BENCHMARK(BM_DateCoreAddBusinessDays);

// The same closed form in std::chrono terms: whole weeks of five business
// days and a remainder, a weekend start counting to the adjacent weekday.
void BM_ChronoAddBusinessDays(benchmark::State &state)
{
	const Inputs &in = inputs();
	run(state, [&](size_t i) {
		chr::sys_days sd{in.cymd[i]};
		int n = in.amount[i];
		int wd = (int)chr::weekday{sd}.iso_encoding() - 1;
		// business days before sd since the Monday of its week
		int before = wd < 5 ? wd : 5;
		int b = before + n - (n > 0 && wd >= 5);
		int weeks = b >= 0 ? b / 5 : (b - 4) / 5;
		int rem = b - 5 * weeks;
		chr::sys_days r = sd - chr::days{wd} + chr::weeks{weeks} + chr::days{rem};
		return pack(chr::year_month_day{r});
	});
}
BENCHMARK(BM_ChronoAddBusinessDays);

}  // namespace
