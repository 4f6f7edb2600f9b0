/* fmt-program: formats translated once into programs of field operations,
 * kept per thread (internal, not installed).
 *
 * A program is the token sequence of a format as the walks of
 * token-internal.h see it: literal characters and the literal specifiers
 * as one byte each, every other specifier as an operation carrying its
 * dt_spec_t.  The commonest specifiers, written without modifiers or
 * suffixes, get their own operation kind, which the text modules read and
 * print at full width without the general field code; the rest keep
 * OP_FIELD and go through the general code, token for token as the walks
 * do.  C++ only. */
#ifndef KALVO_FMT_PROGRAM_INTERNAL_H
#define KALVO_FMT_PROGRAM_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include <kalvo/token.h>

#ifdef __cplusplus
namespace fmtprog {

enum op_kind : uint8_t {
	OP_LIT,		/* the byte lit */
	OP_FIELD,	/* any specifier: its general reader and printer */
	OP_Y4,		/* "%Y" */
	OP_M2,		/* "%m" */
	OP_D2,		/* "%d" */
	OP_F,		/* "%F" */
	OP_H2,		/* "%H" */
	OP_MIN2,	/* "%M" */
	OP_S2,		/* "%S" */
	OP_T,		/* "%T" */
	OP_MON_NAME,	/* "%b", "%h", "%B" */
	OP_WDAY_NAME,	/* "%a", "%A" */
	OP_EPOCH,	/* "%s" */
};

struct op {
	dt_spec_t spec;	/* the token's specifier, 0 for a literal */
	op_kind kind;
	char lit;	/* OP_LIT's byte */
};

/* Formats up to this length get a program. */
constexpr size_t kMaxFormat = 63;

enum : uint8_t {
	PROG_EPOCH = 0x01U,	/* a "%s" or "%s%N" token */
};

struct program {
	uint8_t n;	/* operations */
	uint8_t flags;
	op ops[kMaxFormat];
};

/* The program of FMT (non-null) from this thread's cache of the last few
 * formats, which are recognised by address and contents; translated on
 * first use.  Null for formats longer than kMaxFormat.  The program stays
 * valid until this thread asks for programs of other formats. */
const program *program_of(const char *fmt);

/* Match the text at *SP against P: literal bytes exactly, every other
 * operation O by FIELD(O, SP), which moves *SP behind its field or returns
 * -1.  0 with *SP behind the text when every operation matched; -1 (at a
 * mismatch, a failed field, or a field where the text has ended, where the
 * general walk would stop) leaves the decision to the general walk. */
template <typename F>
inline int run_read(const program *p, const char **sp, F field)
{
	const char *s = *sp;

	for (const op *o = p->ops, *end = o + p->n; o < end; o++) {
		if (o->kind == OP_LIT) {
			if (*s != o->lit) {
				return -1;
			}
			s++;
		} else if (*s == '\0' || field(o, &s) < 0) {
			return -1;
		}
	}
	*sp = s;
	return 0;
}

/* Print P into BUF of BSZ bytes as __tok_print prints its format: literal
 * bytes as themselves, every other operation O by FIELD(O, B, ROOM,
 * FULL), which prints into B of ROOM bytes, returns the characters written
 * and sets *FULL when a field did not fit.  Stops when BUF is full,
 * NUL-terminates when room is left; returns the characters written. */
template <typename F>
inline size_t run_print(const program *p, char *buf, size_t bsz, F field)
{
	size_t i = 0;
	bool full = false;

	for (const op *o = p->ops, *end = o + p->n; o < end && i < bsz && !full; o++) {
		if (o->kind == OP_LIT) {
			buf[i++] = o->lit;
		} else {
			i += field(o, buf + i, bsz - i, &full);
		}
	}
	if (i < bsz) {
		buf[i] = '\0';
	}
	return i;
}

/* Exactly two digits of V (0-99) at P. */
inline void put_2digits(char *p, uint32_t v)
{
	p[0] = (char)('0' + v / 10U);
	p[1] = (char)('0' + v % 10U);
}

/* Exactly four digits of V (0-9999) at P. */
inline void put_4digits(char *p, uint32_t v)
{
	put_2digits(p, v / 100U);
	put_2digits(p + 2, v % 100U);
}

}  // namespace fmtprog
#endif

#endif
