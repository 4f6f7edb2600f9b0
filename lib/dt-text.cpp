// dt-text: reading and printing datetimes.
#include "dt-text-internal.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "calendar-kernel.h"
#include "date-core-internal.h"
#include "strops-internal.h"
#include "token-internal.h"
#include "fmt-program-internal.h"

const char ymdhms_dflt[] = "%FT%T";
const char ymcwhms_dflt[] = "%Y-%m-%c-%wT%T";
const char bizdahms_dflt[] = "%Y-%m-%dbT%T";
const char ywdhms_dflt[] = "%rY-W%V-%uT%T";
const char ydhms_dflt[] = "%Y-%DT%T";
const char daisyhms_dflt[] = "%dT%T";
const char bizsihms_dflt[] = "%dbT%T";
const char sexy_dflt[] = "%s";

namespace {

const char *const dt_dflt[] = {
	nullptr, ymdhms_dflt, ymcwhms_dflt, bizdahms_dflt, ywdhms_dflt, ydhms_dflt,
	daisyhms_dflt, bizsihms_dflt,
};

// The end of a day number: a blank, a control character or the end.
inline bool number_end_p(char c)
{
	return (unsigned char)c <= ' ';
}

// One or two digits at *P (as a field of at most two positions); -1 when
// there is none.
inline int32_t read_2(const char **p)
{
	const char *s = *p;

	if (!digit_p(s[0])) {
		return -1;
	}
	if (!digit_p(s[1])) {
		*p = s + 1;
		return s[0] - '0';
	}
	*p = s + 2;
	return (s[0] - '0') * 10 + (s[1] - '0');
}

// "HH:MM", optionally ":SS" and a fraction of up to nine digits (checked,
// not kept); 24:00:00 only with a zero fraction.
int read_std_time(const char *p, const char **ep, dt_time_t *t)
{
	int32_t h, m, s = 0;
	bool frac = false;

	if ((h = read_2(&p)) < 0 || h > 24 || *p++ != ':' || (m = read_2(&p)) < 0 || m > 59) {
		return -1;
	}
	if (*p == ':' && digit_p(p[1])) {
		const char *q = p + 1;
		const int32_t v = read_2(&q);
		if (v <= 60) {
			s = v;
			p = q;
			if (*p == '.' && digit_p(p[1])) {
				const char *f = ++p;
				for (; p - f < 9 && digit_p(*p); p++) {
					frac |= *p != '0';
				}
			}
		}
	}
	if (h == 24 && (m != 0 || s != 0 || frac)) {
		return -1;
	}
	*t = dt_t_make((unsigned)h, (unsigned)m, (unsigned)s, 0U);
	*ep = p;
	return 0;
}

// DT moved to UTC by a zone offset OFF read with it; CONSUMED says a
// suffix was there.
dt_dt_t apply_zone(dt_dt_t dt, int32_t off, bool consumed)
{
	if (off != 0) {
		dt = dt_dtadd(dt, dt_make_dtdur(DT_DUR_SECONDS, -(int64_t)off));
	}
	if (off != 0 || consumed) {
		dt.d |= DT_ZONE_FIXED_BIT;
	}
	return dt;
}

inline bool sexy_ok(int64_t v)
{
	return v != INT64_MIN && v >= DT_SEXY_MIN && v <= DT_SEXY_MAX;
}

// The day fraction at P, a point and digits: digits only, so that no
// exponent, infinity or sign takes it out of [0, 1].  Digits past the
// first 40 cannot change a double and are skipped.
double day_fraction(const char *p, char **ep)
{
	char buf[42];
	size_t n = 0;
	const char *q = p;
	for (buf[n++] = *q++; digit_p(*q); q++) {
		if (n < sizeof buf - 1) {
			buf[n++] = *q;
		}
	}
	buf[n] = '\0';
	*ep = const_cast<char *>(q);
	return strtod(buf, nullptr);
}

// A day number in the text: "julian" as a real number, "lilian" and
// "matlab" as an integer with an optional day fraction.
dt_dt_t strp_daynum(const char *str, int enc, const char **ep)
{
	dt_dt_t res{};
	char *e;

	if (enc == DT_JDN) {
		const double v = strtod(str, &e);
		const float f = (float)v;
		uint32_t x;
		if (e == str || !number_end_p(*e) || !isfinite(v) || v <= 0 || v >= 4294967296.0) {
			return res;
		}
		memcpy(&x, &f, sizeof x);
		res.d = dt_make_date(DT_JDN, x);
	} else {
		const char *p;
		const int32_t n = strtoi32(str, &p);
		if (n <= 0) {
			return res;
		}
		res.d = dt_make_date((dt_dtyp_t)enc, (uint32_t)n);
		e = const_cast<char *>(p);
		if (*p == '.' && digit_p(p[1])) {
			double f = day_fraction(p, &e) * 24;
			const double h = floor(f);
			f = (f - h) * 60;
			const double m = floor(f);
			f = (f - m) * 60;
			const double s = floor(f);
			const double ns = floor((f - s) * 1e9);
			res = dt_make_dt(res.d, dt_t_make((unsigned)h, (unsigned)m, (unsigned)s,
							  (uint32_t)ns));
		}
		if (!number_end_p(*e)) {
			return dt_dt_t{};
		}
	}
	int64_t dn;
	if (!dt_date_daycount(res.d & ~(uint64_t)DT_FLAG_BITS, &dn)) {
		return dt_dt_t{};
	}
	*ep = e;
	return res;
}

int strpdt_field(void *card, const char *sp, dt_spec_t s, const char **ep)
{
	return __strpdt_card(static_cast<strpdt_card_t *>(card), sp, s, ep);
}

// Complete a card without a year from the base datetime.
void complete_from_base(strpdt_card_t *card)
{
	strpd_card_t *dc = &card->d;
	strpt_card_t *tc = &card->t;
	const bool date_given = dc->m || dc->d || dc->c || dc->w || dc->b ||
		(dc->flags & (STRPD_YD | STRPD_WK_GIVEN | STRPD_BIZDA));
	const bool clock_given = (tc->flags & (STRPT_HOUR | STRPT_MIN | STRPT_SEC | STRPT_NS)) != 0;
	bool day_from_base = false;

	if (date_given) {
		const uint32_t x = dt_date_payload(dt_get_dbase());
		dc->y = (int32_t)dt_ymd_y(x);
		if (dc->m == 0) {
			dc->m = (int32_t)dt_ymd_m(x);
			if (dc->d == 0 && dc->b == 0 && !(dc->flags & STRPD_YD)) {
				dc->d = (int32_t)dt_ymd_d(x);
				day_from_base = true;
			}
		}
	}
	if ((date_given || !clock_given) && !day_from_base) {
		return;
	}
	const dt_time_t bt = dt_get_tbase();
	if (!(tc->flags & STRPT_HOUR)) {
		tc->h = (int32_t)dt_t_hour(bt);
		tc->flags |= STRPT_HOUR;
		if (!(tc->flags & STRPT_MIN)) {
			tc->m = (int32_t)dt_t_min(bt);
			tc->flags |= STRPT_MIN;
			if (!(tc->flags & STRPT_SEC)) {
				tc->s = (int32_t)dt_t_sec(bt);
				tc->ns = (int32_t)dt_t_ns(bt);
				tc->flags |= STRPT_SEC | STRPT_NS;
			}
		}
	}
}

dt_dt_t strpdt_build(strpdt_card_t *card)
{
	dt_dt_t res{};

	if (card->sexy != 0) {
		return dt_make_sexy(DT_SEXY, card->sexy);
	}
	if (card->d.y == 0) {
		complete_from_base(card);
	}
	const dt_date_t d = __guess_dtyp(&card->d);
	const dt_time_t t = __guess_ttyp(&card->t);
	if (d != 0U) {
		res = dt_make_dt(d, t);
	} else if (t != 0U) {
		res.d = DT_HAS_TIME_BIT;
		res.t = t;
		return res;
	} else {
		return res;
	}
	if (t != 0U) {
		res = apply_zone(res, card->zone_off, card->zone_given);
	} else if (card->zone_given && card->zone_off == 0) {
		res.d |= DT_ZONE_FIXED_BIT;
	}
	return res;
}

struct strfdt_ctx {
	strpdt_card_t *card;
	dt_date_t d;
	dt_time_t t;
};

size_t strfdt_field(char *buf, size_t bsz, dt_spec_t s, void *ctx)
{
	strfdt_ctx *x = static_cast<strfdt_ctx *>(ctx);
	return __strfdt_card(buf, bsz, s, x->card, x->d, x->t);
}

// The format prints the hour of the 24-hour clock ("%H" or "%T").
bool prints_hour24(const char *fmt)
{
	for (const char *fp = fmt; *fp;) {
		const dt_spec_t s = __tok_spec(fp, &fp);
		const unsigned k = dt_spec_kind(s);
		if (k == DT_SPEC_HMS || (k == DT_SPEC_HOUR && !dt_spec_h12(s))) {
			return true;
		}
	}
	return false;
}

// The default format of a datetime; null for kinds without one.
const char *default_fmt(dt_dt_t dt)
{
	static const char *const date_only[] = {
		nullptr, ymd_dflt, ymcw_dflt, bizda_dflt, ywd_dflt, yd_dflt, ymd_dflt,
	};
	static const char *const with_time[] = {
		nullptr, ymdhms_dflt, ymcwhms_dflt, bizdahms_dflt, ywdhms_dflt, ydhms_dflt,
		ymdhms_dflt,
	};
	const dt_dttyp_t typ = dt_dt_typ(dt);

	if (dt_dt_bare_time(dt)) {
		return hms_dflt;
	}
	if (typ >= DT_YMD && typ <= DT_DAISY) {
		return dt_dt_has_time(dt) ? with_time[typ] : date_only[typ];
	}
	if (typ == DT_YMDHMS || typ == DT_SEXY || typ == DT_SEXY_LEAPS) {
		return ymdhms_dflt;
	}
	return nullptr;
}

// DT converted to encoding ENC for printing by name.
dt_dt_t conv_dt(int enc, dt_dt_t dt)
{
	if (dt_dt_bare_time(dt)) {
		return dt;
	}
	if (!dt_dt_has_date(dt)) {
		dt = dt_dtconv(DT_YMD, dt);
		if (!dt_dt_has_date(dt)) {
			return dt_dt_t{};
		}
	}
	const dt_date_t d = kalvo::strfd_conv(enc, dt.d & ~(uint64_t)DT_FLAG_BITS);
	if (dt_date_payload(d) == 0U) {
		/* no such date in that encoding: nothing to print */
		return dt_dt_t{};
	}
	dt.d = d | (dt.d & (DT_HAS_TIME_BIT | DT_ZONE_FIXED_BIT | DT_ZDIFF_NEG_BIT | DT_ZDIFF_MASK));
	return dt;
}

// Two digits of V (0-99) at P, then SEP unless it is NUL.
inline void put_2digits(char *p, int32_t v, char sep)
{
	p[0] = (char)('0' + v / 10);
	p[1] = (char)('0' + v % 10);
	if (sep != '\0') {
		p[2] = sep;
	}
}

// Seconds and nanoseconds since the epoch as one count of nanoseconds.
size_t put_epoch_ns(char *buf, size_t bsz, int64_t s, uint32_t ns)
{
	char tmp[40];
	int n;

	if (s >= 0) {
		n = s > 0 ? snprintf(tmp, sizeof tmp, "%lld%09u", (long long)s, ns)
			  : snprintf(tmp, sizeof tmp, "%u", ns);
	} else if (ns == 0) {
		n = snprintf(tmp, sizeof tmp, "%lld000000000", (long long)s);
	} else if (s == -1) {
		n = snprintf(tmp, sizeof tmp, "-%u", 1000000000U - ns);
	} else {
		n = snprintf(tmp, sizeof tmp, "%lld%09u", (long long)(s + 1), 1000000000U - ns);
	}
	const size_t len = n > 0 && (size_t)n < sizeof tmp ? (size_t)n : 0U;
	const size_t cut = len < bsz ? len : bsz;
	memcpy(buf, tmp, cut);
	return cut;
}

// A ymd datetime DT with a year, a month 1-12 and, when it has one, a
// clock of a real day (hour 0-23, minute 0-59, second 0-60) printed with
// the fixed or named layout of FMT, or with FMT "%s", as the general steps
// print it; use_general for other values and formats (the layouts hold two
// digits a field).
size_t strfdt_ymd(char *buf, size_t bsz, const char *fmt, dt_dt_t dt)
{
	const fmtprog::program *p = fmtprog::program_of(fmt);
	const dt_ymd_t x = dt_date_payload(dt.d);
	const bool clock = dt_dt_has_time(dt);
	const uint32_t h = dt_t_hour(dt.t), mi = dt_t_min(dt.t), s = dt_t_sec(dt.t);

	if (p == nullptr || dt_ymd_y(x) == 0U || dt_ymd_m(x) - 1U >= 12U ||
		(clock && (h > 23U || mi > 59U || s > 60U))) {
		return textio::use_general;
	}
	if (p->n == 1 && p->ops[0].kind == fmtprog::OP_EPOCH) {
		/* the seconds of the (fixed-up) day and the clock; a day 0 has
		   none */
		const dt_ymd_t y = dt_ymd_d(x) > 28U ? __ymd_fixup(x) : x;
		if (bsz <= 20 || dt_ymd_d(y) == 0U) {
			return textio::use_general;
		}
		const int64_t days = cal::days_from_civil((int)dt_ymd_y(y), dt_ymd_m(y), (int)dt_ymd_d(y));
		const int64_t secs = (days - DT_DAISY_UNIX) * DT_DAY_SECS +
				     (clock ? (int64_t)(h * 3600U + mi * 60U + s) : 0);
		const size_t n = kalvo::strf_int(buf, bsz, secs);
		buf[n] = '\0';
		return n;
	}
	return textio::strf_layout(p, buf, bsz, x, clock, h, mi, s);
}

}  // namespace

