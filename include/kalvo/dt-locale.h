/* dt-locale: month and weekday name tables.
 * Readers look names up in the input tables (kvt_*), printers take them from
 * the output tables (kvf_*).  Both start as the built-in English names and
 * can be replaced from the locale file, an entry of which is a line with the
 * locale's name followed by four lines of names (abbreviated weekdays, long
 * weekdays, abbreviated months, long months; Monday and January first),
 * separated by control characters such as tabs.
 * Tables are indexed by weekday (1 Monday .. 7 Sunday) or month
 * (1 .. 12); slot 0 holds a placeholder that reading never matches.
 *
 * Threads: loading and restoring (setilocale, setflocale) run one at a time
 * (they take a lock), but they free the tables they replace: no other thread
 * may read or print names meanwhile.  Load locales before starting threads
 * that read or print; the tables may then be used by all of them at once. */
#ifndef KALVO_DT_LOCALE_H
#define KALVO_DT_LOCALE_H

#include <stddef.h>
#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

/* Shortest and longest name length (in bytes) of a table. */
typedef struct {
	size_t min;
	size_t max;
} kvt_range_t;

/* input tables */
extern DT_EXPORT const char *const *kvt_long_wday;
extern DT_EXPORT const char *const *kvt_abbr_wday;
extern DT_EXPORT const char *const *kvt_long_mon;
extern DT_EXPORT const char *const *kvt_abbr_mon;
/* output tables */
extern DT_EXPORT const char *const *kvf_long_wday;
extern DT_EXPORT const char *const *kvf_abbr_wday;
extern DT_EXPORT const char *const *kvf_long_mon;
extern DT_EXPORT const char *const *kvf_abbr_mon;
/* one-letter codes, indexed by weekday or month; never replaced */
extern DT_EXPORT const char kvt_abab_wday[];
extern DT_EXPORT const char kvt_abab_mon[];

/* slot counts; they stay the same when a locale is loaded */
extern DT_EXPORT const size_t kvt_nlong_wday;
extern DT_EXPORT const size_t kvt_nabbr_wday;
extern DT_EXPORT const size_t kvt_nlong_mon;
extern DT_EXPORT const size_t kvt_nabbr_mon;
/* lengths of the one-letter strings including their NUL */
extern DT_EXPORT const size_t kvt_nabab_wday;
extern DT_EXPORT const size_t kvt_nabab_mon;

/* name length ranges of the current input tables */
extern DT_EXPORT kvt_range_t kvt_rlong_wday;
extern DT_EXPORT kvt_range_t kvt_rabbr_wday;
extern DT_EXPORT kvt_range_t kvt_rlong_mon;
extern DT_EXPORT kvt_range_t kvt_rabbr_mon;

/* Load locale NAME from the locale file (LOCALE_FILE, else the build-time
 * path) into the input (setilocale) or output (setflocale) tables, and for
 * input also the length ranges.  A null or empty NAME restores the
 * built-in tables and frees loaded ones; call it so before exit.  Returns
 * -1 when the file cannot be opened or read, or when the entry holds a
 * name longer than 127 bytes (more than the date finder can look back
 * over; the entry is refused with a message on standard error), 0
 * otherwise (a name not in the file leaves the tables as they are).  On
 * -1 the tables stay as they are.  Not thread-safe.  Example:
 * with an entry "de" in the file, setilocale("de") == 0 and "%B" then
 * reads "März" as 3 while printing stays English. */
DT_EXPORT int setilocale(const char *name);
DT_EXPORT int setflocale(const char *name);

DT_END_DECLS

#endif
