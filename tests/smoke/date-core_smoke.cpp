// Arbitrary words through every routine of the date core: the sanitizers
// find what goes wrong on the way (out-of-range shifts, overflows, reads
// outside the tables); the loop checks what the contracts promise for any
// word. Built and run only in the sanitizer configuration (label smoke).

#include <kalvo/date-core.h>
#include "date-core-internal.h"
#include "bizda-internal.h"
#include "ymcw-internal.h"
#include "ymd-internal.h"
#include "ywd-internal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(DateCoreRobust, ArbitraryWords)
{
	std::mt19937_64 rng(42);
	std::vector<uint64_t> words;
	for (uint64_t typ = 0; typ < 16; typ++) {
		for (uint64_t p : {0ULL, ~0ULL, 0x80000000ULL, 0x7FFFFFFFULL, 0x3FULL, 0x3C0ULL, 0x340ULL,
				   (4095ULL << 10) | (13ULL << 6) | 63ULL, (4095ULL << 10) | (12ULL << 6) | 31ULL,
				   (4095ULL << 13) | (127ULL << 6) | 0x3CULL, 0x8000ULL, 0xFFFF8000ULL, 910674ULL, 910675ULL,
				   0x7F800000ULL, 0x7FC00000ULL, 0xFF800000ULL, 0x4F800000ULL}) {
			for (uint64_t low : {0ULL, 0xFFFF0000ULL, 0x10000ULL, 0x3E0000ULL, 0xFFFFFFF0ULL}) {
				words.push_back((p << 32) | low | typ);
			}
		}
	}
	for (int i = 0; i < 20000; i++) {
		words.push_back(rng());
	}
	const int amounts[] = {0, 1, -1, 29, -400, 100000, INT32_MAX, INT32_MIN};
	uint64_t sink = 0;
	auto keep = [&sink](auto v) { sink = sink * 31 + static_cast<uint64_t>(v); };
	for (size_t i = 0; i < words.size(); i++) {
		dt_date_t d = words[i], e = words[(i * 7 + 3) % words.size()];
		// what the contracts promise for any word
		bool comparable = dt_date_typ(d) >= 1 && dt_date_typ(d) <= 6;
		ASSERT_EQ(dt_dcmp(d, d), comparable ? 0 : -2) << std::hex << d;
		int c = dt_dcmp(d, e);
		ASSERT_TRUE(c >= -2 && c <= 1) << std::hex << d << ' ' << e;
		ASSERT_EQ(c == -2 ? -2 : -c, dt_dcmp(e, d)) << std::hex << d << ' ' << e;
		ASSERT_EQ(dt_dfixup(d) & 0xFFFFFFFFULL, d & 0xFFFFFFFFULL) << std::hex << d;
		keep(dt_get_year(d)); keep(dt_get_mon(d)); keep(dt_get_mday(d)); keep(dt_get_wday(d)); keep(dt_get_yday(d));
		keep(dt_get_wcnt_mon(d)); keep(dt_get_bday(d)); keep(dt_get_bday_q(d, (unsigned)e)); keep(dt_get_quarter(d));
		for (unsigned k = 0; k < 5; k++) {
			keep(dt_get_wcnt_year(d, k));
		}
		keep(dt_dfixup(d)); keep(dt_conv_to_daisy(d));
		for (unsigned t = 0; t < 16; t++) {
			keep(dt_dconv((dt_dtyp_t)t, d)); keep(dt_ddiff((dt_dtyp_t)t, d, e, (long)(e >> 40) - 0x800000));
			keep(dt_dadd(d, (e & ~0xFULL) | t));
		}
		for (int n : amounts) {
			keep(dt_dadd_d(d, n)); keep(dt_dadd_b(d, n)); keep(dt_dadd_w(d, n)); keep(dt_dadd_m(d, n)); keep(dt_dadd_y(d, n));
		}
		keep(dt_dcmp(d, e)); keep(dt_d_in_range_p(d, e, words[i / 2])); keep(dt_neg_dur(d)); keep(dt_dur_neg_p(d));
		uint32_t p = dt_date_payload(d);
		keep(__ymd_fixup(p)); keep(__ymcw_fixup(p)); keep(__bizda_fixup(p)); keep(__ywd_fixup(p)); keep(__yd_fixup(p));
		keep(__daisy_to_ymd(p)); keep(__ymcw_get_yday(p)); keep(__ymd_get_count(p)); keep(__ymcw_cmp(p, (uint32_t)e));
		keep(__yd_get_wcnt(p, (dt_dow_t)(e % 8))); keep(__yd_get_wcnt_iso(p)); keep(__yd_get_wcnt_abs(p));
		keep(__ymcw_get_mday(p)); keep(__bizda_get_mday(p, (unsigned)e)); keep(__bizda_get_yday(p, (unsigned)e));
		keep(__ywd_get_year(p)); keep(__make_ywd_c(p >> 20, p & 0x7F, (p >> 8) & 7, (p >> 12) & 3));
		keep(__ymd_add_d(p, (int)e)); keep(__bizda_add_d(p, (int)e)); keep(__ymcw_add_w(p, (int)e)); keep(__ywd_add_w(p, (int)e));
		keep(__get_mdays(p >> 16, p & 0xF)); keep(__get_bdays(p >> 16, p & 0xF)); keep(__get_isowk(p));
		keep(dt_conv_to_ymd(d)); keep(dt_conv_to_ymcw(d)); keep(dt_conv_to_ywd(d)); keep(dt_conv_to_yd(d));
	}
	// the other calls have nothing to promise for any word: they run every
	// path for the sanitizers, and the sum keeps them from being dropped
	volatile uint64_t kept = sink;
	(void)kept;
}

}  // namespace