int __trans_dtfmt(const char **fmt)
{
	return kalvo::trans_fmt(fmt, dt_dflt);
}

int32_t try_zone(const char *str, const char **ep)
{
	const char *p = str, *q;
	int32_t off;

	*ep = str;
	if (*p == 'Z') {
		*ep = p + 1;
		return 0;
	}
	if (*p != '+' && *p != '-') {
		return 0;
	}
	const int32_t h = strtoi_lim_inline(p + 1, &q, 0, 14);
	if (h < 0 || q - p < 3) {
		return 0;
	}
	off = h * 3600;
	p = q;
	q = p + (*p == ':');
	if (digit_p(*q)) {
		const char *r;
		const int32_t m = strtoi_lim_inline(q, &r, 0, 59);
		if (m < 0 || r - q != 2) {
			/* a broken minute field makes no suffix at all */
			return 0;
		}
		off += m * 60;
		p = r;
		q = p + (*p == ':');
		const int32_t s = digit_p(*q) ? strtoi_lim_inline(q, &r, 0, 59) : -1;
		if (s >= 0 && r - q == 2) {
			off += s;
			p = r;
		}
	} else if (*p == ':') {
		return 0;
	}
	*ep = p;
	return str[0] == '-' ? -off : off;
}

dt_dt_t __strpdt_std(const char *str, const char **ep)
{
	dt_dt_t res{};
	const char *p;
	dt_time_t t;

	*ep = str;
	if (*str == '@') {
		const int64_t v = strtoi64(str + 1, &p);
		if (!sexy_ok(v)) {
			return res;
		}
		*ep = p;
		return dt_make_sexy(DT_SEXY, v);
	}
	// the date reader takes the everyday "YYYY-MM-DD" without the general walk
	const dt_date_t d = dt_strpd(str, nullptr, &p);
	if (d == 0U) {
		if (read_std_time(str, &p, &t) == 0) {
			res.d = DT_HAS_TIME_BIT;
			res.t = t;
			*ep = p;
		}
		return res;
	}
	res.d = d;
	*ep = p;
	if ((*p == 'T' || *p == ' ' || *p == '\t') && read_std_time(p + 1, &p, &t) == 0) {
		const char *z;
		const int32_t off = try_zone(p, &z);
		res = apply_zone(dt_make_dt(d, t), off, z != p);
		*ep = z;
	}
	return res;
}

