/* strops: internal routines (not installed). */
#ifndef KALVO_STROPS_INTERNAL_H
#define KALVO_STROPS_INTERNAL_H

#include <string.h>

#include <kalvo/strops.h>

DT_BEGIN_DECLS

/* Whether C is a decimal digit 0-9 (whatever the locale). */
static inline int digit_p(char c)
{
	return c >= '0' && c <= '9';
}

/* Consume WANT at *SP: 0 and *SP moved past it, or -1 and *SP unchanged. */
static inline int take_char(const char **sp, char want)
{
	if (**sp != want) {
		return -1;
	}
	++*sp;
	return 0;
}

/* Decimal positions of a field bounded by HI: the digits of max(HI, 10).
 * Comparisons rather than a loop, so that a constant HI folds away. */
static inline unsigned lim_positions(int32_t hi)
{
	return 2U + (hi >= 100) + (hi >= 1000) + (hi >= 10000) + (hi >= 100000) +
		(hi >= 1000000) + (hi >= 10000000) + (hi >= 100000000) + (hi >= 1000000000);
}

/* Read at most NPOS digits at SP as strtoi_lim does; STR is where the field
 * (with any padding) started and where *EP goes when no digit is there. */
static inline int32_t lim_digits(const char *str, const char *sp, const char **ep,
				   int32_t lo, int32_t hi, unsigned npos)
{
	int64_t v = 0;
	const char *p = sp;

	for (; npos > 0 && digit_p(*p); npos--) {
		v = v * 10 + (*p++ - '0');
		if (v > hi) {
			break;
		}
	}
	if (ep != NULL) {
		*ep = p == sp ? str : p;
	}
	if (p == sp) {
		return -1;
	}
	return v < lo || v > hi ? -2 : (int32_t)v;
}

/* strtoi_lim, inline for the readers, where the bounds are constants. */
static inline int32_t strtoi_lim_inline(const char *str, const char **ep, int32_t lo, int32_t hi)
{
	return lim_digits(str, str, ep, lo, hi, lim_positions(hi));
}

/* padstrtoi_lim, inline for the readers. */
static inline int32_t padstrtoi_lim_inline(const char *str, const char **ep, int32_t lo, int32_t hi)
{
	unsigned npos = lim_positions(hi);
	const char *sp = str;

	for (; npos > 0 && *sp == ' '; npos--) {
		sp++;
	}
	if (npos == 0 || !digit_p(*sp)) {
		if (ep != NULL) {
			*ep = sp;
		}
		return -1;
	}
	return lim_digits(str, sp, ep, lo, hi, npos);
}

/* Copy N characters of S into BUF, cut to BSZ; returns the characters
 * copied. */
static inline size_t put_str(char *buf, size_t bsz, const char *s, size_t n)
{
	n = n < bsz ? n : bsz;
	memcpy(buf, s, n);
	return n;
}

/* NUL-terminate text of N characters in BUF of BSZ bytes when room is
 * left. */
static inline void put_end(char *buf, size_t bsz, size_t n)
{
	if (n < bsz) {
		buf[n] = '\0';
	}
}

DT_END_DECLS

namespace kalvo {

/* Print V in at least WIDTH positions into BUF of BSZ bytes, no terminator.
 * Leading positions take the padding of a dt_spec_t pad value: zeros for
 * 0 and 1, spaces for 2, nothing for 3.  Output is cut to BSZ; returns the
 * number of characters written. */
size_t ui32tostr(char *buf, size_t bsz, uint32_t v, unsigned width, unsigned pad);

}  // namespace kalvo

#ifdef __cplusplus
/* Print one field through PRINT, straight into BUF when the room is ample,
 * else through scratch space, so that a field that does not fit is cut at
 * the buffer's end (or left out whole when WHOLE) and sets *FULL. */
template <typename F>
inline size_t put_field(char *buf, size_t room, bool whole, bool *full, F print)
{
	/* no field but a long locale name is longer; those are cut anyway */
	char tmp[32];

	if (room >= sizeof tmp) {
		return print(buf, room);
	}
	size_t n = print(tmp, sizeof tmp);
	if (n > room) {
		*full = true;
		n = whole ? 0 : room;
	}
	memcpy(buf, tmp, n);
	return n;
}
#endif

#endif
