/* dt-io: the layer between a program's text and the core values.
 *
 * Reading: datetimes from arguments (special words such as "now", then the
 * user's input formats, then the move from the input zone to UTC), duration
 * arguments into a growing list, backslash escapes in format strings.
 * Writing: one datetime per call through a shared 256-byte buffer, and the
 * diagnostics that start with the program's tag. */
#ifndef KALVO_DT_IO_H
#define KALVO_DT_IO_H

#include <stddef.h>
#include <stdint.h>

#include <kalvo/dt-core.h>
#include <kalvo/dt-export.h>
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

/* The code of STR as a whole special word (any letter case), or NONE. */
DT_EXPORT dt_io_special_t dt_io_strpdt_special(const char *str);
/* The table entry of the LEN bytes at STR, or null. */
DT_EXPORT const struct dt_io_special_s *__strpdt_special(const char *str, size_t len);

/* A whole argument as a datetime: a special word (UTC, no zone applied), or
 * the first of the NFMTS formats that reads it (the built-in shapes when
 * NFMTS is 0), moved from ZONE (null: UTC) to UTC. Invalid when unreadable:
 * kind 0 and no time. */
DT_EXPORT dt_dt_t dt_io_strpdt(const char *str, const char *const *fmts, size_t nfmts, zif_t zone);
/* The same without special words; *EP (if EP is not null) is where reading
 * stopped. */
DT_EXPORT dt_dt_t dt_io_strpdt_ep(const char *str, const char *const *fmts, size_t nfmts, const char **ep,
				  zif_t zone);

/* Reads the next duration of STR (or of the state's continuation) into the
 * state: 0 when one was appended, -1 otherwise. Call again while st->cont
 * is set to read every duration of one argument. */
DT_EXPORT int dt_io_strpdtdur(dt_io_durstate_t *st, const char *str);
/* Appends DUR: 0, or -1 when its unit is 0 or memory ran out. */
DT_EXPORT int __add_dur(dt_io_durstate_t *st, dt_dtdur_t dur);

/* Expands backslash escapes in S in place. */
DT_EXPORT void dt_io_unescape(char *s);

/* Prints D (UTC) in ZONE (null: UTC) with FMT (null: the default format of
 * its kind), followed by APND_CH unless that is 0 or already the last byte,
 * in one write: 0, or -1 when nothing was formatted. */
DT_EXPORT int dt_io_write(dt_dt_t d, const char *fmt, zif_t zone, int apnd_ch);

/* The program's tag that every diagnostic starts with. Each program defines
 * it; the library's own definition ("kalvo") only stands in for callers that
 * do not. */
DT_EXPORT extern const char *prog;

/* "PROG: message\n" on standard error. */
DT_EXPORT void error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* The same with ": " and the text of errno before the newline when errno
 * is set. */
DT_EXPORT void serror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

DT_END_DECLS

#endif
