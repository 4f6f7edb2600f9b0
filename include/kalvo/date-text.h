/* date-text: reading and printing dates.
 *
 * Dates are read either in a fixed set of standard shapes (a null format),
 * through a format of specifiers, or through the name of an encoding
 * ("ymd", "ymcw", "bizda", "ywd", "yd", "daisy", "bizsi", "jdn"/"julian",
 * "ldn"/"lilian", "mdn"/"matlab"; any case) that stands for the encoding's
 * default format.  Durations are read and printed by dur-text.h.
 *
 * Threads: reading and printing may run in any number of threads at once.
 * They use the month and weekday names of dt-locale.h and the base date of
 * dt-core.h, which must not be replaced (setilocale, setflocale) while
 * they run; dt_set_base may. */
#ifndef KALVO_DATE_TEXT_H
#define KALVO_DATE_TEXT_H

#include <stddef.h>

#include <kalvo/dt-export.h>
#include <kalvo/date-core.h>

DT_BEGIN_DECLS

/* Default date formats of the encodings. */
extern DT_EXPORT const char ymd_dflt[];
extern DT_EXPORT const char ymcw_dflt[];
extern DT_EXPORT const char bizda_dflt[];
extern DT_EXPORT const char ywd_dflt[];
extern DT_EXPORT const char yd_dflt[];
extern DT_EXPORT const char daisy_dflt[];
extern DT_EXPORT const char bizsi_dflt[];

/* Format names.  An encoding name is "ymd", "ymcw", "bizda", "ywd", "yd",
 * "daisy", "bizsi", "jdn"/"julian", "ldn"/"lilian" or "mdn"/"matlab" in any
 * letter case; a format starting with "%" is never a name. */

/* The encoding (1-10) of the whole string FMT as an encoding name, 0 for
 * anything else (also "sexy" and null).  Example:
 * __trans_dfmt_special("Julian") == DT_JDN. */
DT_EXPORT int __trans_dfmt_special(const char *fmt);
/* When *FMT is an encoding name: returns its encoding and, for encodings
 * 1-7, points *FMT at that encoding's default date format (the day
 * numbers keep the name).  A null format, one starting with "%" and
 * unknown names return 0 and leave *FMT.  Example: with fmt = "ywd",
 * __trans_dfmt(&fmt) == DT_YWD and fmt is "%G-W%V-%u". */
DT_EXPORT int __trans_dfmt(const char **fmt);

/* Read a date from the start of STR.  FMT null: the standard shapes
 * "2012-03-04" (ymd), "2012-03-01-07" (ymcw: first Sunday), "2012-03-04b"
 * and "...B" (bizda, from the month's start or end), "2012-W09-7" (ywd),
 * "2012-064" (yd) and "2012-03" (ymd, day 0); years 1601-4095.  FMT an
 * encoding name: that encoding's default format.  Otherwise FMT is a
 * format of specifiers ("%Y", "%m", "%d", "%b", ...) and literals matched
 * exactly; fields missing from it stay 0, except two-digit years, which
 * take the century from the base date.  A day beyond its month is clamped
 * and the fix flag (dt_date_fix_p) set.  On success *EP is behind the text
 * used; on failure the result has encoding 0 and *EP = STR.  EP may be
 * null.  Example: dt_strpd("12 Mar 2012", "%d %b %Y", NULL) is ymd
 * 2012-03-12. */
DT_EXPORT dt_date_t dt_strpd(const char *str, const char *fmt, const char **ep);

/* Print D into BUF of BSZ bytes.  FMT null: the default format of D's
 * encoding; an encoding name: D converted to that encoding in its default
 * format; else a format of specifiers.  Day numbers (jdn, ldn, mdn) print
 * as numbers; bizsi dates, and dates with no value in the encoding asked
 * for (a Saturday as a business day, a failed conversion), print nothing.
 * Output is cut exactly at the buffer's end, except that a "%F" that does
 * not fit whole is left out and ends the output.  NUL-terminates when room
 * is left; returns the characters written, the terminator not counted.
 * Example: dt_strfd(buf, 64, "ywd", ymd 2012-01-01) writes "2011-W52-7"
 * and returns 10. */
DT_EXPORT size_t dt_strfd(char *buf, size_t bsz, const char *fmt, dt_date_t d);

DT_END_DECLS

#endif
