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
#include <string.h>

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
constexpr size_t max_format = 63;

/* The longest text of a fixed layout. */
constexpr size_t max_fixed = 127;

enum : uint8_t {
	PROG_EPOCH = 0x01U,	/* a "%s" or "%s%N" token */
	PROG_DATE = 0x02U,	/* a date field of fixed width (OP_Y4 to OP_F) */
	PROG_CLOCK = 0x04U,	/* a clock field of fixed width (OP_H2 to OP_T) */
	PROG_OTHER = 0x08U,	/* a token of no fixed width */
};

/* Two digits of a fixed layout: where they go, and which value they show
 * (PAIR_CENTURY to PAIR_SEC). */
struct pair {
	uint8_t off;
	uint8_t val;
};

enum : uint8_t {
	PAIR_CENTURY,	/* the year's first two digits */
	PAIR_YY,	/* its last two */
	PAIR_MON,
	PAIR_MDAY,
	PAIR_HOUR,
	PAIR_MIN,
	PAIR_SEC,
};

/* The fields a shape reader reads, and the ranges the text modules take
 * for them at full width. */
enum : uint8_t {
	HAVE_YEAR = 0x01U,
	HAVE_MON = 0x02U,
	HAVE_MDAY = 0x04U,
	HAVE_HOUR = 0x08U,
	HAVE_MIN = 0x10U,
	HAVE_SEC = 0x20U,
	HAVE_DATE = HAVE_YEAR | HAVE_MON | HAVE_MDAY,
	HAVE_CLOCK = HAVE_HOUR | HAVE_MIN | HAVE_SEC,
};

constexpr int32_t year_lo = 1601, year_hi = 4095;

struct fields {
	int32_t y, m, d, h, mi, s;
};

struct program;

/* Reads the whole fixed layout of P at S in one go: 0 with the fields P
 * has in F, or -1 (F undefined) for a text of another shape or a field
 * out of range. */
using shape_reader = int (*)(const program *p, const char *s, fields *f);

/* Prints the fixed layout of P as print_fixed does, with the fields in
 * their places known when compiled. */
using shape_printer = size_t (*)(const program *p, char *buf, uint32_t y, uint32_t m, uint32_t d,
				 uint32_t h, uint32_t mi, uint32_t s);

/* Reads the whole fixed layout of P at S, a date shape of year, month and
 * day: the ymd payload of the fields (dt_make_ymd), or 0 for a text of
 * another shape, a year outside year_lo-year_hi, a month outside 1-12 or a
 * day outside 1-31. */
using ymd_reader = uint32_t (*)(const program *p, const char *s);

/* The names a named layout inserts into its template. */
enum : uint8_t {
	NAME_ABBR_MON,	/* "%b", "%h" */
	NAME_LONG_MON,	/* "%B" */
	NAME_ABBR_WDAY,	/* "%a" */
	NAME_LONG_WDAY,	/* "%A" */
};

struct name_slot {
	uint8_t at;	/* the template character the name goes before */
	uint8_t kind;	/* NAME_ABBR_MON to NAME_LONG_WDAY */
};

/* Names a named layout may have. */
constexpr unsigned max_names = 2;

/* Layouts up to this length may get a shape reader. */
constexpr size_t max_shape = 24;

struct program {
	/* The reader of the fixed layout, when it is one of the common
	 * shapes of fixed-width fields, each field at most once; null
	 * otherwise.  HAVE are the fields it reads.  The non-digit bytes of
	 * the layout are those B with B - LIT_LO[I] <= LIT_SPAN[I] (bytes
	 * 0-255): the literal itself, or any byte but NUL for the separators
	 * of "%F". */
	shape_reader read;
	shape_printer print;	/* set with READ */
	ymd_reader ymd;		/* set with READ when HAVE is HAVE_DATE */
	uint8_t have;
	uint8_t lit_lo[max_shape];
	uint8_t lit_span[max_shape];
	uint8_t n;	/* operations */
	uint8_t flags;
	uint8_t npairs;	/* the digit pairs of a fixed layout */
	pair pairs[max_fixed / 2];
	/* Without PROG_OTHER (and up to max_fixed characters) the text has a
	 * fixed layout: LEN characters, of which TPL holds the literals and
	 * separators in place and a NUL at LEN, and the digits are PAIRS.
	 * LEN is 0 for other programs. */
	uint8_t len;
	/* A format of fixed-width fields, literals and up to max_names plain
	 * month and weekday names has a named layout: NNAMES (not 0) names
	 * inserted into the NAMED_LEN characters of TPL (with PAIRS), in
	 * order of their places.  NNAMES is 0 for other programs.  The names
	 * come from the name tables when printed, which a locale may
	 * replace. */
	uint8_t nnames;
	uint8_t named_len;
	name_slot names[max_names];
	char tpl[max_fixed + 1];
	op ops[max_format];
};

