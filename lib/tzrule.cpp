// tzrule: reads the POSIX TZ rule of a TZif footer and finds the range of
// local time it gives around an instant.

#include "tzrule-internal.h"

#include <kalvo/date-core.h>
#include <kalvo/tzraw.h>

#include "calendar-kernel.h"

namespace tzrule {

namespace {

constexpr int64_t unix_day0 = DT_DAISY_UNIX;
constexpr int64_t day_secs = DT_DAY_SECS;
// The calendar repeats every 400 years, weekdays included.
constexpr int64_t cycle_secs = 146097 * day_secs;
// A year's changes lie within 8 days of it: a day of the year (0-365) plus
// a time of -167 to 167 hours less an offset within a day.
constexpr int64_t spill = 8 * day_secs;
// Instants of these years are computed as they are; others are first moved
// by whole cycles into 2000-2399.  Lookups reach 401 years either side.
constexpr int year_lo = 1000, year_hi = 60000, year_base = 2000;
// Names longer than this are refused, as the tz reference code does.
constexpr size_t max_name = 255;

constexpr int64_t jan1(int y)
{
	return (cal::days_from_civil(y, 1, 1) - unix_day0) * day_secs;
}

constexpr int64_t t_lo = jan1(year_lo), t_hi = jan1(year_hi), t_base = jan1(year_base);

int year_of(int64_t t)
{
	return cal::civil_from_days(cal::floor_div(t, day_secs) + unix_day0).y;
}

// ------------------------------------------------------------- reading

struct cursor {
	const char *p;
	const char *e;

