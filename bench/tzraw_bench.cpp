// tzraw: UTC to local time against glibc's localtime_r and local time to UTC
// against mktime, both under TZ set to the same zone file, over nearby
// instants (the cache hits) and random ones (it misses), in Europe/London,
// a zone of over 240 transitions.
#include <kalvo/tzraw.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr size_t kN = 4096;
constexpr char kZone[] = "/usr/share/zoneinfo/Europe/London";

struct Inputs {
	// instants, the local times they show, and the same as struct tm
	std::vector<int64_t> utc, local;
	std::vector<struct tm> tms;
	zif_t zone;

	explicit Inputs(bool nearby)
	{
		setenv("TZ", (std::string(":") + kZone).c_str(), 1);
		tzset();
		zone = zif_open(kZone);
		std::mt19937_64 rng(5);
		// 1900 to 2037, inside the file's transitions
		std::uniform_int_distribution<int64_t> pick(-2208988800, 2145916799);
		int64_t t = 1719792000; // 2024-07-01, a month of minutes
		for (size_t i = 0; i < kN; i++) {
			t = nearby ? t + 600 : pick(rng);
			const time_t tt = (time_t)t;
			struct tm tm{};
			localtime_r(&tt, &tm);
			tm.tm_isdst = -1;
			utc.push_back(t);
			local.push_back(t + tm.tm_gmtoff);
			tms.push_back(tm);
		}
	}
};

const Inputs &inputs(bool nearby)
{
	static const Inputs near(true), far(false);
	return nearby ? near : far;
}

void BM_zif_local_time(benchmark::State &state)
{
	const Inputs &in = inputs(state.range(0) != 0);
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(zif_local_time(in.zone, in.utc[i]));
		i = (i + 1) % kN;
	}
}
BENCHMARK(BM_zif_local_time)->ArgName("nearby")->Arg(1)->Arg(0);

void BM_localtime_r(benchmark::State &state)
{
	const Inputs &in = inputs(state.range(0) != 0);
	size_t i = 0;
	struct tm tm;
	for (auto _ : state) {
		const time_t t = (time_t)in.utc[i];
		benchmark::DoNotOptimize(localtime_r(&t, &tm));
		i = (i + 1) % kN;
	}
}
BENCHMARK(BM_localtime_r)->ArgName("nearby")->Arg(1)->Arg(0);

void BM_zif_utc_time(benchmark::State &state)
{
	const Inputs &in = inputs(state.range(0) != 0);
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(zif_utc_time(in.zone, in.local[i]));
		i = (i + 1) % kN;
	}
}
BENCHMARK(BM_zif_utc_time)->ArgName("nearby")->Arg(1)->Arg(0);

void BM_mktime(benchmark::State &state)
{
	const Inputs &in = inputs(state.range(0) != 0);
	size_t i = 0;
	for (auto _ : state) {
		struct tm tm = in.tms[i];
		benchmark::DoNotOptimize(mktime(&tm));
		i = (i + 1) % kN;
	}
}
BENCHMARK(BM_mktime)->ArgName("nearby")->Arg(1)->Arg(0);

} // namespace
