// strops: bounded number reading, roman numerals, ordinals, name arrays and
// byte-set scanning.
#include "strops-internal.h"

#include <string.h>

namespace {

inline char ascii_lower(char c)
{
	return c >= 'A' && c <= 'Z' ? (char)(c + ('a' - 'A')) : c;
}

inline void set_end(const char **ep, const char *p)
{
	if (ep != nullptr) {
		*ep = p;
	}
}

// Signed reading for both widths: the accumulator starts at the type's
// minimum, which ten times is zero in unsigned arithmetic, so the first digit
// replaces it and "no digit" leaves the sentinel.
template <typename S, typename U>
S strtoi_signed(const char *str, const char **ep, S mark)
{
	const char *p = str + (*str == '-');
	S res = (S)((U)1 << (sizeof(U) * 8 - 1));
	const char *digits = p;

	for (; digit_p(*p) && res < mark; p++) {
		res = (S)((U)res * 10U + (U)(*p - '0'));
	}
	if (p == digits) {
		set_end(ep, str);
		return res;
	}
	set_end(ep, p);
	return *str == '-' ? -res : res;
}

int rom_value(char c)
{
	switch (ascii_lower(c)) {
	case 'n': return 0;
	case 'i': return 1;
	case 'v': return 5;
	case 'x': return 10;
	case 'l': return 50;
	case 'c': return 100;
	case 'd': return 500;
	case 'm': return 1000;
	default: return -1;
	}
}

// Roman digit groups of hundreds, tens and units, indexed by the digit.
const char *const rom_grp[3][10] = {
	{"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"},
	{"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"},
	{"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"},
};

// Suffix of a number by its last digit, unless the tens digit makes it a
// teen.
const char *ord_suffix(char last, char tens)
{
	if (tens != '1') {
		switch (last) {
		case '1': return "st";
		case '2': return "nd";
		case '3': return "rd";
		default: break;
		}
	}
	return "th";
}

// The byte-set table, one per thread: a character is in the current set
// when its mark equals the generation counter.
thread_local uint8_t xset_mark[256];
thread_local uint8_t xset_gen;

// Install SET (null: keep the current one), then make NUL a member or not.
void xset_prep(const char *set, bool nul_in)
{
	if (set != nullptr || xset_gen == 0) {
		if (xset_gen == 255) {
			memset(xset_mark, 0, sizeof(xset_mark));
			xset_gen = 0;
		}
		xset_gen++;
		for (const char *s = set; s != nullptr && *s; s++) {
			xset_mark[(unsigned char)*s] = xset_gen;
		}
	}
	xset_mark[0] = nul_in ? xset_gen : (uint8_t)~xset_gen;
}

inline bool xset_has(char c)
{
	return xset_mark[(unsigned char)c] == xset_gen;
}

}  // namespace

int32_t strtoi_lim(const char *str, const char **ep, int32_t lo, int32_t hi)
{
	return strtoi_lim_inline(str, ep, lo, hi);
}

int32_t padstrtoi_lim(const char *str, const char **ep, int32_t lo, int32_t hi)
{
	return padstrtoi_lim_inline(str, ep, lo, hi);
}

int32_t strtoi32(const char *str, const char **ep)
{
	return strtoi_signed<int32_t, uint32_t>(str, ep, 214748364);
}

int64_t strtoi64(const char *str, const char **ep)
{
	return strtoi_signed<int64_t, uint64_t>(str, ep, 922337203685477580LL);
}

int32_t romstrtoi_lim(const char *str, const char **ep, int32_t lo, int32_t hi)
{
	const char *p = str;
	int64_t v = 0;

	for (int d = rom_value(*p); d >= 0; p++) {
		const int nx = rom_value(p[1]);
		v += nx > d ? -d : d;
		d = nx;
	}
	if (p == str) {
		set_end(ep, str);
		return -1;
	}
	set_end(ep, p);
	return v < lo || v > hi ? -2 : (int32_t)v;
}

size_t ui32tostrrom(char *buf, size_t bsz, uint32_t d)
{
	size_t i = 0;

	for (; d >= 1000U && i < bsz; d -= 1000U) {
		buf[i++] = 'M';
	}
	d %= 1000U;
	for (unsigned g = 0, div = 100U; g < 3 && bsz - i >= 4; g++, div /= 10U) {
		const char *s = rom_grp[g][d / div % 10U];

		/* a zero digit leaves a NUL that the next group overwrites */
		buf[i] = '\0';
		while (*s) {
			buf[i++] = *s++;
		}
	}
	return i;
}

