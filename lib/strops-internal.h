/* strops: internal routines (not installed). */
#ifndef KALVO_STROPS_INTERNAL_H
#define KALVO_STROPS_INTERNAL_H

#include <kalvo/strops.h>

DT_BEGIN_DECLS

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
