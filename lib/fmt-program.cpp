// fmt-program: translating formats into programs, and the per-thread cache
// of the last few.
#include "fmt-program-internal.h"

#include <string.h>

#include <utility>

#include "token-internal.h"

namespace fmtprog {
namespace {

// The operation kind of specifier S: its own when S is exactly what the
// plain specifier "%" LETTER gives (no modifier, no suffix), else the
// general OP_FIELD.
op_kind kind_of(dt_spec_t s)
{
	static const struct {
		const char *text;
		op_kind kind;
	} plain[] = {
		{"%Y", OP_Y4}, {"%m", OP_M2}, {"%d", OP_D2}, {"%F", OP_F},
		{"%H", OP_H2}, {"%M", OP_MIN2}, {"%S", OP_S2}, {"%T", OP_T},
		{"%b", OP_MON_NAME}, {"%B", OP_MON_NAME}, {"%a", OP_WDAY_NAME},
		{"%A", OP_WDAY_NAME}, {"%s", OP_EPOCH},
	};
	for (const auto &p : plain) {
		if (s == __tok_spec(p.text, nullptr)) {
			return p.kind;
		}
	}
	return OP_FIELD;
}

// Characters a fixed-width operation prints and reads; 0 for the others.
unsigned width_of(op_kind k)
{
	switch (k) {
	case OP_LIT:
		return 1;
	case OP_Y4:
		return 4;
	case OP_M2:
	case OP_D2:
	case OP_H2:
	case OP_MIN2:
	case OP_S2:
		return 2;
	case OP_T:
		return 8;
	case OP_F:
		return 10;
	default:
		return 0;
	}
}

// The digit pairs of a fixed-width operation of kind K at OFF in the
// template, and its separators.
void add_pairs(program *p, op_kind k, unsigned off)
{
	const auto add = [p](unsigned at, uint8_t val) {
		p->pairs[p->npairs++] = pair{(uint8_t)at, val};
	};
	switch (k) {
	case OP_F:
		p->tpl[off + 4] = p->tpl[off + 7] = '-';
		add(off + 5, PAIR_MON);
		add(off + 8, PAIR_MDAY);
		[[fallthrough]];
	case OP_Y4:
		add(off, PAIR_CENTURY);
		add(off + 2, PAIR_YY);
		break;
	case OP_M2:
		add(off, PAIR_MON);
		break;
	case OP_D2:
		add(off, PAIR_MDAY);
		break;
	case OP_T:
		p->tpl[off + 2] = p->tpl[off + 5] = ':';
		add(off + 3, PAIR_MIN);
		add(off + 6, PAIR_SEC);
		[[fallthrough]];
	case OP_H2:
		add(off, PAIR_HOUR);
		break;
	case OP_MIN2:
		add(off, PAIR_MIN);
		break;
	case OP_S2:
		add(off, PAIR_SEC);
		break;
	default:
		break;
	}
}

// A shape: the fixed layout of a format as one letter per character, "y"
// for the year's digits, "m", "d", "H", "M", "S" for the month's, day's,
// hour's, minute's and second's, "." for any other byte.
template <size_t N>
struct shape {
	char c[N];

	constexpr shape(const char (&s)[N])
	{
		for (size_t i = 0; i < N; i++) {
			c[i] = s[i];
		}
	}

