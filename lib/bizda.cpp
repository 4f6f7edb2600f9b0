// bizda: business-day dates.
//
// A bizda date names the bd-th business day (Monday to Friday) of a month.
// Its param says from where: after the month's start (ab = 0), or before its
// end (ab = 1), where the business day of the month is the month's count
// minus bd.  Only the ultimo reference (ref = 0) is defined.
#include "bizda-internal.h"

#include <bit>

#include "calendar-kernel.h"

using namespace cal;

namespace {

// Day of month of business day bd counted from the start: with X the weekday
// of the 1st (Sunday 0) and b = bd + B[X], the day is
// A[X] + (b - 2) mod 5 + 7 ((b - 2) div 5) - B[X].
const uint8_t bizda_mday_a[7] = {3, 2, 2, 2, 2, 2, 4};
const uint8_t bizda_mday_b[7] = {1, 1, 2, 3, 4, 5, 1};

inline unsigned bizda_mday(unsigned y, unsigned m, int bd)
{
	if (bd < 1 || !month_ok(m)) {
		return 0U;
	}
	unsigned x = month_first_wday(y, m) % 7U;
	unsigned b = (unsigned)bd + bizda_mday_b[x] - 2U;
	unsigned d = bizda_mday_a[x] + b % 5U + 7U * (b / 5U) - bizda_mday_b[x];
	return d <= month_days(y, m) ? d : 0U;
}

// Business days above 20 of each month, two bits a month (January lowest),
// for years whose 1 January is a Monday ... Sunday, common years first.
constexpr uint32_t bday_word(unsigned j, bool leap)
{
	uint32_t w = 0U;
	unsigned fw = j;
	for (unsigned m = 1U; m <= 12U; m++) {
		unsigned md = mon_yday[m + 1U] - mon_yday[m] + (m == 2U && leap ? 1U : 0U);
		w |= (uint32_t)(bdays_of(fw, md) - 20U) << (2U * (m - 1U));
		fw = (fw - 1U + md) % 7U + 1U;
	}
	return w;
}

constexpr uint32_t bizda_get_yday_tbl[14] = {
	bday_word(1, false), bday_word(2, false), bday_word(3, false), bday_word(4, false),
	bday_word(5, false), bday_word(6, false), bday_word(7, false),
	bday_word(1, true), bday_word(2, true), bday_word(3, true), bday_word(4, true),
	bday_word(5, true), bday_word(6, true), bday_word(7, true),
};

// Business days of the months of year y before month m (1-12).
inline unsigned bdays_before(unsigned y, unsigned m)
{
	uint32_t w = bizda_get_yday_tbl[jan01_wday(y) - 1U + 7U * is_leap(y)];
	uint32_t s = w & ((UINT32_C(1) << (2U * (m - 1U))) - 1U);
	return 20U * (m - 1U) + (unsigned)std::popcount(s & 0x55555555U)
		+ 2U * (unsigned)std::popcount(s & 0xAAAAAAAAU);
}

// Business day of the month counted from its start under param; 0 or less
// when there is none (a reference other than ultimo, bd past the count).
inline int bizda_bd(dt_bizda_t x, unsigned param)
{
	if (dt_bizda_ref(param) != 0U) {
		return 0;
	}
	int bd = (int)dt_bizda_bd(x);
	return dt_bizda_ab(param) ? (int)month_bdays(dt_bizda_y(x), dt_bizda_m(x)) - bd : bd;
}

// Day number of business day bd (from the start, any integer: it runs on
// across month ends) of month m of year y.
inline int64_t bizda_dn(unsigned y, unsigned m, int64_t bd)
{
	int64_t first = days_from_civil((int)y, m, 1);
	int64_t w = floor_mod(first + mon_align, 7);
	return bday_from_monday(first, (w < 5 ? w : 5) + bd - 1);
}

}  // namespace

