// time-text: reading and printing times of day.
#include "time-text-internal.h"

#include <string.h>
#include <strings.h>

#include "strops-internal.h"
#include "token-internal.h"
#include "fmt-program-internal.h"

const char hms_dflt[] = "%H:%M:%S";

namespace {

// Read a bounded field into *V and mark it given.
int read_field(strpt_card_t *c, int32_t *v, uint8_t flag, const char **sp,
	       int32_t lo, int32_t hi)
{
	// strtoi_lim_inline returns -1 when no digit is there and -2 when the value is out of range,
	// so both count as failure here. On -2, *sp has already moved past the digits; __strpt_card
	// puts the end back at the field's start.
	const int32_t x = strtoi_lim_inline(*sp, sp, lo, hi);

	if (x < 0) {
		return -1;
	}
	*v = x;
	c->flags |= flag;
	return 0;
}

int read_hms(strpt_card_t *c, const char **sp)
{
	// Fields are stored as they are read, so a failure at the minutes still leaves the hour and
	// its flag in the card.
	if (read_field(c, &c->h, STRPT_HOUR, sp, 0, 23) < 0 ||
	    take_char(sp, ':') < 0 ||
	    read_field(c, &c->m, STRPT_MIN, sp, 0, 59) < 0 ||
	    take_char(sp, ':') < 0 ||
	    read_field(c, &c->s, STRPT_SEC, sp, 0, 60) < 0) {
		return -1;
	}
	return 0;
}

// A fraction of a second of 1 to 9 digits, scaled by the digits read.
int read_nsec(strpt_card_t *c, const char **sp)
{
	const char *start = *sp;
	// Reads up to nine digits, then scales by the digits actually read: "5" becomes 500000000 and
	// "123" becomes 123000000.
	int32_t x = strtoi_lim_inline(start, sp, 0, 999999999);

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
	// OR-ing 0x20 lowercases an ASCII letter, so "am", "AM", "Pm" and the like all match. The
	// second character is read only after the first one matched.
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
	// 0 and 12 print as 12, 13 as 1, 23 as 11.
	return h % 12 == 0 ? 12U : (unsigned)(h % 12);
}

// Two-position clock numbers follow the token's padding.
size_t put_2(char *buf, size_t bsz, int32_t v, dt_spec_t s)
{
	// Width 2 with the token's padding: 7 prints as "07" with zero padding, " 7" with space
	// padding, and "7" with no padding.
	return kalvo::ui32tostr(buf, bsz, (uint32_t)v, 2, dt_spec_pad(s));
}

}  // namespace

int __trans_tfmt(const char **fmt)
{
	// A null format takes the default but still returns 0; only "hms", in any case, returns 1.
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
		// The whole "HH:MM:SS" needs eight bytes, else nothing is printed. Each part is
		// zero-padded to two positions, so hour 5 prints as "05".
		if (bsz < 8) {
			return 0;
		}
		kalvo::ui32tostr(buf, 2, (uint32_t)card->h, 2, DT_SPEC_PAD_ZERO);
		buf[2] = ':';
		kalvo::ui32tostr(buf + 3, 2, (uint32_t)card->m, 2, DT_SPEC_PAD_ZERO);
		buf[5] = ':';
		kalvo::ui32tostr(buf + 6, 2, (uint32_t)card->s, 2, DT_SPEC_PAD_ZERO);
		return 8;
	case DT_SPEC_NSEC:
		return kalvo::ui32tostr(buf, bsz, (uint32_t)card->ns, 9, DT_SPEC_PAD_ZERO);
	case DT_SPEC_AMPM: {
		// The marker follows the 24-hour value in the card: 12 through 23 print as PM.
		const bool pm = card->h >= 12;
		if (dt_spec_cap(s)) {
			return put_str(buf, bsz, pm ? "PM" : "AM", 2);
		}
		return put_str(buf, bsz, pm ? "pm" : "am", 2);
	}
	default:
		return 0;
	}
}

