// Text primitives on the paths every value read or printed takes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "strops-internal.h"
#include <kalvo/token.h>

namespace {

// Cutting a typical datetime format into tokens.
void BM_TokenSpec(benchmark::State &state)
{
	const char *fmt = "%Y-%m-%dT%H:%M:%S.%N %Z, %a %-dth %B %s%N";
	size_t ntok = 0;
	for (auto _ : state) {
		for (const char *p = fmt; *p;) {
			benchmark::DoNotOptimize(__tok_spec(p, &p));
			ntok++;
		}
	}
	state.SetItemsProcessed((int64_t)ntok);
}
BENCHMARK(BM_TokenSpec);

// A long line of numeric fields read one after another.
std::string number_line()
{
	std::string line;
	for (int i = 0; i < 256; i++) {
		line += std::to_string(1601 + i * 9) + "-" + std::to_string(1 + i % 12) + " ";
	}
	return line;
}

void BM_StrtoiLim(benchmark::State &state)
{
	const std::string line = number_line();
	size_t n = 0;
	for (auto _ : state) {
		for (const char *p = line.c_str(); *p; p++) {
			benchmark::DoNotOptimize(strtoi_lim(p, &p, 1601, 4095));
			p++;
			benchmark::DoNotOptimize(strtoi_lim(p, &p, 1, 12));
			n += 2;
		}
	}
	state.SetItemsProcessed((int64_t)n);
}
BENCHMARK(BM_StrtoiLim);

void BM_RomanPrintAndRead(benchmark::State &state)
{
	char buf[32];
	uint32_t v = 1;
	for (auto _ : state) {
		const size_t n = ui32tostrrom(buf, sizeof(buf) - 1, v);
		buf[n] = '\0';
		benchmark::DoNotOptimize(romstrtoi_lim(buf, nullptr, 1, 4095));
		v = v % 3999 + 1;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RomanPrintAndRead);

void BM_OrdinalPrintAndRead(benchmark::State &state)
{
	char buf[8];
	uint32_t v = 1;
	for (auto _ : state) {
		const size_t len = kalvo::ui32tostr(buf, sizeof(buf), v, 2, 0);
		const size_t grew = __ordtostr(buf + len, sizeof(buf) - len, len);
		buf[len + grew] = '\0';
		const char *ep;
		benchmark::DoNotOptimize(__ordinalp(buf, len + grew - 2, &ep));
		v = v % 31 + 1;
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrdinalPrintAndRead);

// Finding the few separator bytes in a long line, first installing the set
// and then reusing it.
std::string text_line()
{
	std::string line;
	while (line.size() < 4096) {
		line += "the quick brown fox jumps over the lazy dog ";
	}
	return line + "2012-03-04";
}

void BM_Xmempbrk(benchmark::State &state)
{
	const std::string line = text_line();
	for (auto _ : state) {
		benchmark::DoNotOptimize(xmempbrk(line.data(), line.size(), "-/:"));
		benchmark::DoNotOptimize(xmempbrk(line.data(), line.size(), nullptr));
	}
	state.SetBytesProcessed(state.iterations() * 2 * (int64_t)line.size());
}
BENCHMARK(BM_Xmempbrk);

// The C library's strpbrk over the same line, for scale.
void BM_StrpbrkLibc(benchmark::State &state)
{
	const std::string line = text_line();
	for (auto _ : state) {
		benchmark::DoNotOptimize(strpbrk(line.c_str(), "-/:"));
		benchmark::DoNotOptimize(strpbrk(line.c_str(), "-/:"));
	}
	state.SetBytesProcessed(state.iterations() * 2 * (int64_t)line.size());
}
BENCHMARK(BM_StrpbrkLibc);

}  // namespace