namespace kalvo {

unsigned bizda_get_wday(dt_bizda_t x, unsigned param)
{
	unsigned y = dt_bizda_y(x), m = dt_bizda_m(x);
	int bd = bizda_bd(x, param);
	if (bizda_mday(y, m, bd) == 0U) {
		return 0U;
	}
	unsigned fw = month_first_wday(y, m);
	return ((unsigned)bd + (fw >= 6U ? 6U : fw) - 2U) % 5U + 1U;
}

int bizda_get_wcnt_mon(dt_bizda_t x, unsigned param)
{
	int bd = bizda_bd(x, param);
	if (bd < 1) {
		return 0;
	}
	return bd > (int)month_bdays(dt_bizda_y(x), dt_bizda_m(x)) - 5 ? 5 : (bd - 1) / 5 + 1;
}

int bizda_get_bday(dt_bizda_t x, unsigned param)
{
	return bizda_bd(x, param);
}

int bizda_get_bday_q(dt_bizda_t x, unsigned param, unsigned q)
{
	if (dt_bizda_ref(param) != dt_bizda_ref(q)) {
		return 0;
	}
	int bd = (int)dt_bizda_bd(x);
	if (dt_bizda_ab(param) == dt_bizda_ab(q)) {
		return bd;
	}
	return (int)month_bdays(dt_bizda_y(x), dt_bizda_m(x)) - bd;
}

// The payload counted from the month's start (dt_dconv clears the param).
uint32_t bizda_from_start(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	int bd = bizda_bd(p, dt_date_param(d));
	return bd >= 1 ? dt_make_bizda(dt_bizda_y(p), dt_bizda_m(p), (unsigned)bd) : 0U;
}

// The bizda payload (counted from the start) of day dn: the business days
// of its month up to and including it.
dt_bizda_t bizda_of_dn(int64_t dn)
{
	if (!in_years(dn)) {
		return 0U;
	}
	civil c = civil_from_days(dn);
	int64_t bd = month_bdays_upto(dn, c.d);
	return dt_make_bizda((unsigned)c.y, c.m, (unsigned)bd);
}

// n calendar days from business day bd of a month; a weekend is left for
// the Friday before (n > 0) or the Monday after (n < 0).
static dt_bizda_t bizda_move_days(unsigned y, unsigned m, int64_t bd, int64_t n)
{
	int64_t dn = bizda_dn(y, m, bd) + n;
	unsigned w = weekday(dn);
	if (w >= 6U) {
		dn += n > 0 ? 5 - (int)w : 8 - (int)w;
	}
	return bizda_of_dn(dn);
}

// A from-start payload in the frame of param.
static dt_bizda_t bizda_in_frame(dt_bizda_t x, unsigned param)
{
	if (dt_bizda_ab(param) == DT_BIZDA_AFTER) {
		return x;
	}
	unsigned y = dt_bizda_y(x), m = dt_bizda_m(x);
	return dt_make_bizda(y, m, month_bdays(y, m) - dt_bizda_bd(x));
}

// Moves a bizda date by n calendar days (bdays false) or business days,
// keeping its param.
dt_date_t bizda_add(dt_date_t d, int64_t n, bool bdays)
{
	uint32_t p = dt_date_payload(d);
	unsigned param = dt_date_param(d), y = dt_bizda_y(p), m = dt_bizda_m(p);
	if (dt_bizda_ref(param) != 0U) {
		return dt_date_set_payload(d, 0U);
	}
	if (!month_ok(m)) {
		return d;
	}
	int64_t bd = dt_bizda_bd(p);
	if (dt_bizda_ab(param)) {
		bd = (int64_t)month_bdays(y, m) - bd;
	}
	dt_bizda_t r;
	if (bdays) {
		r = bizda_of_dn(add_bdays(bizda_dn(y, m, bd), n));
	} else {
		r = bizda_move_days(y, m, bd, n);
	}
	return dt_date_set_payload(d, r != 0U ? bizda_in_frame(r, param) : 0U);
}

}  // namespace kalvo

using namespace kalvo;

extern "C" {

unsigned __bizda_get_mday(dt_bizda_t x, unsigned param)
{
	return bizda_mday(dt_bizda_y(x), dt_bizda_m(x), bizda_bd(x, param));
}

unsigned __bizda_get_yday(dt_bizda_t x, unsigned param)
{
	int bd = bizda_bd(x, param);
	unsigned m = dt_bizda_m(x);
	if (bd < 1 || !month_ok(m)) {
		return 0U;
	}
	return (unsigned)bd + bdays_before(dt_bizda_y(x), m);
}

dt_bizda_t __bizda_add_d(dt_bizda_t x, int n)
{
	unsigned m = dt_bizda_m(x);
	if (!month_ok(m)) {
		return x;
	}
	return bizda_move_days(dt_bizda_y(x), m, dt_bizda_bd(x), n);
}

dt_bizda_t __bizda_fixup(dt_bizda_t x)
{
	unsigned bd = dt_bizda_bd(x), m = dt_bizda_m(x), y = dt_bizda_y(x);
	if (bd > 20U && month_ok(m)) {
		unsigned n = month_bdays(y, m);
		if (bd > n) {
			x = dt_make_bizda(y, m, n);
		}
	}
	return x;
}

}  // extern "C"
