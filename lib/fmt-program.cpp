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

// The tokens of FMT (at most kMaxFormat characters) cut as the walks cut
// them.
void translate(const char *fmt, program *p)
{
	p->n = 0;
	p->flags = 0;
	for (const char *f = fmt, *next; *f != '\0'; f = next) {
		const dt_spec_t s = __tok_spec(f, &next);
		const char lit = __tok_char(f, s);
		op &o = p->ops[p->n++];

		if (lit != '\0') {
			o = op{0, OP_LIT, lit};
			continue;
		}
		o = op{s, kind_of(s), '\0'};
		if (dt_spec_kind(s) == DT_SPEC_EPOCH || dt_spec_kind(s) == DT_SPEC_EPOCH_NS) {
			p->flags |= PROG_EPOCH;
		}
	}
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
