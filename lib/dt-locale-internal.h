/* dt-locale: internal routines (not installed). */
#ifndef KALVO_DT_LOCALE_INTERNAL_H
#define KALVO_DT_LOCALE_INTERNAL_H

#include <kalvo/dt-locale.h>

DT_BEGIN_DECLS

/* How far, in bytes, the date finder (dt-io-find) looks from a search
 * character for the start of a date: its windows are signed bytes.  A
 * month or weekday name longer than this could never be found inside a
 * line, so the locale loader refuses entries with such names. */
enum { DT_FIND_WINDOW = 127 };

/* Installs four loaded tables: long weekdays, abbreviated weekdays, long
 * months, abbreviated months (null: the built-in ones). */
typedef void (*dt_locale_setter_t)(const char **lwday, const char **awday,
				   const char **lmon, const char **amon);

/* Find the entry NAME (LEN bytes) in the locale file and hand its tables
 * to SETTER.  -1 when the file cannot be used or the entry holds a name
 * longer than DT_FIND_WINDOW bytes (said on standard error; nothing is
 * installed), else 0. */
int __setlocale(const char *name, size_t len, dt_locale_setter_t setter);

DT_END_DECLS

#endif