int __strpdt_card(strpdt_card_t *card, const char *sp, dt_spec_t s, const char **ep)
{
	const char *p = sp;
	int64_t v;

	switch (dt_spec_kind(s)) {
	case DT_SPEC_HOUR:
	case DT_SPEC_MIN:
	case DT_SPEC_SEC:
	case DT_SPEC_HMS:
	case DT_SPEC_NSEC:
	case DT_SPEC_AMPM:
		return __strpt_card(&card->t, sp, s, ep);
	case DT_SPEC_EPOCH:
		v = strtoi64(p + (*p == '@'), &p);
		if (!sexy_ok(v)) {
			*ep = sp;
			return -1;
		}
		card->sexy = v;
		*ep = p;
		return 0;
	case DT_SPEC_EPOCH_NS:
		v = strtoi64(p, &p);
		if (v == INT64_MIN) {
			*ep = sp;
			return -1;
		}
		card->sexy = v / 1000000000;
		card->t.ns = (int32_t)(v % 1000000000);
		*ep = p;
		return 0;
	case DT_SPEC_ZONE:
		card->zone_off = try_zone(sp, ep);
		card->zone_given = card->zone_off != 0 || *ep != sp;
		return 0;
	default:
		return __strpd_card(&card->d, sp, s, ep);
	}
}

