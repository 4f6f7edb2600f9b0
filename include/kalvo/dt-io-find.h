/* dt-io-find: finding dates and datetimes inside lines of text.
 *
 * Each input format gets a search key, an atom: a character that any text
 * the format matches contains (its first literal character) and the window
 * of positions, relative to that character, where such a text can start.
 * Formats without a literal character get a special atom: a run of digits,
 * or a weekday or month name found by its first letters.  The atoms of all
 * formats form the needle.  A line is searched for needle characters with a
 * byte-set scan, and the formats are tried only inside their windows.
 *
 * Threads: a needle is built by one thread; once built it may be searched
 * with from any number of threads at once.  Finding uses the month and
 * weekday names of dt-locale.h, which must not be replaced meanwhile. */
#ifndef KALVO_DT_IO_FIND_H
#define KALVO_DT_IO_FIND_H

#include <stddef.h>
#include <stdint.h>

#include <kalvo/dt-core.h>
#include <kalvo/dt-export.h>
#include <kalvo/tzraw.h>

DT_BEGIN_DECLS

/* Kinds of special atoms (needle character 1). */
enum {
	DT_GREP_DIGITS = 1U,		/* a run of digits */
	DT_GREP_ORDINALS = 3U,		/* digits with ordinal suffixes */
	DT_GREP_WDAY_NAME = 8U,		/* a weekday name */
	DT_GREP_WDAY_ONE = 16U,		/* a one-letter weekday */
	DT_GREP_MON_NAME = 32U,		/* a month name */
	DT_GREP_MON_ONE = 64U,		/* a one-letter month */
	DT_GREP_AMPM = 256U		/* an AM/PM marker */
};

/* The search key of one format. */
typedef struct {
	/* the character to look for; 0: the format gives no usable key;
	 * 1: a special atom of the kind in flags */
	char needle;
	uint16_t flags;
	/* character needles: first and last start of a match relative to the
	 * character (both <= 0); digit runs: fewest and most digits; names:
	 * both the offset of the name within the match (<= 0) */
	int8_t off_min;
	int8_t off_max;
	/* the format this atom stands for (null: the built-in shapes) */
	const char *fmt;
} dt_grep_atom_t;

/* The atoms of a list of formats, sorted by character (special atoms,
 * character 1, first); atoms of one character keep the order of their
 * formats.  needle holds the characters, NUL-terminated; atoms[i] belongs
 * to needle[i]. */
typedef struct {
	size_t nneedle;
	char *needle;
	dt_grep_atom_t *atoms;
} dt_grep_needle_t;

/* Bytes a needle of CAP atoms takes in the buffer given to build_needle;
 * 24 bytes per atom always suffice. */
#define DT_GREP_NEEDLE_SIZE(cap) \
	((((size_t)(cap) + 1U + 7U) & ~(size_t)7U) + (size_t)(cap) * sizeof(dt_grep_atom_t))

/* The atom of FMT (a format or a calendar name; null: the built-in date
 * shape, "-" with window -4..-4). */
DT_EXPORT dt_grep_atom_t calc_grep_atom(const char *fmt);

/* The needle of the NFMTS formats, built in BUF (DT_GREP_NEEDLE_SIZE(CAP)
 * bytes, aligned like a pointer) with room for CAP atoms; formats without a
 * usable atom are left out, atoms beyond CAP are dropped.  No formats give
 * the atoms of the built-in date and time shapes.  The needle refers to
 * FMTS and BUF. */
DT_EXPORT dt_grep_needle_t build_needle(void *buf, size_t cap, const char *const *fmts, size_t nfmts);

/* The first date or datetime in LINE (LEN bytes, NUL at LINE + LEN) that a
 * format of NEEDLE reads: character atoms by increasing position in the
 * line first, then the special atoms.  The value is moved from ZONE (null:
 * UTC) to UTC; *SP and *EP receive the start and end of its text.  Without
 * a match the value is invalid and both are LINE. */
DT_EXPORT dt_dt_t dt_io_find_strpdt2(const char *line, size_t len, const dt_grep_needle_t *needle,
				     const char **sp, const char **ep, zif_t zone);

/* The simpler search with one fixed needle: STR read whole by the formats
 * from its start, else at each occurrence of NEEDLE_STR plus NEEDLE_OFF
 * (which must stay inside STR).  *SP is null without a match. */
DT_EXPORT dt_dt_t dt_io_find_strpdt(const char *str, const char *const *fmts, size_t nfmts,
				    const char *needle_str, int needle_off, const char **sp, const char **ep,
				    zif_t zone);

DT_END_DECLS

#endif