/* This thread's cache of the programs of the last few formats. */
constexpr unsigned cache_slots = 4;

struct slot {
	const char *key;		/* the format's address when translated */
	char text[max_format + 1];	/* its contents then */
	program prog;
};

struct cache {
	/* the key and slot that answered last (null before the first), so
	   that a hit costs no index arithmetic */
	const char *last_key;
	slot *last;
	unsigned next;	/* the slot the next translation takes */
	slot slots[cache_slots];
};

/* Zero-initialised and defined in every unit that uses it, so that it is
 * reached without a wrapper to run per access. */
inline thread_local cache programs;

/* program_of past the slot that answered last. */
const program *program_lookup(const char *fmt);

/* The program of FMT (non-null) from this thread's cache of the last few
 * formats, which are recognised by address and contents; translated on
 * first use.  Null for formats longer than max_format.  The program stays
 * valid until this thread asks for programs of other formats. */
inline const program *program_of(const char *fmt)
{
	/* a caller may have written another format into the same buffer */
	if (programs.last_key == fmt && strcmp(programs.last->text, fmt) == 0) {
		return &programs.last->prog;
	}
	return program_lookup(fmt);
}

/* Read the text at *SP with the shape reader of P when it has one and its
 * fields are among ALLOW: 0 with the fields in F and *SP behind the text,
 * -1 (nothing moved) when the operations have to decide. */
inline int run_shape(const program *p, const char **sp, uint8_t allow, fields *f)
{
	if (p->read == nullptr || (p->have & ~allow) != 0 || p->read(p, *sp, f) < 0) {
		return -1;
	}
	*sp += p->len;
	return 0;
}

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

/* Print P into BUF of BSZ bytes as tok_print prints its format: literal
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

/* The numbers 00-99 as pairs of digits. */
inline constexpr char digit_pairs[] =
	"00010203040506070809101112131415161718192021222324252627282930313233343536373839"
	"40414243444546474849505152535455565758596061626364656667686970717273747576777879"
	"8081828384858687888990919293949596979899";

/* Exactly two digits of V (0-99) at P. */
inline void put_2digits(char *p, uint32_t v)
{
	p[0] = digit_pairs[2 * v];
	p[1] = digit_pairs[2 * v + 1];
}

/* The two decimal digits at P as a number, or -1; P[1] is read only when
 * P[0] is a digit. */
inline int32_t digits_2(const char *p)
{
	const unsigned a = (unsigned char)p[0] - (unsigned)'0';
	if (a > 9U) {
		return -1;
	}
	const unsigned b = (unsigned char)p[1] - (unsigned)'0';
	return b > 9U ? -1 : (int32_t)(a * 10U + b);
}

/* The four decimal digits at P as a number, or -1; read up to the first
 * character that is no digit. */
inline int32_t digits_4(const char *p)
{
	const int32_t hi = digits_2(p);
	const int32_t lo = hi < 0 ? -1 : digits_2(p + 2);
	return lo < 0 ? -1 : hi * 100 + lo;
}

/* Exactly four digits of V (0-9999) at P. */
inline void put_4digits(char *p, uint32_t v)
{
	put_2digits(p, v / 100U);
	put_2digits(p + 2, v % 100U);
}

/* A field of exactly two (or four) digits at *SP within LO-HI (LO not
 * negative) into *V, *SP moved behind it; -1 (nothing moved) otherwise. */
inline int take_2(const char **sp, int32_t lo, int32_t hi, int32_t *v)
{
	const int32_t x = digits_2(*sp);
	if (x < lo || x > hi) {
		return -1;
	}
	*v = x;
	*sp += 2;
	return 0;
}

