/* strops: bounded number reading, roman numerals, names in arrays and
 * byte-set scanning.  Nothing here allocates.  Readers report failure through
 * their result and leave *EP at the start of the text when nothing was
 * consumed; EP may be null everywhere. */
#ifndef KALVO_STROPS_H
#define KALVO_STROPS_H

#include <stddef.h>
#include <stdint.h>
#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

/* Read an unsigned decimal field of at most as many digits as max(HI, 10)
 * has.  Returns the value, -1 when no digit was read, -2 when the value
 * read lies outside [LO, HI]. */
DT_EXPORT int32_t strtoi_lim(const char *str, const char **ep, int32_t lo, int32_t hi);

/* As strtoi_lim, but leading spaces take up positions of the field. */
DT_EXPORT int32_t padstrtoi_lim(const char *str, const char **ep, int32_t lo, int32_t hi);

/* Optional "-" and digits; INT32_MIN (INT64_MIN) when no digit was read.
 * Reading stops once the magnitude reaches a tenth of the type's range,
 * so the value never overflows. */
DT_EXPORT int32_t strtoi32(const char *str, const char **ep);
DT_EXPORT int64_t strtoi64(const char *str, const char **ep);

/* Read a roman numeral (I V X L C D M, and N for 0, either case).
 * Results as for strtoi_lim. */
DT_EXPORT int32_t romstrtoi_lim(const char *str, const char **ep, int32_t lo, int32_t hi);

/* Print D as a roman numeral into BUF of BSZ bytes, without terminator.
 * Returns the number of characters written; 0 prints as nothing. */
DT_EXPORT size_t ui32tostrrom(char *buf, size_t bsz, uint32_t d);

/* Find the name of slots 1..NARR-1 of ARR that starts the text (ignoring
 * ASCII case; empty names never match).  Returns the slot, or -1. */
DT_EXPORT int strtoarri(const char *buf, const char **ep,
			const char *const *arr, size_t narr);

/* Copy the name in slot I of ARR into BUF, cut to BSZ, no terminator.
 * Returns the number of characters copied; 0 when I >= NARR. */
DT_EXPORT size_t arritostr(char *buf, size_t bsz, size_t i,
			   const char *const *arr, size_t narr);

/* Byte-set scanning over one process-wide table.  A non-null SET installs
 * a new set; a null SET reuses the set of the previous call (the empty set
 * when none was installed yet).  Not thread-safe. */
DT_EXPORT size_t xstrspn(const char *src, const char *set);
DT_EXPORT size_t xstrcspn(const char *src, const char *set);
/* First character of SRC in the set, or its terminating NUL. */
DT_EXPORT char *xstrpbrk(const char *src, const char *set);
/* As xstrpbrk; *SET_OFFS (when SET and SET_OFFS are non-null) receives the
 * offset within SET of the character found, strlen(SET) for the NUL. */
DT_EXPORT char *xstrpbrkp(const char *src, const char *set, size_t *set_offs);
/* First byte of SRC[0, LEN) in the set (NUL bytes never are), or SRC + LEN. */
DT_EXPORT char *xmempbrk(const char *src, size_t len, const char *set);

DT_END_DECLS

#endif