int kalvo::strpdt_fmt(strpdt_card_t *card, const char **sp, const char *fmt, int program)
{
	const fmtprog::program *p = program ? fmtprog::program_of(fmt) : nullptr;
	fmtprog::fields f;

	if (p != nullptr && fmtprog::run_shape(p, sp, fmtprog::HAVE_DATE | fmtprog::HAVE_CLOCK, &f) == 0) {
		textio::take_date(&card->d, p->have, f);
		textio::take_clock(&card->t, p->have, f);
		return 0;
	}
	if (p != nullptr && fmtprog::run_read(p, sp, [card](const fmtprog::op *o, const char **q) {
		    return o->kind > fmtprog::OP_FIELD && (textio::strpd_fast(&card->d, o->kind, q) == 0 ||
							    textio::strpt_fast(&card->t, o->kind, q) == 0)
				   ? 0
				   : textio::strpd_token(card, q, o->spec, strpdt_field);
	    }) == 0) {
		return 0;
	}
	*card = strpdt_card_t{};
	return kalvo::strpd_walk(card, sp, &fmt, strpdt_field) == 0 && *fmt == '\0' ? 0 : -1;
}

dt_dt_t dt_strpdt(const char *str, const char *fmt, const char **ep)
{
	dt_dt_t res{};
	const char *sp = str;

	if (str == nullptr) {
		/* nothing to read */
	} else if (fmt == nullptr) {
		res = __strpdt_std(str, &sp);
	} else {
		/* a format that starts with a specifier is no name */
		const int enc = *fmt == '%' ? 0 : __trans_dtfmt(&fmt);
		if (enc >= DT_JDN) {
			res = strp_daynum(str, enc, &sp);
		} else {
			strpdt_card_t card{};
			if (kalvo::strpdt_fmt(&card, &sp, fmt, 1) == 0) {
				res = strpdt_build(&card);
			}
		}
	}
	if (ep != nullptr) {
		*ep = res.d != 0U || res.t != 0U ? sp : str;
	}
	return res;
}

