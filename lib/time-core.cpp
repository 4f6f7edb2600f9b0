// time-core: reading, printing, adding and comparing times of day.
#include "time-core-internal.h"

#include <string.h>
#include <strings.h>
#include <sys/time.h>

#include "strops-internal.h"
#include <kalvo/token.h>

const char hms_dflt[] = "%H:%M:%S";

namespace {

constexpr int64_t day_secs = 86400;

// Copy up to N characters of S, cut to BSZ.
size_t put_str(char *buf, size_t bsz, const char *s, size_t n)
{
	n = n < bsz ? n : bsz;
	memcpy(buf, s, n);
	return n;
}

// Read a bounded field into *V and mark it given.
int read_field(strpt_card_t *c, int32_t *v, uint8_t flag, const char **sp,
	       int32_t lo, int32_t hi)
{
	const int32_t x = strtoi_lim(*sp, sp, lo, hi);

	if (x < 0) {
		return -1;
	}
	*v = x;
	c->flags |= flag;
	return 0;
}

int read_hms(strpt_card_t *c, const char **sp)
{
	if (read_field(c, &c->h, STRPT_HOUR, sp, 0, 23) < 0 ||
	    __take_char(sp, ':') < 0 ||
	    read_field(c, &c->m, STRPT_MIN, sp, 0, 59) < 0 ||
	    __take_char(sp, ':') < 0 ||
	    read_field(c, &c->s, STRPT_SEC, sp, 0, 60) < 0) {
		return -1;
	}
	return 0;
}

// A fraction of a second of 1 to 9 digits, scaled by the digits read.
int read_nsec(strpt_card_t *c, const char **sp)
{
	const char *start = *sp;
	int32_t x = strtoi_lim(start, sp, 0, 999999999);

	if (x < 0) {
		return -1;
	}
	for (ptrdiff_t nd = *sp - start; nd < 9; nd++) {
		x *= 10;
	}
	c->ns = x;
	c->flags |= STRPT_NS;
	return 0;
}

int read_ampm(strpt_card_t *c, const char **sp)
{
	const char *p = *sp;
	const char a = (char)(p[0] | 0x20);

	if ((a != 'a' && a != 'p') || (p[1] | 0x20) != 'm') {
		return -1;
	}
	c->flags |= (uint8_t)(STRPT_AMPM | (a == 'p' ? (unsigned)STRPT_PM : 0U));
	*sp = p + 2;
	return 0;
}

inline unsigned hour12(int32_t h)
{
	return h % 12 == 0 ? 12U : (unsigned)(h % 12);
}

// Two-position clock numbers follow the token's padding.
size_t put_2(char *buf, size_t bsz, int32_t v, dt_spec_t s)
{
	return __ui32tostr(buf, bsz, (uint32_t)v, 2, dt_spec_pad(s));
}

// Match the text at *SP against FMT until either ends; -1 on a mismatch.
int strpt_walk(strpt_card_t *card, const char **sp, const char *fmt)
{
	for (const char *fp = fmt, *fnext; *fp && **sp; fp = fnext) {
		const dt_spec_t s = __tok_spec(fp, &fnext);

		if (dt_spec_kind(s) != DT_SPEC_NONE) {
			if (__strpt_card(card, *sp, s, sp) < 0) {
				return -1;
			}
		} else if (__take_char(sp, *fp) < 0) {
			return -1;
		}
	}
	return 0;
}

}  // namespace

int __trans_tfmt(const char **fmt)
{
	if (*fmt == nullptr) {
		*fmt = hms_dflt;
	} else if (strcasecmp(*fmt, "hms") == 0) {
		*fmt = hms_dflt;
		return 1;
	}
	return 0;
}

int __strpt_card(strpt_card_t *card, const char *sp, dt_spec_t s, const char **ep)
{
	const char *p = sp;
	int rc;

	switch (dt_spec_kind(s)) {
	case DT_SPEC_HOUR:
		rc = dt_spec_h12(s) ? read_field(card, &card->h, STRPT_HOUR, &p, 1, 12)
				    : read_field(card, &card->h, STRPT_HOUR, &p, 0, 23);
		break;
	case DT_SPEC_MIN:
		rc = read_field(card, &card->m, STRPT_MIN, &p, 0, 59);
		break;
	case DT_SPEC_SEC:
		rc = read_field(card, &card->s, STRPT_SEC, &p, 0, 60);
		break;
	case DT_SPEC_HMS:
		rc = read_hms(card, &p);
		break;
	case DT_SPEC_NSEC:
		rc = read_nsec(card, &p);
		break;
	case DT_SPEC_AMPM:
		rc = read_ampm(card, &p);
		break;
	case DT_SPEC_PERCENT:
		rc = __take_char(&p, '%');
		break;
	case DT_SPEC_TAB:
		rc = __take_char(&p, '\t');
		break;
	case DT_SPEC_NEWLINE:
		rc = __take_char(&p, '\n');
		break;
	default:
		rc = -1;
		break;
	}
	*ep = rc < 0 ? sp : p;
	return rc;
}

