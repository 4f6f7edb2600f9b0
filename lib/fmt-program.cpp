// fmt-program: translating formats into programs, and the per-thread cache
// of the last few.
#include "fmt-program-internal.h"

#include <string.h>

#include "token-internal.h"

namespace fmtprog {
namespace {

constexpr unsigned kSlots = 4;

struct slot {
	const char *key;		// the format's address when translated
	char text[kMaxFormat + 1];	// its contents then
	program prog;
};

struct cache {
	slot slots[kSlots];
	unsigned last;	// the slot that answered last
	unsigned next;	// the slot the next translation takes
};

// Zero-initialised, so without a constructor to run per thread.
thread_local cache programs;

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

// The tokens of FMT (at most kMaxFormat characters) cut as the walks cut
// them, and the fixed layout when there is one.
void translate(const char *fmt, program *p)
{
	size_t len = 0;

	p->n = 0;
	p->flags = 0;
	p->npairs = 0;
	for (const char *f = fmt, *next; *f != '\0'; f = next) {
		const dt_spec_t s = __tok_spec(f, &next);
		const char lit = __tok_char(f, s);
		op &o = p->ops[p->n++];

		o = lit != '\0' ? op{0, OP_LIT, lit} : op{s, kind_of(s), '\0'};
		const unsigned w = width_of(o.kind);
		if (w == 0) {
			p->flags |= PROG_OTHER;
		} else if (o.kind != OP_LIT) {
			p->flags |= o.kind >= OP_H2 ? PROG_CLOCK : PROG_DATE;
		}
		if (dt_spec_kind(s) == DT_SPEC_EPOCH || dt_spec_kind(s) == DT_SPEC_EPOCH_NS) {
			p->flags |= PROG_EPOCH;
		}
		if (len + w <= kMaxFixed) {
			memset(p->tpl + len, o.kind == OP_LIT ? lit : '0', w);
			add_pairs(p, o.kind, (unsigned)len);
		}
		len += w;
	}
	if (len > kMaxFixed || (p->flags & PROG_OTHER)) {
		p->flags |= PROG_OTHER;
		len = 0;
	}
	p->len = (uint8_t)len;
	p->tpl[len] = '\0';
}

}  // namespace

const program *program_of(const char *fmt)
{
	cache &c = programs;
	slot *s = &c.slots[c.last];

	if (s->key == fmt && strcmp(s->text, fmt) == 0) {
		return &s->prog;
	}
	for (unsigned k = 0; k < kSlots; k++) {
		s = &c.slots[k];
		if (s->key != nullptr && strcmp(s->text, fmt) == 0) {
			s->key = fmt;
			c.last = k;
			return &s->prog;
		}
	}
	const size_t len = strnlen(fmt, kMaxFormat + 1);
	if (len > kMaxFormat) {
		return nullptr;
	}
	c.last = c.next;
	c.next = (c.next + 1) % kSlots;
	s = &c.slots[c.last];
	memcpy(s->text, fmt, len + 1);
	s->key = fmt;
	translate(fmt, &s->prog);
	return &s->prog;
}

}  // namespace fmtprog
