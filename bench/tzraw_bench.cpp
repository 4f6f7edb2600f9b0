// tzraw: UTC to local time against glibc's localtime_r and local time to UTC
// against mktime, both under TZ set to the same zone file, over nearby
// instants (the cache hits) and random ones (it misses), in Europe/London,
// a zone of over 240 transitions: inside its table (to 2037), and beyond it
// (2040-2440), where the file's rule gives the offsets.
#include <kalvo/tzraw.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr size_t nvalues = 4096;
constexpr char zone_path[] = "/usr/share/zoneinfo/Europe/London";

struct Inputs {
	// instants, the local times they show, and the same as struct tm
	std::vector<int64_t> utc, local;
	std::vector<struct tm> tms;
	zif_t zone;

	Inputs(bool nearby, bool beyond)
	{
		setenv("TZ", (std::string(":") + zone_path).c_str(), 1);
		tzset();
		zone = zif_open(zone_path);
		std::mt19937_64 rng(5);
		// 1900 to 2037, inside the file's transitions; 2040 to 2440 beyond
		std::uniform_int_distribution<int64_t> pick(beyond ? 2208988800 : -2208988800,
							    beyond ? 14831769600 : 2145916799);
		int64_t t = beyond ? 2224800000 : 1719792000; // 2040-07-01, 2024-07-01: a month of minutes
		for (size_t i = 0; i < nvalues; i++) {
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

// range(0): nearby instants (1) or random ones (0); range(1): beyond the
// table (1) or inside it (0).
const Inputs &inputs(const benchmark::State &state)
{
	static const Inputs in[2][2] = {{Inputs(false, false), Inputs(false, true)},
					{Inputs(true, false), Inputs(true, true)}};
	return in[state.range(0) != 0][state.range(1) != 0];
}

void args(benchmark::internal::Benchmark *b)
{
	b->ArgNames({"nearby", "beyond"});
	for (int beyond : {0, 1}) {
		for (int nearby : {1, 0}) {
			b->Args({nearby, beyond});
		}
	}
}

void BM_zif_local_time(benchmark::State &state)
{
	const Inputs &in = inputs(state);
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(zif_local_time(in.zone, in.utc[i]));
		i = (i + 1) % nvalues;
	}
}
BENCHMARK(BM_zif_local_time)->Apply(args);

void BM_localtime_r(benchmark::State &state)
{
	const Inputs &in = inputs(state);
	size_t i = 0;
	struct tm tm;
	for (auto _ : state) {
		const time_t t = (time_t)in.utc[i];
		benchmark::DoNotOptimize(localtime_r(&t, &tm));
		i = (i + 1) % nvalues;
	}
}
BENCHMARK(BM_localtime_r)->Apply(args);

void BM_zif_utc_time(benchmark::State &state)
{
	const Inputs &in = inputs(state);
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(zif_utc_time(in.zone, in.local[i]));
		i = (i + 1) % nvalues;
	}
}
BENCHMARK(BM_zif_utc_time)->Apply(args);

void BM_mktime(benchmark::State &state)
{
	const Inputs &in = inputs(state);
	size_t i = 0;
	for (auto _ : state) {
		struct tm tm = in.tms[i];
		benchmark::DoNotOptimize(mktime(&tm));
		i = (i + 1) % nvalues;
	}
}
BENCHMARK(BM_mktime)->Apply(args);

} // namespace