int __ordinalp(const char *num, size_t off_suf, const char **ep)
{
	const char *p = num + off_suf;

	set_end(ep, p);
	if (off_suf == 0 || *p == '\0') {
		return -1;
	}
	if (ascii_lower(p[0]) == 't' && ascii_lower(p[1]) == 'h') {
		set_end(ep, p + 2);
		return 0;
	}
	const char *sfx = ord_suffix(p[-1], off_suf >= 2 ? p[-2] : '\0');
	if (sfx[0] != 't' && ascii_lower(p[0]) == sfx[0] &&
	    ascii_lower(p[1]) == sfx[1]) {
		set_end(ep, p + 2);
		return 0;
	}
	return -1;
}

size_t __ordtostr(char *pos, size_t room, size_t numlen)
{
	if (room < 2 || numlen == 0) {
		return 0;
	}
	const char last = pos[-1];
	const char tens = numlen >= 2 ? pos[-2] : '\0';
	const char *sfx = ord_suffix(last, tens);

	if (tens == '0' && numlen == 2) {
		/* "01" becomes "1st": the digit moves over its padding zero */
		pos[-2] = last;
		pos[-1] = sfx[0];
		pos[0] = sfx[1];
		return 1;
	}
	pos[0] = sfx[0];
	pos[1] = sfx[1];
	return 2;
}

size_t kalvo::ui32tostr(char *buf, size_t bsz, uint32_t v, unsigned width, unsigned pad)
{
	char tmp[16];
	size_t n = sizeof(tmp);

	do {
		tmp[--n] = (char)('0' + v % 10U);
		v /= 10U;
	} while (v > 0);
	if (pad != 3) {
		const char fill = pad == 2 ? ' ' : '0';
		for (; width > sizeof(tmp) - n && n > 0;) {
			tmp[--n] = fill;
		}
	}
	size_t len = sizeof(tmp) - n;
	if (len > bsz) {
		len = bsz;
	}
	memcpy(buf, tmp + n, len);
	return len;
}

int strtoarri(const char *buf, const char **ep, const char *const *arr, size_t narr)
{
	for (size_t i = 1; i < narr; i++) {
		const char *name = arr[i];
		size_t k = 0;

		if (name == nullptr || name[0] == '\0') {
			continue;
		}
		while (name[k] && ascii_lower(name[k]) == ascii_lower(buf[k])) {
			k++;
		}
		if (name[k] == '\0') {
			set_end(ep, buf + k);
			return (int)i;
		}
	}
	set_end(ep, buf);
	return -1;
}

size_t arritostr(char *buf, size_t bsz, size_t i, const char *const *arr, size_t narr)
{
	if (i >= narr || arr[i] == nullptr) {
		return 0;
	}
	size_t len = strlen(arr[i]);
	if (len > bsz) {
		len = bsz;
	}
	memcpy(buf, arr[i], len);
	return len;
}

size_t xstrspn(const char *src, const char *set)
{
	const char *p = src;

	xset_prep(set, false);
	while (xset_has(*p)) {
		p++;
	}
	return (size_t)(p - src);
}

size_t xstrcspn(const char *src, const char *set)
{
	return (size_t)(xstrpbrk(src, set) - src);
}

char *xstrpbrk(const char *src, const char *set)
{
	const char *p = src;

	xset_prep(set, true);
	while (!xset_has(*p)) {
		p++;
	}
	return const_cast<char *>(p);
}

char *xstrpbrkp(const char *src, const char *set, size_t *set_offs)
{
	char *p = xstrpbrk(src, set);

	if (set != nullptr && set_offs != nullptr) {
		const char *at = *p != '\0' ? strchr(set, *p) : nullptr;
		*set_offs = at != nullptr ? (size_t)(at - set) : strlen(set);
	}
	return p;
}

char *xmempbrk(const char *src, size_t len, const char *set)
{
	xset_prep(set, false);
	for (size_t i = 0; i < len; i++) {
		if (xset_has(src[i])) {
			return const_cast<char *>(src + i);
		}
	}
	return const_cast<char *>(src + len);
}