	bool at(char c) const { return p < e && *p == c; }
	bool take(char c)
	{
		if (!at(c)) {
			return false;
		}
		p++;
		return true;
	}
};

bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

bool is_alpha(char c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Digits as a number of at most MAX (leading zeros allowed); false for no
// digit or a larger number.
bool number(cursor &c, int32_t max, int32_t &v)
{
	if (c.p == c.e || !is_digit(*c.p)) {
		return false;
	}
	int32_t n = 0;
	for (; c.p < c.e && is_digit(*c.p); c.p++) {
		n = n * 10 + (*c.p - '0');
		if (n > max) {
			return false;
		}
	}
	v = n;
	return true;
}

// A name: letters, or <...> around letters, digits, "+" and "-".
bool name(cursor &c, const char *&s, size_t &len)
{
	if (c.take('<')) {
		s = c.p;
		while (c.p < c.e && (is_alpha(*c.p) || is_digit(*c.p) || *c.p == '+' || *c.p == '-')) {
			c.p++;
		}
		len = (size_t)(c.p - s);
		if (!c.take('>')) {
			return false;
		}
	} else {
		s = c.p;
		while (c.p < c.e && is_alpha(*c.p)) {
			c.p++;
		}
		len = (size_t)(c.p - s);
	}
	return len >= 3 && len <= max_name;
}

// [+-]hh[:mm[:ss]] in seconds, hh at most MAX_H.
bool clock(cursor &c, int32_t max_h, int32_t &secs)
{
	int32_t sign = 1;
	if (c.take('-')) {
		sign = -1;
	} else {
		c.take('+');
	}
	int32_t h, m = 0, s = 0;
	if (!number(c, max_h, h)) {
		return false;
	}
	if (c.take(':') && (!number(c, 59, m) || (c.take(':') && !number(c, 59, s)))) {
		return false;
	}
	secs = sign * (h * 3600 + m * 60 + s);
	return true;
}

bool within_a_day(int32_t off)
{
	return -day_secs < off && off < day_secs;
}

// A UT offset, written west of UTC, as seconds east.
bool offset(cursor &c, int32_t &east)
{
	int32_t west;
	if (!clock(c, 24, west) || !within_a_day(west)) {
		return false;
	}
	east = -west;
	return true;
}

bool day(cursor &c, change_day &d)
{
	int32_t v, w, wd;
	if (c.take('J')) {
		if (!number(c, 365, v) || v < 1) {
			return false;
		}
		d = change_day{day_julian, 0, 0, 0, (uint16_t)v, 0};
	} else if (c.take('M')) {
		if (!number(c, 12, v) || v < 1 || !c.take('.') || !number(c, 5, w) || w < 1 || !c.take('.')
		    || !number(c, 6, wd)) {
			return false;
		}
		d = change_day{day_month, (uint8_t)v, (uint8_t)w, (uint8_t)wd, 0, 0};
	} else {
		if (!number(c, 365, v)) {
			return false;
		}
		d = change_day{day_zero, 0, 0, 0, (uint16_t)v, 0};
	}
	d.secs = 2 * 3600;
	return !c.take('/') || clock(c, 167, d.secs);
}

// ------------------------------------------------------------- changes

// Day count of the day D names in year Y (1-65535).
int64_t day_of(const change_day &d, int y)
{
	switch (d.form) {
	case day_julian:
		return cal::days_from_yd(y, d.day + (d.day >= 60 && cal::is_leap((unsigned)y)));
	case day_zero:
		return cal::days_from_yd(y, d.day + 1);
	default: {
		const int64_t first = cal::days_from_civil(y, d.month, 1);
		const unsigned wd = cal::weekday_from_y0(first) % 7U; // 0 Sunday
		unsigned k = (d.wday + 7U - wd) % 7U + 7U * (d.week - 1U);
		if (k >= cal::month_days((unsigned)y, d.month)) {
			k -= 7U;
		}
		return first + k;
	}
	}
}

// The UTC instant of D in year Y, its local time running OFF east of UTC.
int64_t instant(const change_day &d, int y, int32_t off)
{
	return (day_of(d, y) - unix_day0) * day_secs + d.secs - off;
}

year_changes compute(const rule &r, int y)
{
	year_changes yc{y, 0, {false, false}, {0, 0}};
	const int64_t s = instant(r.start, y, r.std_off);
	const int64_t e = instant(r.end, y, r.dst_off);
	if (e < s) {
		// DST across the new year: standard time from the end to the start
		yc = year_changes{y, 2, {false, true}, {e, s}};
	} else if (s < e && e - s < (int64_t)cal::year_days((unsigned)y) * day_secs) {
		yc = year_changes{y, 2, {true, false}, {s, e}};
	}
	return yc;
}

year_changes changes_of(const rule &r, int y, memo *m)
{
	if (m == nullptr) {
		return compute(r, y);
	}
	year_changes &slot = m->slot[(unsigned)y & 3U];
	if (slot.year != y) {
		slot = compute(r, y);
	}
	return slot;
}

} // namespace

bool parse(const char *s, size_t n, rule &r, names &nm)
{
	if (n == 0) {
		r = rule{0, 0, no_rule, {}, {}};
		nm = names{nullptr, 0, nullptr, 0};
		return true;
	}
	cursor c{s, s + n};
	rule out{};
	names nn{};
	if (!name(c, nn.std, nn.std_len) || !offset(c, out.std_off)) {
		return false;
	}
	if (c.p == c.e) {
		out.dst_off = out.std_off;
		out.what = fixed;
		r = out;
		nm = nn;
		return true;
	}
	if (!name(c, nn.dst, nn.dst_len)) {
		return false;
	}
	if (c.at(',')) {
		out.dst_off = out.std_off + 3600;
		if (!within_a_day(out.dst_off)) {
			return false;
		}
	} else if (!offset(c, out.dst_off)) {
		return false;
	}
	if (!c.take(',') || !day(c, out.start) || !c.take(',') || !day(c, out.end) || c.p != c.e) {
		return false;
	}
	// Whether a year has changes depends only on its length and the
	// weekday of its 1 January: 28 years show every kind.
	out.what = dst_always;
	for (int y = year_base; y < year_base + 28; y++) {
		if (compute(out, y).n != 0) {
			out.what = changes;
			break;
		}
	}
	r = out;
	nm = nn;
	return true;
}

void clear(memo &m)
{
	for (year_changes &yc : m.slot) {
		yc = year_changes{INT32_MIN, 0, {false, false}, {0, 0}};
	}
}

span find(const rule &r, int64_t t, memo *m)
{
	if (r.what != changes) {
		const bool dst = r.what == dst_always;
		return span{ZIF_OPEN_LOW, ZIF_OPEN_HIGH, dst ? r.dst_off : r.std_off, dst};
	}
	t = t < ZIF_OPEN_LOW ? ZIF_OPEN_LOW : t >= ZIF_OPEN_HIGH ? ZIF_OPEN_HIGH - 1 : t;
	int64_t shift = 0;
	if (t < t_lo || t >= t_hi) {
		shift = cal::floor_div(t - t_base, cycle_secs) * cycle_secs;
		t -= shift;
	}
	const int y0 = year_of(t);
	const int64_t j0 = jan1(y0), j1 = jan1(y0 + 1);

	// The last change at or before t: later years first, and a later
	// year's change wins a tie.  Years before y end by jan1(y) + spill.
	bool found = false, dst = false;
	int64_t prev = 0;
	for (int y = t >= j1 - spill ? y0 + 1 : y0; y >= y0 - 401; y--) {
		const year_changes yc = changes_of(r, y, m);
		for (unsigned i = yc.n; i-- > 0;) {
			if (yc.at[i] <= t) {
				if (!found || yc.at[i] > prev) {
					found = true;
					prev = yc.at[i];
					dst = yc.dst[i];
				}
				break;
			}
		}
		if (found && prev >= jan1(y) + spill) {
			break;
		}
	}
	// The first change after t.  Years after y start at jan1(y + 1) - spill.
	bool found_next = false;
	int64_t next = 0;
	for (int y = t < j0 + spill ? y0 - 1 : y0; y <= y0 + 401; y++) {
		const year_changes yc = changes_of(r, y, m);
		for (unsigned i = 0; i < yc.n; i++) {
			if (yc.at[i] > t) {
				if (!found_next || yc.at[i] < next) {
					found_next = true;
					next = yc.at[i];
				}
				break;
			}
		}
		if (found_next && next <= jan1(y + 1) - spill) {
			break;
		}
	}
	span sp{found ? prev + shift : ZIF_OPEN_LOW, found_next ? next + shift : ZIF_OPEN_HIGH,
		dst ? r.dst_off : r.std_off, dst};
	sp.prev = sp.prev < ZIF_OPEN_LOW ? ZIF_OPEN_LOW : sp.prev;
	sp.next = sp.next > ZIF_OPEN_HIGH ? ZIF_OPEN_HIGH : sp.next;
	return sp;
}

} // namespace tzrule
