/* time-text: reading and printing times of day by formats of "%"
 * specifiers.
 *
 * Threads: reading and printing may run in any number of threads at once. */
#ifndef KALVO_TIME_TEXT_H
#define KALVO_TIME_TEXT_H

#include <stddef.h>

#include <kalvo/dt-export.h>
#include <kalvo/time-core.h>

DT_BEGIN_DECLS

/* The default time format, "%H:%M:%S"; the format name "hms" (any case)
 * stands for it. */
extern DT_EXPORT const char hms_dflt[];

/* Replace a null *FMT or the name "hms" (any case) by hms_dflt.  Returns 1
 * for "hms", else 0; other formats stay.  Example: with fmt = "HMS",
 * __trans_tfmt(&fmt) == 1 and fmt is "%H:%M:%S". */
DT_EXPORT int __trans_tfmt(const char **fmt);

/* Read a time of day from the start of STR by FMT (null or "hms":
 * "%H:%M:%S"): hour 0-23 ("%I" 1-12 with "%p"), minute 0-59, second 0-60,
 * "%N" nanoseconds; literals must match exactly.  The result is set (typ
 * 1) when at least one clock field was read.  On failure 0 with *EP = STR,
 * else *EP is behind the text used; EP may be null.  Example:
 * dt_strpt("07:30 PM", "%I:%M %p", NULL) == dt_t_make(19, 30, 0, 0). */
DT_EXPORT dt_time_t dt_strpt(const char *str, const char *fmt, const char **ep);

/* Print T by FMT (null or "hms": "%H:%M:%S") into BUF of BSZ bytes.
 * NUL-terminates when room is left; returns the characters written, the
 * terminator not counted.  Example: dt_strft(buf, 16, NULL,
 * dt_t_make(9, 5, 0, 0)) writes "09:05:00" and returns 8. */
DT_EXPORT size_t dt_strft(char *buf, size_t bsz, const char *fmt, dt_time_t t);

DT_END_DECLS

#endif
