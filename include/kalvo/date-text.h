/* date-text: reading and printing dates and date durations.
 *
 * Dates are read either in a fixed set of standard shapes (a null format),
 * through a format of specifiers, or through the name of an encoding
 * ("ymd", "ymcw", "bizda", "ywd", "yd", "daisy", "bizsi", "jdn"/"julian",
 * "ldn"/"lilian", "mdn"/"matlab"; any case) that stands for the encoding's
 * default format.  Durations are read as a number with a unit suffix. */
#ifndef KALVO_DATE_TEXT_H
#define KALVO_DATE_TEXT_H

#include <stddef.h>

#include <kalvo/dt-export.h>
#include <kalvo/date-core.h>
#include <kalvo/dt-core.h>

DT_BEGIN_DECLS

/* Default date formats of the encodings. */
extern DT_EXPORT const char ymd_dflt[];
extern DT_EXPORT const char ymcw_dflt[];
extern DT_EXPORT const char bizda_dflt[];
extern DT_EXPORT const char ywd_dflt[];
extern DT_EXPORT const char yd_dflt[];
extern DT_EXPORT const char daisy_dflt[];
extern DT_EXPORT const char bizsi_dflt[];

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

/* Read a date from STR by FMT (null: the standard shapes).  On failure the
 * result has encoding 0 and *EP = STR; else *EP is behind the text used.
 * EP may be null. */
DT_EXPORT dt_date_t dt_strpd(const char *str, const char *fmt, const char **ep);

/* Print D by FMT (null: the default format of D's encoding; an encoding
 * name: D converted to that encoding in its default format) into BUF of BSZ
 * bytes.  Day numbers (jdn, ldn, mdn) print as numbers without a format;
 * bizsi dates, and dates that have no value in the encoding asked for (a
 * Saturday or Sunday as a business day, a failed conversion), print
 * nothing.  Output is cut exactly at the buffer's end, except that a
 * "%F" that does not fit whole is left out and ends the output.
 * NUL-terminates when room is left; returns the characters written, the
 * terminator not counted. */
DT_EXPORT size_t dt_strfd(char *buf, size_t bsz, const char *fmt, dt_date_t d);

/* Read a duration: a decimal count (with an optional leading "/") and a
 * unit suffix.  Unit 0 on failure, with *EP = STR (errno ERANGE and *EP
 * behind the digits for a count outside the signed 32-bit range). */
DT_EXPORT dt_ddur_t dt_strpddur(const char *str, const char **ep);
DT_EXPORT dt_dtdur_t dt_strpdtdur(const char *str, const char **ep);

/* Print a duration by FMT; a null format or an encoding name picks a
 * default.  Without a format, unit durations print as they are read
 * ("3d", "-2mo", "90rs").  Returns the characters written, as dt_strfd. */
DT_EXPORT size_t dt_strfddur(char *buf, size_t bsz, const char *fmt, dt_ddur_t dur);
DT_EXPORT size_t dt_strfdtdur(char *buf, size_t bsz, const char *fmt, dt_dtdur_t dur);

DT_END_DECLS

#endif