inline int take_4(const char **sp, int32_t lo, int32_t hi, int32_t *v)
{
	const int32_t x = digits_4(*sp);
	if (x < lo || x > hi) {
		return -1;
	}
	*v = x;
	*sp += 4;
	return 0;
}

/* Copy N (0 to max_fixed + 1, or more) bytes of SRC to DST in a few overlapping
 * moves: short texts are the rule, and an inlined copy of variable size may
 * become a string instruction whose start costs more than the text. */
inline void copy_short(char *dst, const char *src, size_t n)
{
	if (n >= 16 && n <= 32) {
		memcpy(dst, src, 16);
		memcpy(dst + n - 16, src + n - 16, 16);
	} else if (n >= 8 && n < 16) {
		memcpy(dst, src, 8);
		memcpy(dst + n - 8, src + n - 8, 8);
	} else if (n >= 4 && n < 8) {
		memcpy(dst, src, 4);
		memcpy(dst + n - 4, src + n - 4, 4);
	} else if (n < 4) {
		for (size_t k = 0; k < n; k++) {
			dst[k] = src[k];
		}
	} else {
		memcpy(dst, src, n);
	}
}

/* Print the fixed layout of P (P->len not 0) with its NUL into BUF, which
 * has room for both: the template, then each pair of digits from Y
 * (0-9999) and M, D, H, MI, S (0-99).  Returns P->len. */
inline size_t print_fixed(const program *p, char *buf, uint32_t y, uint32_t m, uint32_t d,
			  uint32_t h, uint32_t mi, uint32_t s)
{
	if (p->print != nullptr) {
		return p->print(p, buf, y, m, d, h, mi, s);
	}
	const uint32_t v[] = {y / 100U, y % 100U, m, d, h, mi, s};

	copy_short(buf, p->tpl, p->len + 1U);
	for (const pair *q = p->pairs, *end = q + p->npairs; q < end; q++) {
		memcpy(buf + q->off, digit_pairs + 2U * v[q->val], 2);
	}
	return p->len;
}

/* Fill the NAMED_LEN characters of the template of P and its NUL into BUF
 * (room for them) with the digit pairs of Y (0-9999) and M, D, H, MI, S
 * (0-99). */
inline void fill_template(const program *p, char *buf, uint32_t y, uint32_t m, uint32_t d,
			  uint32_t h, uint32_t mi, uint32_t s)
{
	const uint32_t v[] = {y / 100U, y % 100U, m, d, h, mi, s};

	copy_short(buf, p->tpl, p->named_len + 1U);
	for (const pair *q = p->pairs, *end = q + p->npairs; q < end; q++) {
		memcpy(buf + q->off, digit_pairs + 2U * v[q->val], 2);
	}
}

/* Print the named layout of P (P->nnames not 0) into BUF of BSZ bytes:
 * the template with its pairs from Y (0-9999) and M, D, H, MI, S (0-99),
 * and before template character P->names[K].at the name NAMES[K] (for
 * each name of P).  The text and its NUL when they fit: returns the
 * characters written; (size_t)-1 with BUF untouched otherwise. */
inline size_t print_named(const program *p, char *buf, size_t bsz, const char *const *names,
			  uint32_t y, uint32_t m, uint32_t d, uint32_t h, uint32_t mi, uint32_t s)
{
	size_t nlen[max_names];
	size_t total = p->named_len;

	for (unsigned k = 0; k < p->nnames; k++) {
		nlen[k] = strlen(names[k]);
		total += nlen[k];
	}
	if (total >= bsz) {
		return (size_t)-1;
	}
	char tpl[max_fixed + 1];
	fill_template(p, tpl, y, m, d, h, mi, s);
	size_t at = 0, from = 0;
	for (unsigned k = 0; k < p->nnames; k++) {
		const size_t seg = p->names[k].at - from;
		copy_short(buf + at, tpl + from, seg);
		copy_short(buf + at + seg, names[k], nlen[k]);
		at += seg + nlen[k];
		from = p->names[k].at;
	}
	copy_short(buf + at, tpl + from, p->named_len - from + 1U);
	return total;
}

}  // namespace fmtprog
#endif

#endif
