/* token: the walk over a format that every reader shares (internal, not
 * installed). */
#ifndef KALVO_TOKEN_INTERNAL_H
#define KALVO_TOKEN_INTERNAL_H

#include <kalvo/token.h>
#include "strops-internal.h"

DT_BEGIN_DECLS

/* The character a literal specifier stands for: '%' for "%%", a tab for
 * "%t", a newline for "%n"; '\0' for every other specifier. */
static inline char tok_literal(dt_spec_t s)
{
	switch (dt_spec_kind(s)) {
	case DT_SPEC_PERCENT:
		return '%';
	case DT_SPEC_TAB:
		return '\t';
	case DT_SPEC_NEWLINE:
		return '\n';
	default:
		return '\0';
	}
}

/* The character the token S at F prints or reads as itself: F's own for a
 * literal token, that of a literal specifier, else '\0'. */
static inline char tok_char(const char *f, dt_spec_t s)
{
	return dt_spec_kind(s) == DT_SPEC_NONE ? *f : tok_literal(s);
}

DT_END_DECLS

#ifdef __cplusplus
/* Match the text at *SP against the format at *FP token by token until
 * either ends: literal characters and the literal specifiers exactly,
 * every other specifier S by FIELD(S, SP), which moves *SP behind its
 * field or returns -1.  0 with *SP and *FP where reading stopped, or -1 on
 * a mismatch or a failed field. */
template <typename F>
inline int tok_walk(const char **sp, const char **fp, F field)
{
	const char *f = *fp, *fnext;

	for (; *f && **sp; f = fnext) {
		if (*f != '%') {
			/* a literal character, without the specifier scan */
			if (take_char(sp, *f) < 0) {
				return -1;
			}
			fnext = f + 1;
			continue;
		}
		const dt_spec_t s = __tok_spec(f, &fnext);
		const char lit = tok_char(f, s);

		if (lit != '\0' ? take_char(sp, lit) < 0 : field(s, sp) < 0) {
			return -1;
		}
	}
	*fp = f;
	return 0;
}

/* The N (1-4) decimal digits at P as a number; -1 unless all N are
 * digits. */
static inline int32_t fixed_digits(const char *p, unsigned n)
{
	int32_t v = 0;

	for (unsigned k = 0; k < n; k++) {
		if (!digit_p(p[k])) {
			return -1;
		}
		v = v * 10 + (p[k] - '0');
	}
	return v;
}

/* A field of exactly N digits at *SP within LO-HI into *V, *SP moved
 * behind it; -1 (nothing moved) otherwise. */
static inline int fixed_field(const char **sp, unsigned n, int32_t lo, int32_t hi, int32_t *v)
{
	const int32_t x = fixed_digits(*sp, n);

	if (x < lo || x > hi) {
		return -1;
	}
	*v = x;
	*sp += n;
	return 0;
}

/* Print FMT token by token into BUF of BSZ bytes from position I: literal
 * characters and the literal specifiers as themselves, every other
 * specifier S by FIELD(S, B, ROOM, FULL), which prints into B of ROOM
 * bytes, returns the characters written and sets *FULL when a field did
 * not fit.  Stops when BUF is full, NUL-terminates when room is left;
 * returns the characters written. */
template <typename F>
inline size_t tok_print(char *buf, size_t bsz, size_t i, const char *fmt, F field)
{
	bool full = false;

	for (const char *fp = fmt, *fnext; *fp && i < bsz && !full; fp = fnext) {
		const dt_spec_t s = __tok_spec(fp, &fnext);
		const char lit = tok_char(fp, s);

		if (lit != '\0') {
			buf[i++] = lit;
		} else {
			i += field(s, buf + i, bsz - i, &full);
		}
	}
	put_end(buf, bsz, i);
	return i;
}
#endif

#endif
