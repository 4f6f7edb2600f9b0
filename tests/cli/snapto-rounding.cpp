// snapto's rounding engine: the prepared rules (snapto_round_plan, with its
// direct paths for a clock unit's multiple, the co-class day and a weekday
// name) against the general engine (snapto_round) on seeded random values
// and hostile ones: the ends of the calendar, of years and months and leap
// days, days past their month's end, months and years outside the
// calendar, flag and zone bits, bare times, dates without time, other
// encodings and epoch seconds. Both words of every result must be the same.
//
//   snapto-rounding [COUNT]

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <kalvo/dt-core.h>
#include "../../src/snapto/round.h"

const char *prog = "snapto-rounding";

namespace {

std::mt19937_64 rng(20261213);

unsigned pick(unsigned lo, unsigned hi)
{
	return std::uniform_int_distribution<unsigned>(lo, hi)(rng);
}

// Years and days where a move of a day or a week crosses something.
constexpr unsigned edge_years[] = {1, 2, 1600, 1700, 1899, 1900, 2000, 2004, 2023, 2100, 4094, 4095};

dt_time_t random_time()
{
	switch (pick(0, 5)) {
	case 0:
		return dt_t_pack(0, 0, 0, 0) | 1U;
	case 1:
		return dt_t_pack(23, 59, 59, pick(0, 1) * 999999999U) | 1U;
	case 2:
		// on a multiple of many steps
		return dt_t_pack(pick(0, 23), pick(0, 4) * 15, 0, pick(0, 1) * 500000000U) | 1U;
	default:
		return dt_t_pack(pick(0, 23), pick(0, 59), pick(0, 60), pick(0, 3) == 0 ? pick(1, 999999999) : 0U) |
		       1U;
	}
}

dt_dt_t random_value()
{
	dt_dt_t v{};
	unsigned y = pick(0, 3) == 0 ? edge_years[pick(0, std::size(edge_years) - 1)] : pick(1, 4095);
	unsigned m = pick(1, 12);
	unsigned d = pick(0, 2) == 0 ? pick(27, 31) : pick(1, 31);
	if (pick(0, 2) == 0) {
		m = pick(0, 1) ? 1 : 12;
		d = m == 1 ? pick(1, 3) : pick(29, 31);
	}
	switch (pick(0, 19)) {
	case 0:
		// hostile fields: year 0, month 0 or 13-15, day 0 or past 31
		y = pick(0, 1) ? 0 : y;
		m = pick(0, 15);
		d = pick(0, 63);
		break;
	case 1:
		v.d = dt_make_date(static_cast<dt_dtyp_t>(pick(2, 10)), static_cast<uint32_t>(rng()));
		break;
	case 2:
		// epoch seconds
		v.d = DT_SEXY;
		v.t = rng() & 0xFFFFFFFFFFFFU;
		return v;
	case 3:
		// a bare time
		v.d = DT_HAS_TIME_BIT;
		v.t = random_time();
		return v;
	default:
		break;
	}
	if (v.d == 0U) {
		v.d = dt_make_date(DT_YMD, dt_make_ymd(y, m, d));
	}
	if (pick(0, 3) != 0) {
		v.d |= DT_HAS_TIME_BIT;
		v.t = random_time();
	}
	// flags, zone offsets and the param bits
	if (pick(0, 4) == 0) {
		v.d |= static_cast<uint64_t>(pick(0, 0xFFF)) << 4 & 0xFFE0U;
	}
	if (pick(0, 9) == 0) {
		v.d |= static_cast<uint64_t>(pick(1, 0xFFFF)) << 16;
	}
	return v;
}

struct rule {
	std::string name;
	dt_dtdur_t dur;
};

dt_dtdur_t coclass(dt_durtyp_t unit, int64_t n, bool neg = false)
{
	dt_dtdur_t d = dt_make_dtdur(unit, n);
	d.d |= DT_DTDUR_SLASH_BIT | (neg ? DT_DTDUR_NEG_BIT : 0U);
	return d;
}

std::vector<rule> rules()
{
	std::vector<rule> r = {
		{"/1h", coclass(DT_DUR_HOURS, 1)},
		{"/2h", coclass(DT_DUR_HOURS, 2)},
		{"/-3h", coclass(DT_DUR_HOURS, -3)},
		{"/-0h", coclass(DT_DUR_HOURS, 0, true)},
		{"/5h", coclass(DT_DUR_HOURS, 5)},
		{"/24h", coclass(DT_DUR_HOURS, 24)},
		{"/-1h (sign bit)", coclass(DT_DUR_HOURS, 1, true)},
		{"/1m", coclass(DT_DUR_MINUTES, 1)},
		{"/-15m", coclass(DT_DUR_MINUTES, -15)},
		{"/7m", coclass(DT_DUR_MINUTES, 7)},
		{"/1s", coclass(DT_DUR_SECONDS, 1)},
		{"/-20s", coclass(DT_DUR_SECONDS, -20)},
		{"/1d", coclass(DT_DUR_DAYS, 1)},
		{"/-1d", coclass(DT_DUR_DAYS, -1)},
		{"/-1d (sign bit)", coclass(DT_DUR_DAYS, 1, true)},
		{"/1mo", coclass(DT_DUR_MONTHS, 1)},
		{"/1b", coclass(DT_DUR_BDAYS, 1)},
		{"10h", dt_make_dtdur(DT_DUR_HOURS, 10)},
		{"15d", dt_make_dtdur(DT_DUR_DAYS, 15)},
		{"Mar", snapto_name_dur(SNAPTO_MONTH_NAME, 3, false, false)},
		{"/Mon", snapto_name_dur(SNAPTO_WDAY_NAME, 1, false, true)},
	};
	static const char *const days[] = {"", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
	for (unsigned w = 0; w <= 7; w++) {
		for (bool down : {false, true}) {
			r.push_back({std::string(down ? "-" : "") + (w == 0 ? "weekday 0" : days[w]),
				     snapto_name_dur(SNAPTO_WDAY_NAME, w, down, false)});
		}
	}
	return r;
}

std::string show(dt_dt_t v)
{
	char buf[64];
	std::snprintf(buf, sizeof(buf), "{%#llx, %#llx}", static_cast<unsigned long long>(v.d),
		      static_cast<unsigned long long>(v.t));
	return buf;
}

} // namespace

int main(int argc, char **argv)
{
	const long count = argc > 1 ? std::atol(argv[1]) : 20000;
	// the engine's warnings (epoch seconds have no named elements) are not
	// what is compared
	if (std::freopen("/dev/null", "w", stderr) == nullptr) {
		return 2;
	}
	const std::vector<rule> all = rules();
	int fails = 0;
	long fast = 0;
	// the calendar's ends, whole, then random values
	std::vector<dt_dt_t> values;
	for (unsigned y : {1U, 4095U}) {
		for (unsigned m : {1U, 12U}) {
			for (unsigned d : {1U, 2U, 30U, 31U}) {
				for (dt_time_t t : {dt_t_pack(0, 0, 0, 0) | 1U, dt_t_pack(12, 0, 0, 0) | 1U,
						    dt_t_pack(23, 59, 59, 0) | 1U}) {
					values.push_back({dt_make_date(DT_YMD, dt_make_ymd(y, m, d)) | DT_HAS_TIME_BIT, t});
				}
				values.push_back({dt_make_date(DT_YMD, dt_make_ymd(y, m, d)), 0U});
			}
		}
	}
	for (long i = 0; i < count; i++) {
		values.push_back(random_value());
	}
	for (const dt_dt_t v : values) {
		for (const rule &r : all) {
			for (bool next : {false, true}) {
				const snapto_plan plan = snapto_prepare(&r.dur, 1, next, false);
				fast += plan.fast != snapto_fast::none;
				const dt_dt_t want = snapto_round(v, &r.dur, 1, next, false);
				const dt_dt_t got = snapto_round_plan(v, plan);
				if (got.d != want.d || got.t != want.t) {
					if (++fails <= 20) {
						std::printf("FAIL %s%s of %s: %s, the general engine %s\n", r.name.c_str(),
							    next ? " (next)" : "", show(v).c_str(), show(got).c_str(),
							    show(want).c_str());
					}
				}
			}
		}
	}
	if (fast == 0) {
		std::printf("FAIL no rule took a direct path\n");
		return 1;
	}
	std::printf("%zu values, %d differences\n", values.size(), fails);
	return fails == 0 ? 0 : 1;
}