size_t __strfdt_card(char *buf, size_t bsz, dt_spec_t s, strpdt_card_t *card, dt_date_t d,
		     dt_time_t t)
{
	(void)t;
	switch (dt_spec_kind(s)) {
	case DT_SPEC_HMS:
		if (bsz >= 8 && (uint32_t)(card->t.h | card->t.m | card->t.s) < 100U) {
			/* the common clock field, without the general number printer */
			put_2digits(buf, card->t.h, ':');
			put_2digits(buf + 3, card->t.m, ':');
			put_2digits(buf + 6, card->t.s, '\0');
			return 8;
		}
		return __strft_card(buf, bsz, s, &card->t);
	case DT_SPEC_HOUR:
	case DT_SPEC_MIN:
	case DT_SPEC_SEC:
	case DT_SPEC_NSEC:
	case DT_SPEC_AMPM:
		return __strft_card(buf, bsz, s, &card->t);
	case DT_SPEC_EPOCH:
		return kalvo::strf_int(buf, bsz, card->sexy);
	case DT_SPEC_EPOCH_NS:
		return put_epoch_ns(buf, bsz, card->sexy, (uint32_t)card->t.ns);
	case DT_SPEC_ZONE: {
		const uint32_t a = (uint32_t)(card->zone_off < 0 ? -card->zone_off : card->zone_off);
		const char z[6] = {
			card->zone_off < 0 ? '-' : '+',
			(char)('0' + a / 36000U % 10U), (char)('0' + a / 3600U % 10U), ':',
			(char)('0' + a / 600U % 6U), (char)('0' + a / 60U % 10U),
		};
		const size_t n = bsz < sizeof z ? bsz : sizeof z;
		memcpy(buf, z, n);
		return n;
	}
	default:
		/* date fields; a bare time has none */
		return d != 0U ? __strfd_card(buf, bsz, s, &card->d, d) : 0;
	}
}

