// dt-core: datetimes, "now", the base date, epoch seconds, and datetime
// arithmetic, differences and order.
#include <kalvo/dt-core.h>
#include "date-core-internal.h"
#include "dt-core-internal.h"
#include "calendar-kernel.h"

#include <sys/time.h>

#include <atomic>
#include <mutex>

#include <kalvo/leap-seconds.h>
#include <kalvo/leaps.h>

namespace {

constexpr int64_t day_secs = DT_DAY_SECS;
// Unix seconds of day count 0 (1601-01-01 is day count 1).
constexpr int64_t daisy_unix = (int64_t)DT_DAISY_UNIX * day_secs;
constexpr int64_t nanos_per_sec = 1000000000;

// Calendar kinds whose leap index is found in a column of their own.
inline bool date_kind(dt_dttyp_t k)
{
	return k >= DT_YMD && k <= DT_MDN;
}

inline int64_t secs_of_day(dt_time_t t)
{
	return (int64_t)dt_t_hour(t) * 3600 + (int64_t)dt_t_min(t) * 60 + (int64_t)dt_t_sec(t);
}

inline int32_t clamp32(int64_t x)
{
	return x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : (int32_t)x;
}

// Wrapping addition for the 48-bit second counts (no signed overflow).
inline int64_t wrap_add(int64_t a, int64_t b)
{
	return dt_s48((uint64_t)a + (uint64_t)b);
}

constexpr dt_dt_t zero_dt = {0U, 0U};

inline bool is_zero(dt_dt_t dt)
{
	return dt.d == 0U && dt.t == 0U;
}

// dt whose date word is replaced by date d, keeping dt's datetime flags; all
// zero when d is no date (a step or conversion that left the calendar).
inline dt_dt_t with_date(dt_dt_t dt, dt_date_t d)
{
	if (dt_date_payload(d) == 0U || !date_kind(dt_date_typ(d))) {
		return zero_dt;
	}
	dt.d = (d & ~DT_DT_FLAGS) | (dt.d & DT_DT_FLAGS);
	return dt;
}

// The base datetime; kind 0 until set.  Readers in any thread may take it
// for every value they read, so it is read without a lock: a sequence
// count, odd while a writer (one at a time, under base_lock) changes the
// two words, tells a reader to read again.
std::atomic<uint32_t> base_seq{0U};
std::atomic<uint64_t> base_d{0U};
std::atomic<uint64_t> base_t{0U};
std::mutex base_lock;

dt_dt_t load_base()
{
	for (;;) {
		const uint32_t seq = base_seq.load(std::memory_order_acquire);
		dt_dt_t b;
		// acquire loads: the second look at the count comes after them
		b.d = base_d.load(std::memory_order_acquire);
		b.t = base_t.load(std::memory_order_acquire);
		if ((seq & 1U) == 0U && base_seq.load(std::memory_order_relaxed) == seq) {
			return b;
		}
	}
}

// With base_lock held.
void store_base(dt_dt_t b)
{
	const uint32_t seq = base_seq.load(std::memory_order_relaxed);
	base_seq.store(seq + 1U, std::memory_order_relaxed);
	// release stores: a reader that sees either word sees the odd count
	base_d.store(b.d, std::memory_order_release);
	base_t.store(b.t, std::memory_order_release);
	base_seq.store(seq + 2U, std::memory_order_release);
}

// The first reading of the clock: written once, under now_lock, before
// now_ok is set.
struct now_s {
	int64_t sec;
	uint32_t nsec;
};
now_s now_val;
std::atomic<bool> now_ok{false};
std::mutex now_lock;

now_s read_now()
{
	if (now_ok.load(std::memory_order_acquire)) {
		return now_val;
	}
	const std::lock_guard<std::mutex> hold(now_lock);
	if (!now_ok.load(std::memory_order_relaxed)) {
		struct timeval tv;
		if (gettimeofday(&tv, nullptr) < 0) {
			// counts as the epoch, and the clock is read again next time
			return now_s{0, 0U};
		}
		now_val.sec = (int64_t)tv.tv_sec;
		now_val.nsec = (uint32_t)tv.tv_usec * 1000U;
		now_ok.store(true, std::memory_order_release);
	}
	return now_val;
}

// Day count and clock of Unix seconds s as a daisy datetime with time; the
// nanoseconds come from ns.  All zero beyond the day counts.
dt_dt_t daisy_of_unix(int64_t s, uint32_t ns)
{
	int64_t days = cal::floor_div(s, day_secs);
	int64_t sod = s - days * day_secs;
	int64_t dc = days + DT_DAISY_UNIX;
	if (dc < DT_DAISY_MIN || dc > DT_DAISY_MAX) {
		return zero_dt;
	}
	dt_dt_t r;
	r.d = dt_make_date(DT_DAISY, (uint32_t)dc) | DT_HAS_TIME_BIT;
	r.t = dt_t_make((unsigned)(sod / 3600), (unsigned)(sod % 3600 / 60),
			(unsigned)(sod % 60), ns);
	return r;
}

// Unix seconds of a dated datetime (midnight without time); false when its
// date denotes no day.
bool date_unix(dt_dt_t dt, int64_t *s)
{
	int64_t dc;
	if (!dt_date_daycount(dt.d, &dc)) {
		return false;
	}
	*s = dc * day_secs - daisy_unix + (dt_dt_has_time(dt) ? secs_of_day(dt.t) : 0);
	return true;
}

// Unix seconds of any datetime that has them: the epoch kinds, dated ones,
// and bare times on the base date.
bool unix_secs(dt_dt_t dt, int64_t *s)
{
	switch (dt_dt_typ(dt)) {
	case DT_SEXY:
		*s = dt_dt_sexy(dt);
		return true;
	case DT_SEXY_LEAPS: {
		int leap;
		*s = kalvo::unleap(dt_dt_sexy(dt), &leap);
		return true;
	}
	case DT_UNK:
		if (!dt_dt_has_time(dt)) {
			return false;
		}
		dt.d = dt_get_dbase() | DT_HAS_TIME_BIT;
		return date_unix(dt, s);
	default:
		return date_kind(dt_dt_typ(dt)) && date_unix(dt, s);
	}
}

// TAI - UTC in force at Unix second s.
inline int32_t corr_at_unix(int64_t s)
{
	return leaps_corr[leaps_before_si32(leaps_s, nleaps_s, clamp32(s))];
}

// dt's date moved by n days; the duration flags of bits 4-15 of fl go along.
dt_dt_t add_days(dt_dt_t dt, int64_t n, uint64_t fl)
{
	if (n == 0) {
		return dt;
	}
	// a count beyond every calendar leaves it all the same
	const int64_t lim = 2 * (int64_t)DT_DAISY_MAX;
	n = n < -lim ? -lim : n > lim ? lim : n;
	dt_ddur_t dur = dt_make_ddur(DT_DUR_DAYS, (int32_t)n) | (fl & DT_FLAG_BITS);
	return with_date(dt, dt_dadd(dt.d, dur));
}

// dt (with a time) moved by secs seconds on plain 86400-second days, the
// day carry going into the date; a bare time wraps.
dt_dt_t add_clock(dt_dt_t dt, int64_t secs, uint64_t fl)
{
	int64_t days = secs / day_secs;
	dt_time_t t = dt_tadd_s(dt.t, secs - days * day_secs, 0);
	days += dt_t_carry(t);
	dt.t = t & ~DT_TIME_CARRY_MASK;
	if (dt_dt_bare_time(dt)) {
		// a bare clock wraps; the days it passed stay in its carry field
		// (-8 to 7), where callers that count days find them
		int64_t carry = days < -8 ? -8 : days > 7 ? 7 : days;
		dt.t |= ((dt_time_t)carry << DT_TIME_CARRY_SHIFT) & DT_TIME_CARRY_MASK;
		return dt;
	}
	return add_days(dt, days, fl);
}

// Clock part of a duration's second word.
inline int64_t clock_part(dt_dtdur_t dur)
{
	return dt_dtdur_clk(dur);
}

// The signed count of a clock-unit duration: a difference of bare times
// keeps the magnitude and marks the sign with neg.
inline int64_t clock_count(dt_dtdur_t dur)
{
	int64_t c = dt_dtdur_count(dur);
	return dt_dtdur_neg(dur) ? -c : c;
}

// Seconds of a clock-unit duration (nanoseconds truncated toward zero).
inline int64_t clock_secs(dt_dtdur_t dur)
{
	int64_t c = clock_count(dur);
	switch (dt_dtdur_unit(dur)) {
	case DT_DUR_HOURS:
		return c * 3600;
	case DT_DUR_MINUTES:
		return c * 60;
	case DT_DUR_NANOS:
		return c / nanos_per_sec;
	default:
		return c;
	}
}

// Leap-counting seconds of a dated datetime with a time: its Unix seconds
// plus the correction of its leap index (23:59:60 reads as the next day's
// 00:00:00 under the correction before it).
bool real_secs(dt_dt_t dt, int64_t *r)
{
	int64_t s;
	if (!date_unix(dt, &s)) {
		return false;
	}
	*r = s + leaps_corr[leaps_before(dt)];
	return true;
}

// The provisional result prov of adding real seconds to start, moved by the
// leap seconds between them; an instant inside an inserted second shows as
// second 60.
dt_dt_t leap_step(dt_dt_t start, dt_dt_t prov)
{
	size_t i1 = leaps_before(start);
	size_t i2 = leaps_before(prov);
	int64_t r0, s0, s1;
	if (i1 == i2 || !real_secs(start, &r0) || !date_unix(start, &s0) ||
	    !date_unix(prov, &s1)) {
		return prov;
	}
	int leap;
	int64_t u = kalvo::unleap(r0 + (s1 - s0), &leap);
	dt_dt_t res = add_clock(prov, u - s1, 0U);
	if (leap && !is_zero(res)) {
		res.t = (res.t & ~((dt_time_t)0xFF << DT_TIME_SEC_SHIFT)) |
			((dt_time_t)60 << DT_TIME_SEC_SHIFT);
	}
	return res;
}

// Whether DT stands for no day: the zero value, or a date that converts to
// no day count (a month 13, a payload of 0). Bare times and epoch counts
// are days.
bool no_day_p(dt_dt_t dt)
{
	dt_dttyp_t k = dt_dt_typ(dt);
	if (k == DT_UNK) {
		return !dt_dt_has_time(dt);
	}
	return date_kind(k) && dt_conv_to_daisy(dt.d) == 0U;
}

// Order of the days of two dated datetimes of the same kind.
int date_cmp(dt_dt_t a, dt_dt_t b)
{
	dt_dttyp_t k = dt_dt_typ(a);
	uint32_t x = dt_date_payload(a.d), y = dt_date_payload(b.d);
	// day counts, and ymd dates up to the 28th, which no fix-up changes,
	// order as their packed dates
	if (k == DT_DAISY || (k == DT_YMD && dt_ymd_d(x) <= 28U && dt_ymd_d(y) <= 28U)) {
		return (x > y) - (x < y);
	}
	if (k <= DT_DAISY) {
		return dt_dcmp(a.d, b.d);
	}
	// the other day counts by the day they denote
	int64_t m = INT64_MIN, n = INT64_MIN;
	dt_date_daycount(a.d, &m);
	dt_date_daycount(b.d, &n);
	return (m > n) - (m < n);
}

}  // namespace

