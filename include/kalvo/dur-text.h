/* dur-text: reading and printing date and datetime durations.
 *
 * Durations are read as a number with a unit suffix and printed either as
 * they are read or through a format whose specifiers stand for the
 * duration's fields.
 *
 * Threads: reading and printing may run in any number of threads at once. */
#ifndef KALVO_DUR_TEXT_H
#define KALVO_DUR_TEXT_H

#include <stddef.h>

#include <kalvo/dt-export.h>
#include <kalvo/date-core.h>
#include <kalvo/dt-core.h>

DT_BEGIN_DECLS

/* Default formats of date-shaped durations. */
extern DT_EXPORT const char ymddur_dflt[];
extern DT_EXPORT const char ymcwdur_dflt[];
extern DT_EXPORT const char bizdadur_dflt[];
extern DT_EXPORT const char ywddur_dflt[];
extern DT_EXPORT const char yddur_dflt[];
extern DT_EXPORT const char daisydur_dflt[];
extern DT_EXPORT const char bizsidur_dflt[];

/* Default formats of datetime durations. */
extern DT_EXPORT const char ymdhmsdur_dflt[];
extern DT_EXPORT const char ymcwhmsdur_dflt[];
extern DT_EXPORT const char bizdahmsdur_dflt[];
extern DT_EXPORT const char ywdhmsdur_dflt[];
extern DT_EXPORT const char ydhmsdur_dflt[];
extern DT_EXPORT const char daisyhmsdur_dflt[];
extern DT_EXPORT const char bizsihmsdur_dflt[];
extern DT_EXPORT const char sexydur_dflt[];

/* The same with the default formats of date-shaped durations.  Example:
 * with fmt = "ymd", __trans_ddurfmt(&fmt) == DT_YMD and fmt is
 * "%Y-%0m-%0d". */
DT_EXPORT int __trans_ddurfmt(const char **fmt);
/* The same with the default formats of datetime durations.  Example:
 * with fmt = "ymd", __trans_dtdurfmt(&fmt) == DT_YMD and fmt is
 * "%0Y-%0m-%0dT%0H:%0M:%0S". */
DT_EXPORT int __trans_dtdurfmt(const char **fmt);

/* Read a duration: an optional "/" (sets the slash flag), a signed decimal
 * count in the 32-bit range and a unit suffix: "d" (or none at the
 * end of the text) days, "b" business days, "w" weeks, "m"/"mo" months,
 * "q" quarters, "y" years, either letter case.  On failure the unit is 0
 * and *EP = STR; a count outside the signed 32-bit range also sets errno
 * to ERANGE with *EP behind the digits.  EP may be null.  Example:
 * dt_strpddur("-2mo", NULL) is -2 months. */
DT_EXPORT dt_ddur_t dt_strpddur(const char *str, const char **ep);
/* The same for datetime durations, which also take the clock units "h"
 * hours, "m" (not followed by "o") or "'" minutes, "s" or a double quote
 * seconds and "n"/"ns" nanoseconds; an "r" before the unit asks for real
 * time, leap seconds counted ("90rs").  Example:
 * dt_strpdtdur("90s", NULL) is 90 seconds. */
DT_EXPORT dt_dtdur_t dt_strpdtdur(const char *str, const char **ep);

/* Print a date duration into BUF of BSZ bytes.  Without a format, unit
 * durations print as they are read ("3d", "-2mo"); date-shaped durations
 * (from dt_ddiff) take the default format of their shape.  FMT may be an
 * encoding name (its duration default) or a format of specifiers, which
 * here stand for the duration's fields.  Returns the characters written,
 * as dt_strfd.  Example: dt_strfddur(buf, 64, NULL, -2 months) writes
 * "-2mo". */
DT_EXPORT size_t dt_strfddur(char *buf, size_t bsz, const char *fmt, dt_ddur_t dur);
/* The same for datetime durations.  Example: dt_strfdtdur(buf, 64, NULL,
 * 90 real seconds) writes "90rs". */
DT_EXPORT size_t dt_strfdtdur(char *buf, size_t bsz, const char *fmt, dt_dtdur_t dur);

DT_END_DECLS

#endif