size_t kalvo::strfdt_ymd_std(char *buf, size_t bsz, const char *fmt, dt_dt_t dt)
{
	static constexpr char pairs[] =
		"00010203040506070809101112131415161718192021222324252627282930313233343536373839"
		"40414243444546474849505152535455565758596061626364656667686970717273747576777879"
		"8081828384858687888990919293949596979899";

	const bool has_time = dt_dt_has_time(dt);
	bool clock = has_time;
	if (fmt != nullptr) {
		if (fmt[0] != '%' || fmt[1] != 'F') {
			return 0;
		}
		clock = fmt[2] != '\0';
		/* byte by byte, no library call: the printer stays a leaf */
		if (clock && (!has_time || fmt[2] != 'T' || fmt[3] != '%' || fmt[4] != 'T' || fmt[5] != '\0')) {
			return 0;
		}
	}
	const size_t len = clock ? 19 : 10;
	if (dt_dt_typ(dt) != DT_YMD || buf == nullptr || bsz <= len) {
		return 0;
	}
	const dt_ymd_t x = dt_date_payload(dt.d);
	const unsigned y = dt_ymd_y(x), m = dt_ymd_m(x), d = dt_ymd_d(x);
	/* a day past the month's end, or an hour 24, is the general printer's */
	if (y == 0 || m == 0 || m > 12 || d == 0 || (d > 28 && d > cal::month_days(y, m))) {
		return 0;
	}
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
	/* the text in three words put together from the pairs, each as soon as
	   its fields are checked (few values live at once: no registers
	   saved): YYYY-MM- DDTHH:MM :SS\0 */
	const auto pair = [](unsigned v) {
		uint16_t w;
		memcpy(&w, pairs + 2 * v, 2);
		return uint64_t{w};
	};
	const uint64_t head = pair(y / 100) | pair(y % 100) << 16 | uint64_t{'-'} << 32 | pair(m) << 40 |
			      uint64_t{'-'} << 56;
	const uint64_t day = pair(d);
	const unsigned h = dt_t_hour(dt.t), mi = dt_t_min(dt.t), s = dt_t_sec(dt.t);
	if (has_time && (h > 23 || mi > 59 || s > 60)) {
		return 0;
	}
	memcpy(buf, &head, 8);
	if (clock) {
		const uint64_t mid = day | uint64_t{'T'} << 16 | pair(h) << 24 | uint64_t{':'} << 40 | pair(mi) << 48;
		const uint32_t tail = ':' | static_cast<uint32_t>(pair(s)) << 8;
		memcpy(buf + 8, &mid, 8);
		memcpy(buf + 16, &tail, 4);
	} else {
		const auto tail = static_cast<uint32_t>(day);
		memcpy(buf + 8, &tail, 3);
	}
#else
	const unsigned h = dt_t_hour(dt.t), mi = dt_t_min(dt.t), s = dt_t_sec(dt.t);
	if (has_time && (h > 23 || mi > 59 || s > 60)) {
		return 0;
	}
	const auto put2 = [](char *p, unsigned v) { memcpy(p, pairs + 2 * v, 2); };
	put2(buf, y / 100);
	put2(buf + 2, y % 100);
	buf[4] = '-';
	put2(buf + 5, m);
	buf[7] = '-';
	put2(buf + 8, d);
	if (clock) {
		buf[10] = 'T';
		put2(buf + 11, h);
		buf[13] = ':';
		put2(buf + 14, mi);
		buf[16] = ':';
		put2(buf + 17, s);
	}
	buf[len] = '\0';
#endif
	return len;
}