	// Where the field of letter L starts, or -1.
	constexpr int find(char l) const
	{
		for (size_t i = 0; i + 1 < N; i++) {
			if (c[i] == l) {
				return (int)i;
			}
		}
		return -1;
	}
};

// Byte I of text S fits letter C of a shape of P.
template <char C>
inline bool byte_fits(const program *p, const char *s, size_t i)
{
	const unsigned b = (unsigned char)s[i];
	if constexpr (C == '.') {
		return (uint8_t)(b - (unsigned)p->lit_lo[i]) <= p->lit_span[i];
	} else {
		return b - (unsigned)'0' <= 9U;
	}
}

inline int32_t num2(const char *s)
{
	return (int32_t)((unsigned char)s[0] - (unsigned)'0') * 10 +
	       (int32_t)((unsigned char)s[1] - (unsigned)'0');
}

// The shape S read straight through: every byte checked in order (a text
// that ends early fails at its NUL, before any byte beyond it is read),
// then the fields from their digits.
template <shape S>
inline bool shape_fits(const program *p, const char *s)
{
	return [&]<size_t... I>(std::index_sequence<I...>) {
		return (byte_fits<S.c[I]>(p, s, I) && ...);
	}(std::make_index_sequence<sizeof S.c - 1>{});
}

template <shape S>
int read_shape(const program *p, const char *s, fields *f)
{
	if (!shape_fits<S>(p, s)) {
		return -1;
	}

	constexpr int y = S.find('y'), m = S.find('m'), d = S.find('d');
	constexpr int h = S.find('H'), mi = S.find('M'), sec = S.find('S');
	bool bad = false;
	if constexpr (y >= 0) {
		f->y = num2(s + y) * 100 + num2(s + y + 2);
		bad |= f->y < year_lo || f->y > year_hi;
	}
	if constexpr (m >= 0) {
		f->m = num2(s + m);
		bad |= f->m > 12;
	}
	if constexpr (d >= 0) {
		f->d = num2(s + d);
		bad |= f->d > 31;
	}
	if constexpr (h >= 0) {
		f->h = num2(s + h);
		bad |= f->h > 23;
	}
	if constexpr (mi >= 0) {
		f->mi = num2(s + mi);
		bad |= f->mi > 59;
	}
	if constexpr (sec >= 0) {
		f->s = num2(s + sec);
		bad |= f->s > 60;
	}
	return bad ? -1 : 0;
}

// The date shape S (year, month and day, nothing else) read straight
// through into a ymd payload: the fields of a year in year_lo-year_hi, a
// month 1-12 and a day 1-31; 0 for any other text.
template <shape S>
uint32_t read_ymd(const program *p, const char *s)
{
	if (!shape_fits<S>(p, s)) {
		return 0;
	}
	constexpr int y = S.find('y'), m = S.find('m'), d = S.find('d');
	static_assert(y >= 0 && m >= 0 && d >= 0 && S.find('H') < 0 && S.find('M') < 0 &&
		      S.find('S') < 0);
	const uint32_t yv = (uint32_t)(num2(s + y) * 100 + num2(s + y + 2));
	const uint32_t mv = (uint32_t)num2(s + m), dv = (uint32_t)num2(s + d);
	if (yv - (uint32_t)year_lo > (uint32_t)(year_hi - year_lo) || mv - 1U > 11U || dv - 1U > 30U) {
		return 0;
	}
	return (yv << 10) | (mv << 6) | dv;
}

// The shape S printed: the template, then the digits of each field.
template <shape S>
size_t print_shape(const program *p, char *buf, uint32_t y, uint32_t m, uint32_t d, uint32_t h,
		   uint32_t mi, uint32_t s)
{
	constexpr size_t n = sizeof S.c - 1;
	const auto put = [buf](int at, uint32_t v) { memcpy(buf + at, digit_pairs + 2U * v, 2); };

	copy_short(buf, p->tpl, n + 1);
	if constexpr (S.find('y') >= 0) {
		put(S.find('y'), y / 100U);
		put(S.find('y') + 2, y % 100U);
	}
	if constexpr (S.find('m') >= 0) {
		put(S.find('m'), m);
	}
	if constexpr (S.find('d') >= 0) {
		put(S.find('d'), d);
	}
	if constexpr (S.find('H') >= 0) {
		put(S.find('H'), h);
	}
	if constexpr (S.find('M') >= 0) {
		put(S.find('M'), mi);
	}
	if constexpr (S.find('S') >= 0) {
		put(S.find('S'), s);
	}
	return n;
}

#define SHAPE(s) {s, read_shape<shape(s)>, print_shape<shape(s)>, nullptr}
#define DATE_SHAPE(s) {s, read_shape<shape(s)>, print_shape<shape(s)>, read_ymd<shape(s)>}

// The shapes that get their own reader: those of the formats people write
// most, each field once.
const struct {
	const char *shape;
	shape_reader read;
	shape_printer print;
	ymd_reader ymd;
} shapes[] = {
	DATE_SHAPE("yyyy.mm.dd"),
	DATE_SHAPE("dd.mm.yyyy"),
	DATE_SHAPE("mm.dd.yyyy"),
	DATE_SHAPE("yyyymmdd"),
	SHAPE("yyyy.mm.dd.HH.MM.SS"),
	SHAPE("yyyy.mm.dd.HH.MM"),
	SHAPE("dd.mm.yyyy.HH.MM.SS"),
	SHAPE("dd.mm.yyyy.HH.MM"),
	SHAPE("mm.dd.yyyy.HH.MM.SS"),
	SHAPE("HH.MM.SS"),
	SHAPE("HH.MM"),
};

#undef SHAPE
#undef DATE_SHAPE

// The letters of operation kind K in a shape ("" for none of fixed width),
// and the fields it reads.
const char *letters_of(op_kind k, uint8_t *have)
{
	switch (k) {
	case OP_LIT:
		return ".";
	case OP_Y4:
		*have = HAVE_YEAR;
		return "yyyy";
	case OP_M2:
		*have = HAVE_MON;
		return "mm";
	case OP_D2:
		*have = HAVE_MDAY;
		return "dd";
	case OP_F:
		*have = HAVE_DATE;
		return "yyyy.mm.dd";
	case OP_H2:
		*have = HAVE_HOUR;
		return "HH";
	case OP_MIN2:
		*have = HAVE_MIN;
		return "MM";
	case OP_S2:
		*have = HAVE_SEC;
		return "SS";
	case OP_T:
		*have = HAVE_CLOCK;
		return "HH.MM.SS";
	default:
		return "";
	}
}

// The shape reader of P (translated, with a fixed layout), when its shape
// is one of SHAPES.
void add_reader(program *p)
{
	char text[max_shape + 1];
	size_t len = 0;

	p->read = nullptr;
	p->print = nullptr;
	p->ymd = nullptr;
	p->have = 0;
	if (p->len == 0 || p->len > max_shape) {
		return;
	}
	for (const op *o = p->ops, *end = o + p->n; o < end; o++) {
		uint8_t have = 0;
		const char *l = letters_of(o->kind, &have);
		const size_t w = strlen(l);
		if (w == 0 || len + w > max_shape || (p->have & have)) {
			/* no such shape, or a field given twice */
			return;
		}
		for (size_t k = 0; k < w; k++) {
			/* a literal is itself; the separators of "%F" any byte
			   but NUL, those of "%T" a colon */
			const bool any = o->kind == OP_F;
			p->lit_lo[len + k] = any ? 1U : (uint8_t)(o->kind == OP_LIT ? o->lit : ':');
			p->lit_span[len + k] = any ? 254U : 0U;
			text[len + k] = l[k];
		}
		p->have |= have;
		len += w;
	}
	text[len] = '\0';
	for (const auto &s : shapes) {
		if (strcmp(s.shape, text) == 0) {
			p->read = s.read;
			p->print = s.print;
			p->ymd = s.ymd;
			return;
		}
	}
	p->have = 0;
}

// The tokens of FMT (at most max_format characters) cut as the walks cut
// them, and the fixed layout when there is one.
void translate(const char *fmt, program *p)
{
	size_t len = 0;
	bool unnamed = false;	/* a token of no fixed width that is no name */

	p->n = 0;
	p->flags = 0;
	p->npairs = 0;
	p->nnames = 0;
	for (const char *f = fmt, *next; *f != '\0'; f = next) {
		const dt_spec_t s = __tok_spec(f, &next);
		const char lit = tok_char(f, s);
		op &o = p->ops[p->n++];

		o = lit != '\0' ? op{0, OP_LIT, lit} : op{s, kind_of(s), '\0'};
		const unsigned w = width_of(o.kind);
		if (w == 0) {
			p->flags |= PROG_OTHER;
			const bool mon = o.kind == OP_MON_NAME;
			if ((mon || o.kind == OP_WDAY_NAME) && p->nnames < max_names && len <= max_fixed) {
				const bool lng = dt_spec_abbr(s) == DT_SPEC_ABBR_LONG;
				p->names[p->nnames++] = name_slot{
					(uint8_t)len, (uint8_t)(mon ? (lng ? NAME_LONG_MON : NAME_ABBR_MON)
								 : (lng ? NAME_LONG_WDAY : NAME_ABBR_WDAY))};
			} else {
				unnamed = true;
			}
		} else if (o.kind != OP_LIT) {
			p->flags |= o.kind >= OP_H2 ? PROG_CLOCK : PROG_DATE;
		}
		if (dt_spec_kind(s) == DT_SPEC_EPOCH || dt_spec_kind(s) == DT_SPEC_EPOCH_NS) {
			p->flags |= PROG_EPOCH;
		}
		if (len + w <= max_fixed) {
			memset(p->tpl + len, o.kind == OP_LIT ? lit : '0', w);
			add_pairs(p, o.kind, (unsigned)len);
		}
		len += w;
	}
	/* the template and pairs hold the characters around the names */
	p->named_len = (uint8_t)(len <= max_fixed ? len : 0);
	if (unnamed || len > max_fixed || p->nnames == 0) {
		p->nnames = 0;
	}
	if (len > max_fixed || (p->flags & PROG_OTHER)) {
		p->flags |= PROG_OTHER;
		len = 0;
	}
	p->len = (uint8_t)len;
	p->tpl[p->named_len] = '\0';
	add_reader(p);
}

}  // namespace

const program *program_lookup(const char *fmt)
{
	cache &c = programs;
	slot *s;

	for (unsigned k = 0; k < cache_slots; k++) {
		s = &c.slots[k];
		if (s->key != nullptr && strcmp(s->text, fmt) == 0) {
			s->key = fmt;
			c.last = s;
			c.last_key = fmt;
			return &s->prog;
		}
	}
	const size_t len = strnlen(fmt, max_format + 1);
	if (len > max_format) {
		return nullptr;
	}
	s = &c.slots[c.next];
	c.next = (c.next + 1) % cache_slots;
	memcpy(s->text, fmt, len + 1);
	s->key = fmt;
	c.last = s;
	c.last_key = fmt;
	translate(fmt, &s->prog);
	return &s->prog;
}

}  // namespace fmtprog