dt_time_t __guess_ttyp(const strpt_card_t *card)
{
	int32_t h = card->h;

	// At least one clock field must have been given, and none may be negative.
	if (!(card->flags & (STRPT_HOUR | STRPT_MIN | STRPT_SEC | STRPT_NS)) ||
	    h < 0 || card->m < 0 || card->s < 0 || card->ns < 0) {
		return 0;
	}
	if (card->flags & STRPT_AMPM) {
		// 12 AM becomes 0, 12 PM stays 12, and 3 PM becomes 15.
		h = h % 12 + (card->flags & STRPT_PM ? 12 : 0);
	}
	return dt_t_make((unsigned)h, (unsigned)card->m, (unsigned)card->s,
			 (uint32_t)card->ns);
}

int kalvo::strpt_fmt(strpt_card_t *card, const char **sp, const char *fmt, int program)
{
	const fmtprog::program *p = program ? fmtprog::program_of(fmt) : nullptr;
	fmtprog::fields f;

	// First tries to read the whole shape at once. Next, the program reads op by op: clock ops
	// above OP_FIELD try strpt_fast, and any other op goes to __strpt_card.
	if (p != nullptr && fmtprog::run_shape(p, sp, fmtprog::HAVE_CLOCK, &f) == 0) {
		textio::take_clock(card, p->have, f);
		return 0;
	}
	if (p != nullptr && fmtprog::run_read(p, sp, [card](const fmtprog::op *o, const char **q) {
		    return o->kind > fmtprog::OP_FIELD && textio::strpt_fast(card, o->kind, q) == 0
				   ? 0
				   : __strpt_card(card, *q, o->spec, q);
	    }) == 0) {
		return 0;
	}
	*card = strpt_card_t{};
	return tok_walk(sp, &fmt, [card](dt_spec_t s, const char **p) {
		return __strpt_card(card, *p, s, p);
	});
}

dt_time_t dt_strpt(const char *str, const char *fmt, const char **ep)
{
	strpt_card_t card{};
	const char *sp = str;
	dt_time_t res = 0;

	__trans_tfmt(&fmt);
	if (kalvo::strpt_fmt(&card, &sp, fmt, 1) == 0) {
		res = __guess_ttyp(&card);
	}
	if (ep != nullptr) {
		*ep = res != 0 ? sp : str;
	}
	return res;
}

size_t textio::strft(char *buf, size_t bsz, const char *fmt, dt_time_t t, bool programs)
{
	strpt_card_t card{};

	if (buf == nullptr || bsz == 0) {
		return 0;
	}
	card.h = (int32_t)dt_t_hour(t);
	card.m = (int32_t)dt_t_min(t);
	card.s = (int32_t)dt_t_sec(t);
	card.ns = (int32_t)dt_t_ns(t);
	__trans_tfmt(&fmt);
	const fmtprog::program *p = programs ? fmtprog::program_of(fmt) : nullptr;
	// The fixed printer is used only when the program has a fixed length, no date fields, room for
	// that length plus a terminator (bsz > len), and clock values of at most two digits. The date
	// arguments it gets are zero.
	if (p != nullptr && p->len != 0 && !(p->flags & fmtprog::PROG_DATE) && bsz > p->len &&
	    (uint32_t)(card.h | card.m | card.s) <= 99U) {
		return fmtprog::print_fixed(p, buf, 0U, 0U, 0U, (uint32_t)card.h, (uint32_t)card.m,
					    (uint32_t)card.s);
	}
	if (p == nullptr) {
		return tok_print(buf, bsz, 0, fmt, [&card](dt_spec_t s, char *b, size_t room, bool *) {
			return __strft_card(b, room, s, &card);
		});
	}
	return fmtprog::run_print(p, buf, bsz, [&card](const fmtprog::op *o, char *b, size_t room, bool *) {
		// strft_fast returns (size_t)-1 whenever __strft_card has to print the field instead.
		const size_t n = o->kind <= fmtprog::OP_FIELD ? (size_t)-1 : strft_fast(o, b, room, &card);
		return n != (size_t)-1 ? n : __strft_card(b, room, o->spec, &card);
	});
}

size_t dt_strft(char *buf, size_t bsz, const char *fmt, dt_time_t t)
{
	return textio::strft(buf, bsz, fmt, t, true);
}