namespace {

// textio::strfdt past its layouts.
[[gnu::noinline]] size_t strfdt_steps(char *buf, size_t bsz, const char *fmt, dt_dt_t dt, bool programs);

}  // namespace

size_t textio::strfdt(char *buf, size_t bsz, const char *fmt, dt_dt_t dt, bool programs)
{
	if (buf != nullptr && bsz != 0 && programs && fmt != nullptr && *fmt == '%' &&
	    dt_dt_typ(dt) == DT_YMD) {
		const size_t n = strfdt_ymd(buf, bsz, fmt, dt);
		if (n != use_general) {
			return n;
		}
	}
	return strfdt_steps(buf, bsz, fmt, dt, programs);
}

namespace {

size_t strfdt_steps(char *buf, size_t bsz, const char *fmt, dt_dt_t dt, bool programs)
{
	using namespace textio;
	strpdt_card_t card{};

	if (buf == nullptr || bsz == 0) {
		return 0;
	}
	if (const size_t n = kalvo::strfdt_ymd_std(buf, bsz, fmt, dt)) {
		return n;
	}
	if (fmt != nullptr && *fmt != '%') {
		const int enc = __trans_dfmt_special(fmt);
		if (enc != 0) {
			dt = conv_dt(enc, dt);
			fmt = nullptr;
		} else if (dt_dt_bare_time(dt)) {
			__trans_tfmt(&fmt);
		}
	}
	dt_dttyp_t typ = dt_dt_typ(dt);
	if (fmt == nullptr) {
		if (typ >= DT_JDN && typ <= DT_MDN) {
			const size_t n = kalvo::strf_daynum(buf, bsz, dt.d, dt.t);
			if (n < bsz) {
				buf[n] = '\0';
			}
			return n;
		}
		fmt = default_fmt(dt);
	}
	const fmtprog::program *p = programs && fmt != nullptr ? fmtprog::program_of(fmt) : nullptr;
	dt_date_t d = 0U;
	if (p != nullptr && typ == DT_YMD && dt_ymd_y(dt_date_payload(dt.d)) != 0U &&
	    !(dt_dt_has_time(dt) && dt_t_hour(dt.t) == 24U)) {
		/* what the steps below make of a ymd date with a year, without
		   an hour 24 to carry into the next day */
		const dt_ymd_t x0 = dt_date_payload(dt.d);
		const dt_ymd_t x = dt_ymd_d(x0) > 28U ? __ymd_fixup(x0) : x0;
		dt.d = dt_date_set_payload(dt.d, x);
		if (p->flags & fmtprog::PROG_EPOCH) {
			card.sexy = dt_to_unix_epoch(dt);
		}
		card.d.y = (int32_t)dt_ymd_y(x);
		card.d.m = (int32_t)dt_ymd_m(x);
		card.d.d = (int32_t)dt_ymd_d(x);
		d = dt_make_date(DT_YMD, x);
		const int32_t zoff = (int32_t)dt_dt_zdiff(dt) * 900;
		card.zone_off = dt_dt_zdiff_neg(dt) ? -zoff : zoff;
	} else {
		if (dt_dt_has_date(dt)) {
			dt = dt_fixup(dt);
			if (dt_dt_has_time(dt) && dt_t_hour(dt.t) == 24 && !prints_hour24(fmt ? fmt : "")) {
				dt = dt_milfup(dt);
			}
		}
		const int32_t zoff = (int32_t)dt_dt_zdiff(dt) * 900;
		card.zone_off = dt_dt_zdiff_neg(dt) ? -zoff : zoff;
		if (typ == DT_SEXY) {
			card.sexy = dt_dt_sexy(dt);
		} else if (strchr(fmt ? fmt : "", 's') == nullptr) {
			/* no "%s" can be in the format */
		} else if (dt_dt_has_date(dt)) {
			card.sexy = dt_to_unix_epoch(dt);
		} else if (dt_dt_bare_time(dt)) {
			card.sexy = dt_t_hour(dt.t) * 3600 + dt_t_min(dt.t) * 60 + dt_t_sec(dt.t);
		}
		if (typ == DT_YMDHMS || typ == DT_SEXY || (typ >= DT_JDN && typ <= DT_MDN)) {
			/* on their calendar day, which every day number and second
			   count of the years 1-4095 has */
			dt = dt_dtconv(DT_YMD, dt);
			typ = dt_dt_typ(dt);
		}
		if (dt_dt_has_date(dt)) {
			// fixed up above (dt_fixup), or made by a conversion, which
			// gives fixed-up dates
			d = kalvo::prep_strfd_fixed(&card.d, dt.d & ~(uint64_t)DT_FLAG_BITS);
		}
		if (fmt == nullptr || (d == 0U && !dt_dt_bare_time(dt))) {
			buf[0] = '\0';
			return 0;
		}
	}
	if (dt_dt_has_time(dt)) {
		card.t.h = (int32_t)dt_t_hour(dt.t);
		card.t.m = (int32_t)dt_t_min(dt.t);
		card.t.s = (int32_t)dt_t_sec(dt.t);
		card.t.ns = (int32_t)dt_t_ns(dt.t);
	}
	if (p != nullptr && p->len != 0 && bsz > p->len && (d != 0U || !(p->flags & fmtprog::PROG_DATE)) &&
	    (uint32_t)card.d.y <= 9999U && (uint32_t)(card.d.m | card.d.d | card.t.h | card.t.m | card.t.s) <= 99U) {
		return fmtprog::print_fixed(p, buf, (uint32_t)card.d.y, (uint32_t)card.d.m,
					    (uint32_t)card.d.d, (uint32_t)card.t.h, (uint32_t)card.t.m,
					    (uint32_t)card.t.s);
	}
	strfdt_ctx ctx = {&card, d, dt.t};
	if (p == nullptr) {
		return kalvo::strf_walk(buf, bsz, fmt, &card.d, d, strfdt_field, &ctx);
	}
	return fmtprog::run_print(p, buf, bsz, [&](const fmtprog::op *o, char *b, size_t room, bool *full) {
		size_t n = use_general;
		switch (o->kind) {
		case fmtprog::OP_LIT:
		case fmtprog::OP_FIELD:
			break;
		case fmtprog::OP_H2:
		case fmtprog::OP_MIN2:
		case fmtprog::OP_S2:
		case fmtprog::OP_T:
			n = strft_fast(o, b, room, &card.t);
			break;
		case fmtprog::OP_EPOCH:
			/* the longest count, "-9223372036854775808", fits */
			n = room >= 20 ? kalvo::strf_int(b, room, card.sexy) : use_general;
			break;
		default:
			n = d != 0U ? strfd_fast(o, b, room, &card.d, d) : use_general;
			break;
		}
		return n != use_general ? n : strf_token(b, room, full, o->spec, &card.d, d, strfdt_field, &ctx);
	});
}

}  // namespace

namespace {

/* dt_strfdt past the standard shapes, out of line: the shapes' path saves
   no registers for it */
[[gnu::noinline]] size_t strfdt_rest(char *buf, size_t bsz, const char *fmt, dt_dt_t dt)
{
	return textio::strfdt(buf, bsz, fmt, dt, true);
}

}  // namespace

size_t dt_strfdt(char *buf, size_t bsz, const char *fmt, dt_dt_t dt)
{
	/* the standard shapes first, without the general printer's set-up */
	if (const size_t n = kalvo::strfdt_ymd_std(buf, bsz, fmt, dt)) {
		return n;
	}
	return strfdt_rest(buf, bsz, fmt, dt);
}
