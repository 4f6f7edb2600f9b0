/* strops: internal routines (not installed). */
#ifndef KALVO_STROPS_INTERNAL_H
#define KALVO_STROPS_INTERNAL_H

#include <kalvo/strops.h>

DT_BEGIN_DECLS

/* Skip an English ordinal suffix ("st", "nd", "rd", "th", either case)
 * after the number whose digits end at NUM + OFF_SUF.  Returns 0 and sets
 * *EP behind the suffix, or -1 with *EP at NUM + OFF_SUF. */
int __ordinalp(const char *num, size_t off_suf, const char **ep);

/* Append an ordinal suffix to the NUMLEN characters just printed before
 * POS, with ROOM bytes left at POS.  A zero-padded two-position number
 * ("01") loses its zero first.  Only the number itself is examined.
 * Returns the number of characters the output grew by (0, 1 or 2). */
size_t __ordtostr(char *pos, size_t room, size_t numlen);

/* Print V in at least WIDTH positions into BUF of BSZ bytes, no terminator.
 * Leading positions take the padding of a dt_spec_t pad value: zeros for
 * 0 and 1, spaces for 2, nothing for 3.  Output is cut to BSZ; returns the
 * number of characters written. */
size_t __ui32tostr(char *buf, size_t bsz, uint32_t v, unsigned width, unsigned pad);

/* Consume WANT at *SP: 0 and *SP moved past it, or -1 and *SP unchanged. */
static inline int __take_char(const char **sp, char want)
{
	if (**sp != want) {
		return -1;
	}
	++*sp;
	return 0;
}

DT_END_DECLS

#endif
