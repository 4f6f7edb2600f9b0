/* strops: bounded number reading, roman numerals, names in arrays and
 * byte-set scanning.  Nothing here allocates.  Readers report failure through
 * their result and leave *EP at the start of the text when nothing was
 * consumed; EP may be null everywhere.
 *
 * Threads: everything here may be called from any number of threads at
 * once.  The byte set of the xstr* scans is kept per thread: a null SET
 * reuses the set the same thread used last. */
#ifndef KALVO_STROPS_H
#define KALVO_STROPS_H

#include <stddef.h>
#include <stdint.h>
#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

/* Read an unsigned decimal field of at most as many digits as max(HI, 10)
 * has (HI 0-2147483647, LO <= HI).  Returns the value, -1 when no digit
 * was read, -2 when the value read lies outside [LO, HI].  Example:
 * strtoi_lim("20121", &ep, 1, 12) == -2 (two digits "20" read, out of
 * range), strtoi_lim("07x", &ep, 1, 12) == 7 with ep at "x". */
DT_EXPORT int32_t strtoi_lim(const char *str, const char **ep, int32_t lo, int32_t hi);

/* As strtoi_lim, but leading spaces take up positions of the field.
 * Example: padstrtoi_lim(" 7", &ep, 1, 31) == 7 with ep behind the 7. */
DT_EXPORT int32_t padstrtoi_lim(const char *str, const char **ep, int32_t lo, int32_t hi);

/* An optional "-" and decimal digits; INT32_MIN (INT64_MIN) when no digit
 * was read.  Reading stops once the magnitude reaches a tenth of the
 * type's range, so the value never overflows: longer digit strings end
 * early with *EP on the next digit.  Example: strtoi32("-42d", &ep) == -42
 * with ep at "d". */
DT_EXPORT int32_t strtoi32(const char *str, const char **ep);
DT_EXPORT int64_t strtoi64(const char *str, const char **ep);

/* Read a roman numeral (I V X L C D M, and N for 0, either case).
 * Results as for strtoi_lim.  Example: romstrtoi_lim("mmxii", &ep, 0,
 * 4095) == 2012. */
DT_EXPORT int32_t romstrtoi_lim(const char *str, const char **ep, int32_t lo, int32_t hi);

/* Print D as a roman numeral into BUF of BSZ bytes, without terminator,
 * cut to BSZ.  Returns the number of characters written; 0 prints as
 * nothing.  Example: ui32tostrrom(buf, 8, 2012) writes "MMXII" and
 * returns 5. */
DT_EXPORT size_t ui32tostrrom(char *buf, size_t bsz, uint32_t d);

/* Skip an English ordinal suffix ("st", "nd", "rd", "th", either case)
 * after the number whose digits end at NUM + OFF_SUF; the suffix must fit
 * the number ("1st", "2nd", "11th").  Returns 0 and sets *EP behind the
 * suffix, or -1 with *EP at NUM + OFF_SUF.  Example: __ordinalp("22nd",
 * 2, &ep) == 0 with ep at the end. */
DT_EXPORT int __ordinalp(const char *num, size_t off_suf, const char **ep);

/* Append the ordinal suffix of the NUMLEN characters just printed before
 * POS, with ROOM bytes left at POS.  A zero-padded two-position number
 * ("01") loses its zero first.  Returns how many characters the output
 * grew by (0, 1 or 2).  Example: after "22" at buf, __ordtostr(buf + 2,
 * 8, 2) writes "nd" and returns 2. */
DT_EXPORT size_t __ordtostr(char *pos, size_t room, size_t numlen);

/* Find the name of slots 1..NARR-1 of ARR that starts the text (ignoring
 * ASCII case; empty names never match); *EP goes behind it.  Returns the
 * slot, or -1.  Example: strtoarri("mar 4", &ep, kvt_abbr_mon,
 * kvt_nabbr_mon) == 3. */
DT_EXPORT int strtoarri(const char *buf, const char **ep,
			const char *const *arr, size_t narr);

/* Copy the name in slot I of ARR into BUF, cut to BSZ, no terminator.
 * Returns the number of characters copied; 0 when I >= NARR.  Example:
 * arritostr(buf, 8, 3, kvf_abbr_mon, kvt_nabbr_mon) writes "Mar". */
DT_EXPORT size_t arritostr(char *buf, size_t bsz, size_t i,
			   const char *const *arr, size_t narr);

/* Byte-set scanning over one process-wide table.  A non-null SET installs
 * a new set; a null SET reuses the set of the previous call (the empty set
 * when none was installed yet).  Not thread-safe.  NUL never belongs to a
 * set. */
/* Length of the start of SRC made of (xstrspn) or free of (xstrcspn) set
 * bytes.  Example: xstrspn("  x", " ") == 2. */
DT_EXPORT size_t xstrspn(const char *src, const char *set);
DT_EXPORT size_t xstrcspn(const char *src, const char *set);
/* First character of SRC in the set, or its terminating NUL.  Example:
 * xstrpbrk("a-b", "-/") points at "-b". */
DT_EXPORT char *xstrpbrk(const char *src, const char *set);
/* As xstrpbrk; *SET_OFFS (when SET and SET_OFFS are non-null) receives the
 * offset within SET of the character found, strlen(SET) for the NUL.
 * Example: xstrpbrkp("a/b", "-/", &off) points at "/b" with off == 1. */
DT_EXPORT char *xstrpbrkp(const char *src, const char *set, size_t *set_offs);
/* First byte of SRC[0, LEN) in the set (NUL bytes never are), or SRC +
 * LEN.  Example: xmempbrk("ab\0c", 4, "c") points at "c". */
DT_EXPORT char *xmempbrk(const char *src, size_t len, const char *set);

DT_END_DECLS

#endif
