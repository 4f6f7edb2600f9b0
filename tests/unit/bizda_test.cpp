// Business-day dates counted before the month's end, re-expressed from its
// start, against business days counted with std::chrono.
#include <kalvo/date-core.h>
#include "bizda-internal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

namespace chr = std::chrono;

// The days of the month that are Monday to Friday, in order.
std::vector<unsigned> weekdays_of(int y, unsigned m)
{
	std::vector<unsigned> r;
	const chr::year_month ym{chr::year{y}, chr::month{m}};
	const unsigned last = (unsigned)(ym / chr::last).day();
	for (unsigned d = 1; d <= last; d++) {
		const unsigned w = chr::weekday{chr::sys_days{ym / (int)d}}.iso_encoding();
		if (w <= 5U) {
			r.push_back(d);
		}
	}
	return r;
}

// "k business days before the end" is business day count - k of the month;
// k = count (and more, which the fix-up clamps to the count) names no day,
// so the conversion gives no date rather than a business day 0.
TEST(BizdaFromStart, BeforeEndCountsMatchChrono)
{
	const unsigned before = dt_make_bizda_param(DT_BIZDA_BEFORE, DT_BIZDA_ULTIMO);
	const struct { int y; unsigned m; } months[] = {
		{2012, 3}, {2012, 2}, {2015, 2}, {2016, 7}, {2024, 9}, {1601, 1}, {4095, 12},
	};
	for (const auto &ym : months) {
		const std::vector<unsigned> wd = weekdays_of(ym.y, ym.m);
		const unsigned count = (unsigned)wd.size();
		for (unsigned k = 0; k <= 23U; k++) {
			const dt_date_t d = dt_make_bizda_date(dt_make_bizda((unsigned)ym.y, ym.m, k), before);
			const dt_date_t s = dt_dconv(DT_BIZDA, d);
			if (k >= count) {
				EXPECT_EQ(dt_date_payload(s), 0U) << ym.y << "-" << ym.m << " " << k << "B";
				EXPECT_EQ(kalvo::bizda_from_start(d), 0U) << ym.y << "-" << ym.m << " " << k << "B";
				continue;
			}
			const unsigned bd = count - k;
			EXPECT_EQ(dt_date_payload(s), dt_make_bizda((unsigned)ym.y, ym.m, bd))
				<< ym.y << "-" << ym.m << " " << k << "B";
			EXPECT_EQ((unsigned)dt_get_mday(s), wd[bd - 1U]) << ym.y << "-" << ym.m << " " << k << "B";
			EXPECT_EQ((unsigned)dt_get_mday(d), wd[bd - 1U]) << ym.y << "-" << ym.m << " " << k << "B";
		}
	}
}

}  // namespace