size_t __strft_card(char *buf, size_t bsz, dt_spec_t s, const strpt_card_t *card)
{
	switch (dt_spec_kind(s)) {
	case DT_SPEC_HOUR:
		return put_2(buf, bsz, dt_spec_h12(s) ? (int32_t)hour12(card->h) : card->h, s);
	case DT_SPEC_MIN:
		return put_2(buf, bsz, card->m, s);
	case DT_SPEC_SEC:
		return put_2(buf, bsz, card->s, s);
	case DT_SPEC_HMS:
		if (bsz < 8) {
			return 0;
		}
		__ui32tostr(buf, 2, (uint32_t)card->h, 2, DT_SPEC_PAD_ZERO);
		buf[2] = ':';
		__ui32tostr(buf + 3, 2, (uint32_t)card->m, 2, DT_SPEC_PAD_ZERO);
		buf[5] = ':';
		__ui32tostr(buf + 6, 2, (uint32_t)card->s, 2, DT_SPEC_PAD_ZERO);
		return 8;
	case DT_SPEC_NSEC:
		return __ui32tostr(buf, bsz, (uint32_t)card->ns, 9, DT_SPEC_PAD_ZERO);
	case DT_SPEC_AMPM: {
		const bool pm = card->h >= 12;
		if (dt_spec_cap(s)) {
			return put_str(buf, bsz, pm ? "PM" : "AM", 2);
		}
		return put_str(buf, bsz, pm ? "pm" : "am", 2);
	}
	case DT_SPEC_PERCENT:
		return put_str(buf, bsz, "%", 1);
	case DT_SPEC_TAB:
		return put_str(buf, bsz, "\t", 1);
	case DT_SPEC_NEWLINE:
		return put_str(buf, bsz, "\n", 1);
	default:
		return 0;
	}
}

dt_time_t __guess_ttyp(const strpt_card_t *card)
{
	int32_t h = card->h;

	if (!(card->flags & (STRPT_HOUR | STRPT_MIN | STRPT_SEC | STRPT_NS)) ||
	    h < 0 || card->m < 0 || card->s < 0 || card->ns < 0) {
		return 0;
	}
	if (card->flags & STRPT_AMPM) {
		h = h % 12 + (card->flags & STRPT_PM ? 12 : 0);
	}
	return dt_t_make((unsigned)h, (unsigned)card->m, (unsigned)card->s,
			 (uint32_t)card->ns);
}

dt_time_t dt_strpt(const char *str, const char *fmt, const char **ep)
{
	strpt_card_t card{};
	const char *sp = str;
	dt_time_t res = 0;

	__trans_tfmt(&fmt);
	if (strpt_walk(&card, &sp, fmt) == 0) {
		res = __guess_ttyp(&card);
	}
	if (ep != nullptr) {
		*ep = res != 0 ? sp : str;
	}
	return res;
}

size_t dt_strft(char *buf, size_t bsz, const char *fmt, dt_time_t t)
{
	strpt_card_t card{};
	size_t i = 0;

	if (buf == nullptr || bsz == 0) {
		return 0;
	}
	card.h = (int32_t)dt_t_hour(t);
	card.m = (int32_t)dt_t_min(t);
	card.s = (int32_t)dt_t_sec(t);
	card.ns = (int32_t)dt_t_ns(t);
	__trans_tfmt(&fmt);
	for (const char *fp = fmt, *fnext; *fp && i < bsz; fp = fnext) {
		const dt_spec_t s = __tok_spec(fp, &fnext);

		if (dt_spec_kind(s) == DT_SPEC_NONE) {
			buf[i++] = *fp;
		} else {
			i += __strft_card(buf + i, bsz - i, s, &card);
		}
	}
	if (i < bsz) {
		buf[i] = '\0';
	}
	return i;
}

dt_time_t dt_tadd_s(dt_time_t t, int64_t secs, int corr)
{
	const int64_t len = day_secs + corr > 0 ? day_secs + corr : day_secs;
	const int64_t tt = dt_t_hour(t) * 3600 + dt_t_min(t) * 60 + dt_t_sec(t) + secs;
	int64_t carry = tt / len;
	int64_t r = tt % len;
	unsigned h = 23, m = 59, s;

	if (r < 0) {
		/* floor semantics: a negative time borrows whole days */
		r += len;
		carry--;
	}
	if (r >= day_secs) {
		/* only in a leap-second-long day: 23:59:60 and on */
		s = (unsigned)(60 + r - day_secs);
	} else {
		h = (unsigned)(r / 3600);
		m = (unsigned)(r % 3600 / 60);
		s = (unsigned)(r % 60);
	}
	return dt_t_make(h, m, s, dt_t_ns(t)) | (t & DT_TIME_KEEP_FLAG) |
		((dt_time_t)((uint64_t)carry & 0xfU) << DT_TIME_CARRY_SHIFT);
}

int32_t dt_tdiff_s(dt_time_t t1, dt_time_t t2)
{
	auto secs = [](dt_time_t t) {
		return (int32_t)(dt_t_hour(t) * 3600 + dt_t_min(t) * 60 + dt_t_sec(t));
	};
	return secs(t2) - secs(t1);
}

int64_t dt_tdiff_ns(dt_time_t t1, dt_time_t t2)
{
	return (int64_t)dt_tdiff_s(t1, t2) * 1000000000 +
		((int64_t)dt_t_ns(t2) - (int64_t)dt_t_ns(t1));
}

int dt_tcmp(dt_time_t t1, dt_time_t t2)
{
	const uint64_t a = t1 >> 8;
	const uint64_t b = t2 >> 8;

	return (a > b) - (a < b);
}

dt_time_t dt_time(void)
{
	struct timeval tv;

	if (gettimeofday(&tv, nullptr) < 0) {
		return 0;
	}
	int64_t s = (int64_t)tv.tv_sec % day_secs;
	s += s < 0 ? day_secs : 0;
	return dt_t_pack((unsigned)(s / 3600), (unsigned)(s % 3600 / 60),
			 (unsigned)(s % 60), (uint32_t)tv.tv_usec * 1000U);
}
