/* dt-text: reading and printing datetimes.
 *
 * Without a format, datetimes are read in the standard shapes: an at sign
 * and a count of seconds since 1970, or a date in the standard date shapes
 * followed by "T", a blank or a tab and a time of day ("HH:MM", "HH:MM:SS",
 * an optional fraction, 24:00:00 allowed), with an optional zone suffix
 * ("Z", "+hh", "+hh:mm", "-hhmm", "+hh:mm:ss") whose offset moves the value
 * to UTC (a suffix with a broken minute field is not taken and moves
 * nothing); or a bare time of day.  Missing fields of formatted input are
 * completed from the base datetime.
 *
 * Threads: reading and printing may run in any number of threads at once
 * (names and the base date as said in date-text.h). */
#ifndef KALVO_DT_TEXT_H
#define KALVO_DT_TEXT_H

#include <stddef.h>

#include <kalvo/dt-export.h>
#include <kalvo/dt-core.h>

DT_BEGIN_DECLS

/* Default formats of datetimes of the encodings and of epoch seconds. */
extern DT_EXPORT const char ymdhms_dflt[];
extern DT_EXPORT const char ymcwhms_dflt[];
extern DT_EXPORT const char bizdahms_dflt[];
extern DT_EXPORT const char ywdhms_dflt[];
extern DT_EXPORT const char ydhms_dflt[];
extern DT_EXPORT const char daisyhms_dflt[];
extern DT_EXPORT const char bizsihms_dflt[];
extern DT_EXPORT const char sexy_dflt[];

/* When *FMT is the name of encoding 1-7 (see date-text.h): returns the
 * encoding and points *FMT at its datetime default format (datetime
 * durations: __trans_dtdurfmt in dur-text.h).  A null format, one
 * starting with "%" and other names return 0 and leave *FMT.  Example:
 * with fmt = "ymd", __trans_dtfmt(&fmt) == DT_YMD and fmt is "%FT%T". */
DT_EXPORT int __trans_dtfmt(const char **fmt);

/* The zone suffix at STR: "Z" (0), or "+" or "-", two hour digits 0-14 and
 * optionally minutes ("mm" or ":mm", 0-59) and seconds.  Returns the
 * offset east of UTC in seconds with *EP behind what was taken; 0 with
 * *EP = STR when there is no suffix; a suffix whose minute field is
 * broken is not taken either.  Example:
 * try_zone("-05:30", &ep) == -19800 with ep at the end. */
DT_EXPORT int32_t try_zone(const char *str, const char **ep);

/* The standard shapes of the header comment, without a format: all zero
 * with *EP = STR on failure, else *EP behind the text used.  Example:
 * __strpdt_std("2012-03-04T05:06:07Z", &ep) is 2012-03-04T05:06:07. */
DT_EXPORT dt_dt_t __strpdt_std(const char *str, const char **ep);

/* Read a datetime from the start of STR.  FMT null: the standard shapes;
 * an encoding name: its datetime default ("julian", "lilian", "matlab"
 * and their short names read a day number, with a fraction of the day for
 * the Julian date); otherwise a format of date, clock, "%s" (seconds
 * since 1970) and "%Z" (zone offset) specifiers.  A zone offset moves the
 * value to UTC.  Dates take the ranges of dt_strpd.  All zero on failure
 * with *EP = STR; else *EP is behind the text used.  EP may be null.
 * Example: dt_strpdt("2012-03-04T05:06:07+01:00", NULL, NULL) is
 * 2012-03-04T04:06:07. */
DT_EXPORT dt_dt_t dt_strpdt(const char *str, const char *fmt, const char **ep);

/* Print DT by FMT into BUF of BSZ bytes.  FMT null: the default of DT's
 * kind ("%FT%T" for ymd with time, the date format without); an encoding
 * name: DT converted to that encoding; else a format of specifiers.  Day
 * numbers print as numbers (with the day fraction when there is a time);
 * bizsi, leap-second counts and values with no date in the encoding asked
 * for print nothing.  "%s%N" prints the nanoseconds since the epoch, as it
 * reads them.  NUL-terminates when room is left; returns the characters
 * written, the terminator not counted.  Example: dt_strfdt(buf, 64, "ywd",
 * 2012-03-04T05:06:07) writes "2012-W09-7T05:06:07". */
DT_EXPORT size_t dt_strfdt(char *buf, size_t bsz, const char *fmt, dt_dt_t dt);

DT_END_DECLS

#endif
