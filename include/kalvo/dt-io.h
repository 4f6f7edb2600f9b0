/* dt-io: the layer between a program's text and the core values.
 *
 * Reading: datetimes from arguments (special words such as "now", then the
 * user's input formats, then the move from the input zone to UTC), duration
 * arguments into a growing list, backslash escapes in format strings.
 * Writing: one datetime per call through a 256-byte buffer.  The
 * program's tag and its diagnostics (prog, error, serror) are those of
 * <kalvo/std-streams.h>, included here.
 *
 * Threads: reading arguments may run in any number of threads at once, with
 * a zone handle per thread (see tzraw.h) and a duration state per caller.
 * dt_io_write (its zone, too, one handle per thread) has a buffer per
 * thread and writes each value with one locked
 * write, so values printed by several threads never mix within a line. */
#ifndef KALVO_DT_IO_H
#define KALVO_DT_IO_H

#include <stddef.h>
#include <stdint.h>

#include <kalvo/dt-core.h>
#include <kalvo/dt-export.h>
#include <kalvo/std-streams.h>
#include <kalvo/tzraw.h>

DT_BEGIN_DECLS

/* Codes of the special words. */
typedef enum {
	DT_IO_SPECIAL_NONE = 0,
	DT_IO_SPECIAL_TODAY = 1,	/* "today", "date" */
	DT_IO_SPECIAL_TIME = 2,		/* "time" */
	DT_IO_SPECIAL_NOW = 3,		/* "now" */
	DT_IO_SPECIAL_YESTERDAY = 4,	/* "yest", "yday", "yesterday" */
	DT_IO_SPECIAL_TOMORROW = 5	/* "tomo", "tomorrow" */
} dt_io_special_t;

struct dt_io_special_s {
	const char *word;
	dt_io_special_t code;
};

/* What dt_io_strpdtdur collects, owned by the caller: zero it before the
 * first argument and free durs when done. */
typedef struct {
	int32_t sign;		/* 0, +1 "+", -1 "-", +2 ">", -2 "<" */
	int32_t cocl;		/* set by a "/" prefix, never cleared here */
	const char *istr;	/* text being read */
	const char *cont;	/* where the next call continues, or null */
	size_t ndurs;
	dt_dtdur_t *durs;
} dt_io_durstate_t;

/* The code of STR as a whole special word, ignoring ASCII letter case:
 * "now", "today"/"date", "time", "yesterday"/"yest"/"yday",
 * "tomorrow"/"tomo".  NONE for anything else, also for words with
 * surrounding blanks or control or non-ASCII bytes.  Example:
 * dt_io_strpdt_special("YDAY") == DT_IO_SPECIAL_YESTERDAY. */
DT_EXPORT dt_io_special_t dt_io_strpdt_special(const char *str);
/* The value of the special word CODE on the wall clock of ZONE (null:
 * UTC), without offset fields: NOW the current datetime there, TIME its
 * time of day (no date), TODAY (and NONE), YESTERDAY and TOMORROW dates of
 * its calendar without time.  Example: with ZONE Pacific/Kiritimati (UTC+14)
 * at 2012-03-01T12:00:00Z, dt_io_special(DT_IO_SPECIAL_TODAY, zone) is
 * 2012-03-02. */
DT_EXPORT dt_dt_t dt_io_special(dt_io_special_t code, zif_t zone);
/* The table entry (word and code) of the LEN bytes at STR as a special
 * word, letter case ignored, or null; STR need not be NUL-terminated.
 * Example: __strpdt_special("Now!", 3)->code == DT_IO_SPECIAL_NOW. */
DT_EXPORT const struct dt_io_special_s *__strpdt_special(const char *str, size_t len);

/* A whole argument as a datetime: a special word (in UTC: "now" the
 * current instant, "time" the current time without date, the others a
 * date without time), or the first of the NFMTS formats FMTS that reads
 * it (dt_strpdt; the standard shapes when NFMTS is 0), moved from ZONE
 * (null: UTC) to UTC.  Text after the value is ignored.  Invalid when
 * unreadable: kind 0 and no time.  Example: dt_io_strpdt("2012-03-04",
 * NULL, 0, NULL) is the ymd date 2012-03-04 without time. */
DT_EXPORT dt_dt_t dt_io_strpdt(const char *str, const char *const *fmts, size_t nfmts, zif_t zone);
/* The same without special words; *EP (if EP is not null) is where reading
 * stopped, so that a caller can check what follows.  Example:
 * dt_io_strpdt_ep("2012-03-04 rest", NULL, 0, &ep, NULL) leaves ep at
 * " rest". */
DT_EXPORT dt_dt_t dt_io_strpdt_ep(const char *str, const char *const *fmts, size_t nfmts, const char **ep,
				  zif_t zone);

/* Read the next duration of STR (or, while st->cont is set, of the
 * continuation) and append it to st->durs: 0 when one was appended, -1
 * otherwise.  Blanks before it are skipped; one prefix "+", "-" (sets the
 * sign of the duration), "<", ">", "=" (recorded in st->sign) or "/" (sets
 * st->cocl and the slash flag) may precede it.  Several durations written
 * together ("1d2h") are read one per call; st->cont is null once the
 * argument is used up.
 * An argument whose duration starts with "P" or "p" (after the prefix and
 * an optional sign: "-P1D", "/-PT30M") is an ISO 8601 duration: nYnMnWnD,
 * then optionally "T" and nHnMnS, M before the "T" months and after it
 * minutes, the seconds with an optional fraction of up to nine digits
 * (appended as nanoseconds), letters of either case.  It is read whole in
 * one call, one duration appended per unit written, all with the sign of
 * the argument; a malformed one ("P", "PT", "P1H", "PT1D", "P1D2h")
 * appends nothing and gives -1.  A "P" inside an argument ("1dP2h") is
 * not read.
 * Example: with a zeroed state, dt_io_strpdtdur(&st, "-1d") == 0 and
 * st.durs[0] is -1 day; dt_io_strpdtdur(&st, "P1Y2M") == 0 and appends 1
 * year and 2 months. */
DT_EXPORT int dt_io_strpdtdur(dt_io_durstate_t *st, const char *str);
/* Append DUR to st->durs (grown in blocks of 16): 0, or -1 when its unit
 * is 0 or memory ran out.  Example: __add_dur(&st, dt_make_dtdur(
 * DT_DUR_MONTHS, 1)) == 0 with st.ndurs one larger. */
DT_EXPORT int __add_dur(dt_io_durstate_t *st, dt_dtdur_t dur);

/* Expand backslash escapes in S in place: a backslash before a, b, e, f,
 * n, r, t or v gives the control character of that letter (e: escape);
 * before any other character it stands for that character; a backslash
 * at the end is dropped.  S may be null.  Example: the text a\tb becomes
 * "a", a tab and "b". */
DT_EXPORT void dt_io_unescape(char *s);

/* Print D (UTC) in ZONE (null: UTC) by FMT (null: the default format of
 * its kind, dt_strfdt), followed by APND_CH unless that is 0 or already
 * the last byte, in one write to standard output through a 256-byte
 * buffer (longer text is cut): 0, or -1 when nothing was formatted.
 * Example: dt_io_write(2012-03-04, NULL, NULL, '\n') prints
 * "2012-03-04\n". */
DT_EXPORT int dt_io_write(dt_dt_t d, const char *fmt, zif_t zone, int apnd_ch);

DT_END_DECLS

#endif
