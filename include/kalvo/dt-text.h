/* dt-text: reading and printing datetimes.
 *
 * Without a format, datetimes are read in the standard shapes: an at sign
 * and a count of seconds since 1970, or a date in the standard date shapes
 * followed by "T", a blank or a tab and a time of day ("HH:MM", "HH:MM:SS",
 * an optional fraction, 24:00:00 allowed), with an optional zone suffix
 * ("Z", "+hh", "+hh:mm", "-hhmm", "+hh:mm:ss") whose offset moves the value
 * to UTC (a suffix with a broken minute field is not taken and moves
 * nothing); or a bare time of day.  Missing fields of formatted input are
 * completed from the base datetime. */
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

/* Read a datetime from STR by FMT (null: the standard shapes; an encoding
 * name: its datetime default, or a day number for "julian", "lilian",
 * "matlab" and their short names).  All zero on failure with *EP = STR;
 * else *EP is behind the text used.  EP may be null. */
DT_EXPORT dt_dt_t dt_strpdt(const char *str, const char *fmt, const char **ep);

/* Print DT by FMT (null: the default of its kind; an encoding name: DT
 * converted to that encoding) into BUF of BSZ bytes.  Day numbers print as
 * numbers (with the day fraction when there is a time); bizsi, leap-second
 * counts and values with no date in the encoding asked for print nothing.
 * "%s%N" prints the nanoseconds since the epoch, as it reads them.  NUL-terminates when
 * room is left; returns the characters written, the terminator not
 * counted. */
DT_EXPORT size_t dt_strfdt(char *buf, size_t bsz, const char *fmt, dt_dt_t dt);

DT_END_DECLS

#endif