int64_t kalvo::unleap(int64_t s, int *leap)
{
	*leap = 0;
	// rows from the last real one down: from the second after its leap
	// second on, its correction is in force
	for (size_t k = nleaps - 2U; k >= 1U; k--) {
		int64_t after = (int64_t)leaps_s[k] + 1;
		if (s >= after + leaps_corr[k]) {
			return s - leaps_corr[k];
		}
		if (leaps_corr[k] > leaps_corr[k - 1U] && s == after + leaps_corr[k - 1U]) {
			*leap = 1;
			return after - 1;
		}
	}
	return s - leaps_corr[0];
}

extern "C" {

size_t leaps_before(dt_dt_t dt)
{
	const uint32_t *col;
	size_t n;
	switch (dt_dt_typ(dt)) {
	case DT_YMD:
		col = leaps_ymd;
		n = nleaps_ymd;
		break;
	case DT_YMCW:
		col = leaps_ymcw;
		n = nleaps_ymcw;
		break;
	case DT_DAISY:
		col = leaps_d;
		n = nleaps_d;
		break;
	case DT_SEXY:
		return leaps_before_si32(leaps_s, nleaps_s, clamp32(dt_dt_sexy(dt)));
	case DT_SEXY_LEAPS: {
		int leap;
		return leaps_before_si32(leaps_s, nleaps_s, clamp32(kalvo::unleap(dt_dt_sexy(dt), &leap)));
	}
	default:
		return 0U;
	}
	uint32_t key = dt_date_payload(dt.d);
	// packed ymcw days of one month do not order as the calendar does: find
	// the month, then place the day within it
	bool ymcw = dt_dt_typ(dt) == DT_YMCW;
	size_t i = leaps_before_ui32(col, n, ymcw ? key & ~UINT32_C(0x3F) : key);
	if (i + 1U >= n) {
		return i;
	}
	uint32_t next = col[i + 1U];
	int c = !ymcw ? (next > key) - (next < key)
		: (next >> 6) == (key >> 6) ? __ymcw_cmp(next, key) : 1;
	if (c < 0) {
		return i + 1U;
	}
	if (c == 0 && dt_dt_has_time(dt)) {
		uint32_t hms = dt_t_hour(dt.t) << 16 | dt_t_min(dt.t) << 8 | dt_t_sec(dt.t);
		i += hms > leaps_hms[i + 1U];
	}
	return i;
}

dt_dt_t dt_datetime(dt_dttyp_t kind)
{
	const now_s now = read_now();
	const dt_dt_t d = daisy_of_unix(now.sec, now.nsec);
	switch (kind) {
	case DT_UNK: {
		dt_dt_t r = {DT_HAS_TIME_BIT, d.t};
		return r;
	}
	case DT_BIZDA:
	case DT_BIZSI:
	case DT_YMDHMS: {
		// no date of these without further parameters
		dt_dt_t r = {(uint64_t)kind | DT_HAS_TIME_BIT, d.t};
		return r;
	}
	case DT_SEXY:
		return dt_make_sexy(DT_SEXY, now.sec);
	case DT_SEXY_LEAPS:
		return dt_make_sexy(DT_SEXY_LEAPS, now.sec + corr_at_unix(now.sec));
	default:
		return date_kind(kind) ? dt_dtconv(kind, d) : zero_dt;
	}
}

dt_dt_t dt_dtconv(dt_dttyp_t kind, dt_dt_t dt)
{
	dt_dttyp_t from = dt_dt_typ(dt);
	if (date_kind(from)) {
		if (date_kind(kind)) {
			dt_date_t d = dt_dconv((dt_dtyp_t)kind, dt.d);
			return with_date(dt, d);
		}
		int64_t s;
		if ((kind != DT_SEXY && kind != DT_SEXY_LEAPS) || !date_unix(dt, &s)) {
			return zero_dt;
		}
		if (kind == DT_SEXY_LEAPS) {
			// by the leap index of the day, so that 23:59:60 is the count
			// after 23:59:59
			s += leaps_corr[leaps_before(dt_dtconv(DT_DAISY, dt))];
		}
		dt_dt_t r = dt_make_sexy(kind, s);
		r.d |= dt.d & (DT_DT_FLAGS & ~DT_HAS_TIME_BIT);
		r.t = dt.t;
		return r;
	}
	if (from == DT_SEXY || from == DT_SEXY_LEAPS) {
		if (kind == from) {
			return dt;
		}
		int leap = 0;
		int64_t s = from == DT_SEXY ? dt_dt_sexy(dt) : kalvo::unleap(dt_dt_sexy(dt), &leap);
		if (kind == DT_SEXY || kind == DT_SEXY_LEAPS) {
			int64_t x = kind == DT_SEXY ? s : s + leap + corr_at_unix(s);
			dt_dt_t r = dt_make_sexy(kind, x);
			r.d |= dt.d & (DT_DT_FLAGS & ~DT_HAS_TIME_BIT);
			r.t = dt.t;
			return r;
		}
		if (!date_kind(kind)) {
			return zero_dt;
		}
		// straight from the day count, so that every day of the years
		// 1-4095 converts, also those outside the daisy range
		int64_t days = cal::floor_div(s, day_secs);
		int64_t sod = s - days * day_secs;
		dt_date_t d = dt_date_of_daycount((dt_dtyp_t)kind, days + DT_DAISY_UNIX);
		if (dt_date_payload(d) == 0U) {
			return zero_dt;
		}
		dt_dt_t r;
		r.d = d | DT_HAS_TIME_BIT | (dt.d & (DT_DT_FLAGS & ~DT_HAS_TIME_BIT));
		r.t = dt_t_make((unsigned)(sod / 3600), (unsigned)(sod % 3600 / 60), (unsigned)(sod % 60),
				dt_t_ns(dt.t));
		if (leap) {
			r.t += (dt_time_t)1 << DT_TIME_SEC_SHIFT;
		}
		return r;
	}
	if (from == DT_YMDHMS) {
		// nothing produces the compact form; it is not converted
		return zero_dt;
	}
	return dt;
}

dt_dt_t dt_set_base(dt_dt_t dt)
{
	dt_dt_t b;
	if (dt_dt_bare_time(dt)) {
		// a time alone moves the clock of the base day
		b.d = dt_get_dbase() | DT_HAS_TIME_BIT;
		b.t = dt.t;
	} else {
		b = dt_dtconv(DT_YMD, dt);
	}
	if (dt_dt_typ(b) != DT_YMD) {
		return zero_dt;
	}
	const std::lock_guard<std::mutex> hold(base_lock);
	store_base(b);
	return b;
}

dt_dt_t dt_get_base(void)
{
	dt_dt_t b = load_base();
	if (dt_dt_typ(b) == DT_UNK) {
		// the first use sets it, once, for every thread
		const std::lock_guard<std::mutex> hold(base_lock);
		b = load_base();
		if (dt_dt_typ(b) == DT_UNK) {
			b = dt_datetime(DT_YMD);
			store_base(b);
		}
	}
	return b;
}

dt_date_t dt_get_dbase(void)
{
	return dt_get_base().d;
}

dt_time_t dt_get_tbase(void)
{
	return dt_get_base().t;
}

int64_t dt_to_unix_epoch(dt_dt_t dt)
{
	int64_t s;
	return unix_secs(dt, &s) ? s : 0;
}

int64_t dt_to_gps_epoch(dt_dt_t dt)
{
	int64_t s;
	if (dt_dt_typ(dt) == DT_UNK || !unix_secs(dt, &s)) {
		return 0;
	}
	return s - DT_GPS_UNIX_OFFSET;
}

dt_dt_t dt_milfup(dt_dt_t dt)
{
	if (date_kind(dt_dt_typ(dt)) && dt_dt_has_time(dt) && dt_t_hour(dt.t) == 24U) {
		return dt_dtadd(dt, dt_make_dtdur(DT_DUR_SECONDS, 0));
	}
	return dt;
}

dt_dt_t dt_fixup(dt_dt_t dt)
{
	if (date_kind(dt_dt_typ(dt))) {
		dt.d = (dt_dfixup(dt.d) & ~DT_DT_FLAGS) | (dt.d & DT_DT_FLAGS);
	}
	return dt;
}

dt_dt_t dt_dtadd(dt_dt_t dt, dt_dtdur_t dur)
{
	const dt_dttyp_t kind = dt_dt_typ(dt);
	const unsigned unit = dt_dtdur_unit(dur);
	const bool clock = unit >= DT_DUR_HOURS;

	if (kind == DT_SEXY || kind == DT_SEXY_LEAPS) {
		int64_t s;
		switch (unit) {
		case DT_DUR_NONE:
			s = dt_s48(dur.d >> 16) + clock_part(dur);
			break;
		case DT_DUR_DAYS:
		case DT_DUR_BDAYS:
			s = (int64_t)dt_ddur_amount(dur.d) * day_secs + clock_part(dur);
			break;
		case DT_DUR_HOURS:
		case DT_DUR_MINUTES:
		case DT_DUR_SECONDS:
		case DT_DUR_NANOS:
			s = clock_secs(dur);
			break;
		default: {
			// calendar steps go through the calendar and back
			dt_dt_t x = dt_dtadd(dt_dtconv(DT_YMD, dt), dur);
			return dt_dt_typ(x) == DT_YMD ? dt_dtconv(kind, x) : zero_dt;
		}
		}
		return dt_dt_set_sexy(dt, wrap_add(dt_dt_sexy(dt), s));
	}

	dt_dt_t res = dt;
	if (clock) {
		if (!dt_dt_has_time(dt)) {
			return dt;
		}
		int64_t secs;
		if (unit == DT_DUR_NANOS) {
			int64_t ns = (int64_t)dt_t_ns(dt.t) + clock_count(dur);
			secs = cal::floor_div(ns, nanos_per_sec);
			res.t = (res.t & ~((dt_time_t)0xFFFFFFFF << DT_TIME_NS_SHIFT)) |
				(dt_time_t)(uint32_t)(ns - secs * nanos_per_sec) << DT_TIME_NS_SHIFT;
		} else {
			secs = clock_secs(dur);
		}
		res = add_clock(res, secs, dur.d & DT_FLAG_BITS);
	} else {
		if (date_kind(kind)) {
			res = with_date(dt, dt_dadd(dt.d, dur.d));
		}
		// the clock part of a difference goes onto the clock
		int64_t c = clock_part(dur);
		if (c != 0 && dt_dt_has_time(res) && !is_zero(res)) {
			res = add_clock(res, c, 0U);
		}
	}
	if (dt_dtdur_real(dur) && date_kind(kind) && dt_dt_has_time(dt) && !is_zero(res)) {
		res = leap_step(dt, res);
	}
	return res;
}

dt_dtdur_t dt_neg_dtdur(dt_dtdur_t dur)
{
	const unsigned unit = dt_dtdur_unit(dur);
	if (unit >= DT_DUR_HOURS) {
		// the count is negated; neg keeps saying how the count reads
		dur.d = ((0U - (dur.d >> 16)) << 16) | (dur.d & 0xFFFFU);
	} else {
		// toggles neg, and negates the count of units 6-11
		dur.d = dt_neg_dur(dur.d);
		if (unit >= DT_DUR_DAYS) {
			dur = dt_dtdur_set_clk(dur, (int32_t)(0U - (uint32_t)dt_dtdur_clk(dur)));
		}
	}
	dur.t ^= DT_DTDUR_CLK_NEG_BIT;
	return dur;
}

int dt_dtdur_neg_p(dt_dtdur_t dur)
{
	const unsigned unit = dt_dtdur_unit(dur);
	if (unit >= DT_DUR_HOURS) {
		return clock_count(dur) < 0;
	}
	if (unit >= DT_DUR_DAYS) {
		int32_t n = dt_ddur_amount(dur.d);
		return n != 0 ? n < 0 : dt_dtdur_clk(dur) < 0;
	}
	return dt_dtdur_neg(dur);
}

int dt_dtcmp(dt_dt_t dt1, dt_dt_t dt2)
{
	const dt_dttyp_t k = dt_dt_typ(dt1);
	if (k != dt_dt_typ(dt2)) {
		return -2;
	}
	if (k == DT_SEXY || k == DT_SEXY_LEAPS) {
		// by the seconds, then by the nanoseconds their time words keep
		int64_t a = dt_dt_sexy(dt1), b = dt_dt_sexy(dt2);
		if (a != b) {
			return a < b ? -1 : 1;
		}
		uint32_t x = dt_t_ns(dt1.t), y = dt_t_ns(dt2.t);
		return (x > y) - (x < y);
	} else if (date_kind(k)) {
		int c = date_cmp(dt1, dt2);
		if (c != 0) {
			return c;
		}
	}
	return dt_tcmp(dt1.t, dt2.t);
}

int dt_dt_in_range_p(dt_dt_t dt, dt_dt_t lo, dt_dt_t hi)
{
	int c1 = dt_dtcmp(dt, lo);
	int c2 = dt_dtcmp(dt, hi);
	if (c1 == -2 || c2 == -2) {
		return -1;
	}
	return c1 >= 0 && c2 <= 0;
}

dt_dtdur_t dt_dtdiff(unsigned unit, dt_dt_t dt1, dt_dt_t dt2)
{
	dt_dtdur_t res = {0U, 0U};
	const bool plain = (date_kind(dt_dt_typ(dt1)) && !dt_dt_has_time(dt1)) ||
		(date_kind(dt_dt_typ(dt2)) && !dt_dt_has_time(dt2));
	const int64_t m = plain ? 0 : unit == DT_DUR_NANOS ? dt_tdiff_ns(dt1.t, dt2.t)
		: dt_tdiff_s(dt1.t, dt2.t);

	if (unit == DT_DUR_NONE || no_day_p(dt1) || no_day_p(dt2)) {
		return res;
	}
	if (dt_dt_bare_time(dt1) && dt_dt_bare_time(dt2)) {
		res = dt_make_dtdur(unit == DT_DUR_NANOS ? DT_DUR_NANOS : DT_DUR_SECONDS, m < 0 ? -m : m);
		res.d |= m < 0 ? DT_DTDUR_NEG_BIT : 0U;
		return res;
	}
	if (unit < DT_DUR_HOURS) {
		if (dt_dt_sexy_p(dt1) || dt_dt_sexy_p(dt2)) {
			// epoch counts are differenced on their days
			dt_dt_t a = dt_dt_sexy_p(dt1) ? dt_dtconv(DT_DAISY, dt1) : dt1;
			dt_dt_t b = dt_dt_sexy_p(dt2) ? dt_dtconv(DT_DAISY, dt2) : dt2;
			return dt_dtdiff(unit, a, b);
		}
		res.d = dt_ddiff((dt_dtyp_t)unit, dt1.d, dt2.d, (long)m);
		int64_t o = (res.d & DT_DTDUR_NEG_BIT) ? -m : m;
		if (res.d & DT_DTDUR_BORROW_BIT) {
			o = o >= 1 ? day_secs - o : m != 0 ? o + day_secs : 0;
		}
		res = dt_dtdur_set_clk(res, (int32_t)o);
		res.t |= o < 0 ? DT_DTDUR_CLK_NEG_BIT : 0U;
		return res;
	}

	int64_t secs;
	uint64_t fl = 0U;
	size_t i1, i2;
	if (dt_dt_typ(dt1) >= DT_YMDHMS || dt_dt_typ(dt2) >= DT_YMDHMS) {
		dt_dt_t a = dt_dtconv(DT_SEXY, dt1), b = dt_dtconv(DT_SEXY, dt2);
		secs = dt_dt_sexy(b) - dt_dt_sexy(a);
		i1 = leaps_before(a);
		i2 = leaps_before(b);
	} else {
		dt_ddur_t dd = dt_ddiff(DT_DAISY, dt1.d, dt2.d, 0);
		secs = (int64_t)dt_ddur_amount(dd) * day_secs + (unit == DT_DUR_NANOS ? m / nanos_per_sec : m);
		if (unit == DT_DUR_NANOS) {
			// whole seconds of the whole span, truncated toward zero
			int64_t r = m % nanos_per_sec;
			secs += (secs < 0 && r > 0) - (secs > 0 && r < 0);
		}
		fl = dd & DT_FLAG_BITS & ~(DT_DTDUR_REAL_BIT | DT_DTDUR_NEG_BIT);
		i1 = leaps_before(dt1);
		i2 = leaps_before(dt2);
	}
	if (unit > DT_DUR_NANOS) {
		// elapsed seconds: the leap seconds between the two count too
		secs += (int64_t)leaps_corr[i2] - leaps_corr[i1];
		fl |= DT_DTDUR_REAL_BIT;
	}
	res = dt_make_dtdur(DT_DUR_SECONDS, secs);
	res.d |= fl;
	return res;
}

}  // extern "C"
