// dt-io-find: search keys of input formats and the search of lines for
// the dates and datetimes they read.
#include <kalvo/dt-io-find.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include <kalvo/dt-locale.h>
#include <kalvo/dt-text.h>
#include <kalvo/dt-zone.h>
#include <kalvo/strops.h>

#include "calendar-kernel.h"
#include "date-text-internal.h"
#include "dt-io-find-internal.h"
#include "dt-locale-internal.h"
#include <kalvo/token.h>

namespace {

// Kind bits collected while a format is walked.
enum : uint16_t {
	KIND_DIGITS = DT_GREP_DIGITS,
	KIND_ORDINAL = 2U,
};

// A window start beyond its end: a name whose position is not known.
constexpr int8_t no_position = 1;

// Window offsets are signed bytes: they reach DT_FIND_WINDOW bytes either
// way, one more backwards.
static_assert(DT_FIND_WINDOW <= INT8_MAX, "window offsets fit a signed byte");
constexpr int window_back = -DT_FIND_WINDOW - 1;

int8_t clamp8(int v)
{
	return static_cast<int8_t>(v < window_back ? window_back : v);
}

struct walker {
	int lo = 0;	// earliest start, relative to the current position
	int hi = 0;	// latest start
	uint16_t kinds = 0;
	// remembered positions of the name kinds, in the order of precedence
	int8_t pos[5] = {no_position, no_position, no_position, no_position, no_position};

	void move(int a, int b, uint16_t kind)
	{
		hi -= a;
		lo -= b;
		kinds |= kind;
	}
	void name(int slot, uint16_t kind, size_t a, size_t b)
	{
		if (lo == hi && !(kinds & kind)) {
			pos[slot] = clamp8(lo);
		}
		move(static_cast<int>(a), static_cast<int>(b), kind);
	}
	// A weekday or month name (KIND at SLOT) in style ABBR of lengths R;
	// its one-letter style is the kind twice as large, at SLOT + 3.
	void name_of(unsigned abbr, int slot, uint16_t kind, kvt_range_t r)
	{
		if (abbr == DT_SPEC_ABBR_ONE) {
			name(slot + 3, static_cast<uint16_t>(kind * 2U), 1, 1);
		} else {
			name(slot, kind, r.min, r.max);
		}
	}
};

// Name kinds by precedence: weekday name, month name, AM/PM, one-letter
// weekday, one-letter month.
constexpr uint16_t name_kinds[5] = {
	DT_GREP_WDAY_NAME, DT_GREP_MON_NAME, DT_GREP_AMPM, DT_GREP_WDAY_ONE, DT_GREP_MON_ONE,
};

dt_grep_atom_t finish(const walker &w, char needle, const char *fmt)
{
	dt_grep_atom_t a{};
	a.fmt = fmt;
	if (needle != '\0') {
		a.needle = needle;
		a.off_min = clamp8(w.lo);
		a.off_max = clamp8(w.hi);
		return a;
	}
	if (w.lo == 0 && w.hi == 0) {
		return a;
	}
	if ((w.kinds & ~(KIND_DIGITS | KIND_ORDINAL)) == 0U) {
		a.needle = 1;
		a.flags = (w.kinds & KIND_ORDINAL) ? DT_GREP_ORDINALS : DT_GREP_DIGITS;
		a.off_min = static_cast<int8_t>(-w.hi > DT_FIND_WINDOW ? DT_FIND_WINDOW : -w.hi);
		a.off_max = static_cast<int8_t>(-w.lo > DT_FIND_WINDOW ? DT_FIND_WINDOW : -w.lo);
		return a;
	}
	for (int i = 0; i < 5; i++) {
		if (w.kinds & name_kinds[i]) {
			a.needle = 1;
			a.flags = name_kinds[i];
			a.off_min = w.pos[i];
			a.off_max = w.pos[i] == no_position ? 0 : w.pos[i];
			break;
		}
	}
	return a;
}

constexpr const char *name_letters(uint16_t kind)
{
	switch (kind) {
	case DT_GREP_WDAY_NAME:
		return "FMSTWfmstw";
	case DT_GREP_WDAY_ONE:
		return "MTWRFAS";
	case DT_GREP_MON_NAME:
		return "ADFJMNOSadfjmnos";
	case DT_GREP_MON_ONE:
		return "FGHJKMNQUVXZ";
	default:
		return nullptr;
	}
}

// The reading at START (END: the line's end, a NUL); DIRECT lets the
// built-in shapes take the direct reader of the commonest one.
dt_dt_t try_at(const char *start, const char *end, const char *fmt, const char **ep, bool direct)
{
	dt_dt_t d;
	if (fmt == nullptr && direct && kalvo_find::read_iso_datetime_in(start, end, &d, ep)) {
		return d;
	}
	return dt_strpdt(start, fmt, ep);
}

// Tries the starts [FROM, TO] (inside [LINE, END)) in increasing order.
dt_dt_t try_window(const char *line, const char *end, const char *from, const char *to, const char *fmt,
		   const char **sp, const char **ep, bool direct)
{
	if (from < line) {
		from = line;
	}
	for (const char *s = from; s <= to && s < end; s++) {
		dt_dt_t d = try_at(s, end, fmt, ep, direct);
		if (dt_date_valid_p(d.d)) {
			*sp = s;
			return d;
		}
	}
	return dt_dt_t{};
}

// The first byte of [P, END) in SET, or END; the byte at END is NUL. The
// library's string scan is much faster than a byte loop, and a NUL inside
// the text only makes it start again behind it.
const char *next_of(const char *p, const char *end, const char *set)
{
	for (;;) {
		p += std::strcspn(p, set);
		if (p >= end || *p != '\0') {
			return p;
		}
		p++;
	}
}

// Character atoms: every hit of a needle character, by position.
dt_dt_t find_char_atoms(const char *line, const char *end, const dt_grep_needle_t *n, size_t first,
			const char **sp, const char **ep, bool direct)
{
	const char *set = n->needle + first;
	if (*set == '\0') {
		return dt_dt_t{};
	}
	// one distinct character: the plain byte search is the fastest
	bool one_char = true;
	for (const char *c = set + 1; *c != '\0'; c++) {
		one_char = one_char && *c == set[0];
	}
	for (const char *p = line; p < end; p++) {
		p = one_char ? static_cast<const char *>(std::memchr(p, set[0], static_cast<size_t>(end - p)))
			     : next_of(p, end, set);
		if (p == nullptr || p >= end) {
			break;
		}
		for (size_t i = first; i < n->nneedle; i++) {
			if (n->needle[i] != *p) {
				continue;
			}
			const dt_grep_atom_t &a = n->atoms[i];
			dt_dt_t d = try_window(line, end, p + a.off_min, p + a.off_max, a.fmt, sp, ep, direct);
			if (dt_date_valid_p(d.d)) {
				return d;
			}
		}
	}
	return dt_dt_t{};
}

// Length of the run of digits at P, counting ordinal suffixes like digits
// when ORDINALS; *N receives the number of positions counted.
const char *digit_run_end(const char *p, const char *end, bool ordinals, int *n)
{
	*n = 0;
	while (p < end) {
		if (digit_p(*p)) {
			p++;
		} else if (ordinals && p + 1 < end &&
			   ((p[0] == 'n' && p[1] == 'd') || (p[0] == 'r' && p[1] == 'd') ||
			    (p[0] == 's' && p[1] == 't') || (p[0] == 't' && p[1] == 'h'))) {
			p += 2;
		} else {
			break;
		}
		++*n;
	}
	return p;
}

dt_dt_t find_special(const char *line, const char *end, const dt_grep_atom_t &a, const char **sp,
		     const char **ep, bool direct)
{
	switch (a.flags) {
	case DT_GREP_DIGITS:
	case DT_GREP_ORDINALS: {
		// only the line's first run of digits is examined
		const char *run = line;
		while (run < end && !digit_p(*run)) {
			run++;
		}
		int n;
		digit_run_end(run, end, a.flags == DT_GREP_ORDINALS, &n);
		if (n == 0 || n < a.off_min) {
			return dt_dt_t{};
		}
		return try_window(line, end, run, run, a.fmt, sp, ep, direct);
	}
	case DT_GREP_WDAY_NAME:
	case DT_GREP_WDAY_ONE:
	case DT_GREP_MON_NAME:
	case DT_GREP_MON_ONE: {
		if (a.off_min > a.off_max) {
			return dt_dt_t{};
		}
		const char *letters = name_letters(a.flags);
		for (const char *q = line; q < end; q++) {
			q = xmempbrk(q, static_cast<size_t>(end - q), letters);
			if (q >= end) {
				break;
			}
			if (q + a.off_min < line || q + a.off_max > end) {
				continue;
			}
			dt_dt_t d = try_window(line, end, q + a.off_min, q + a.off_max, a.fmt, sp, ep, direct);
			if (dt_date_valid_p(d.d)) {
				return d;
			}
		}
		return dt_dt_t{};
	}
	default:
		// AM/PM markers alone say nothing about where a date is
		return dt_dt_t{};
	}
}

} // namespace

namespace {

// The fields read, checked as the built-in shapes check them: a day and
// time of the years the reader takes, those of the day counts (1601 on).
inline bool make_datetime(unsigned y, unsigned m, unsigned day, unsigned h, unsigned mi, unsigned sec,
			  dt_dt_t *d)
{
	if (y < 1601 || y > 4095 || m < 1 || m > 12 || day < 1 || (day > 28 && day > cal::month_days(y, m)) || h > 23 ||
		mi > 59 || sec > 59) {
		return false;
	}
	d->d = dt_make_date(DT_YMD, dt_make_ymd(y, m, day)) | DT_HAS_TIME_BIT;
	d->t = dt_t_pack(h, mi, sec, 0) | 1U;
	return true;
}

// Eight bytes of text matched against a template at once: X holds the
// template's bytes ('0' for a digit, 0 for a byte not looked at), ADD 0x76
// for a digit, 0x7F for a fixed byte and 0 for one not looked at, KEEP 0xFF
// where a byte is looked at. After W ^ X a digit is 0-9 and a fixed byte
// that matches 0; adding ADD sets a byte's top bit for any other value.
// The lowest wrong byte is always told (nothing below it carries), which
// is all a match needs.
struct lanes {
	uint64_t x = 0;
	uint64_t add = 0;
	uint64_t keep = 0;
};

constexpr lanes lanes_of(const char (&tmpl)[9])
{
	lanes l;
	for (int i = 0; i < 8; i++) {
		const auto c = static_cast<unsigned char>(tmpl[i]);
		const int at = 8 * i;
		if (c == '?') {
			continue;
		}
		l.x |= uint64_t{c} << at;
		l.add |= uint64_t{c == '0' ? 0x76U : 0x7FU} << at;
		l.keep |= uint64_t{0xFFU} << at;
	}
	return l;
}

// The template's bytes of W as numbers (digits 0-9, matching fixed bytes
// 0, the rest 0), or all ones when a byte does not match.
inline uint64_t matched(uint64_t w, const lanes &l)
{
	const uint64_t v = (w ^ l.x) & l.keep;
	return ((v + l.add) | v) & 0x8080808080808080U ? ~uint64_t{0} : v;
}

inline uint64_t load8(const char *p)
{
	uint64_t w;
	std::memcpy(&w, p, sizeof w);
	return w;
}

// Byte K of W.
inline unsigned byte_of(uint64_t w, int k)
{
	return static_cast<unsigned>(w >> (8 * k)) & 0xFFU;
}

// read_iso_datetime_in of a text that reaches byte 19 (the line's end at
// byte 19 or later): its bytes matched eight at a time, no calls (inlined
// into the line's shortcut as a leaf).
[[gnu::always_inline]] inline bool read_iso_datetime_wide(const char *s, dt_dt_t *d, const char **ep)
{
	// YYYY-MM- DDTHH:MM and, overlapping, H:MM:SS with the end byte
	static constexpr lanes first = lanes_of("0000-00-");
	static constexpr lanes second = lanes_of("00?00:00");
	static constexpr lanes third = lanes_of("0:00:00?");
	const uint64_t a = matched(load8(s), first);
	const uint64_t b = matched(load8(s + 8), second);
	const uint64_t c = matched(load8(s + 12), third);
	// a match leaves every byte below 10: a top bit is a mismatch
	if (((a | b | c) >> 63) != 0) {
		return false;
	}
	const char sep = s[10];
	const char stop = s[19];
	if ((sep != 'T' && sep != ' ') || (stop != '\0' && stop != ' ' && stop != '\t')) {
		return false;
	}
	// byte K of W * 10 + (W >> 8) is the two digits at K and K + 1
	// (at most 99: no byte carries into the next)
	const uint64_t pa = a * 10U + (a >> 8);
	const uint64_t pb = b * 10U + (b >> 8);
	const uint64_t pc = c * 10U + (c >> 8);
	if (!make_datetime(byte_of(pa, 0) * 100U + byte_of(pa, 2), byte_of(pa, 5), byte_of(pb, 0),
		    byte_of(pb, 3), byte_of(pb, 6), byte_of(pc, 5), d)) {
		return false;
	}
	*ep = s + 19;
	return true;
}

} // namespace

namespace kalvo_find {

bool read_iso_datetime(const char *s, dt_dt_t *d, const char **ep)
{
	const auto *u = reinterpret_cast<const unsigned char *>(s);
	// the digit at I as its value, above 9 for any other byte
	auto at = [u](int i) { return static_cast<unsigned>(u[i]) - '0'; };
	auto two = [&at](int i) { return at(i) * 10U + at(i + 1); };
	// in order, so that nothing past a NUL is read: digits, the fixed
	// characters, then an end the reader stops at
	if (at(0) > 9U || at(1) > 9U || at(2) > 9U || at(3) > 9U || u[4] != '-' || at(5) > 9U || at(6) > 9U ||
	    u[7] != '-' || at(8) > 9U || at(9) > 9U || (u[10] != 'T' && u[10] != ' ') || at(11) > 9U ||
	    at(12) > 9U || u[13] != ':' || at(14) > 9U || at(15) > 9U || u[16] != ':' || at(17) > 9U ||
	    at(18) > 9U || (u[19] != '\0' && u[19] != ' ' && u[19] != '\t')) {
		return false;
	}
	return make_datetime(two(0) * 100U + two(2), two(5), two(8), two(11), two(14), two(17), d) &&
	       (*ep = s + 19, true);
}


bool read_iso_datetime_in(const char *s, const char *end, dt_dt_t *d, const char **ep)
{
	// bytes 0-19 are there to be read only when the line's end (a NUL) is
	// not before byte 19; a shorter text is the careful reader's
	if constexpr (std::endian::native != std::endian::little) {
		return read_iso_datetime(s, d, ep);
	} else {
		return end - s < 19 ? read_iso_datetime(s, d, ep) : read_iso_datetime_wide(s, d, ep);
	}
}

} // namespace kalvo_find


dt_grep_atom_t calc_grep_atom(const char *fmt)
{
	walker w;
	if (fmt == nullptr) {
		w.lo = w.hi = -4;
		return finish(w, '-', nullptr);
	}
	const char *f = fmt;
	switch (__trans_dfmt(&f)) {
	case DT_JDN:
	case DT_LDN:
	case DT_MDN: {
		dt_grep_atom_t a{};
		a.needle = 1;
		a.flags = DT_GREP_DIGITS;
		a.off_min = 1;
		a.off_max = 10;
		a.fmt = fmt;
		return a;
	}
	default:
		break;
	}

	while (*f != '\0') {
		const char *next;
		dt_spec_t s = __tok_spec(f, &next);
		const unsigned abbr = dt_spec_abbr(s);
		switch (dt_spec_kind(s)) {
		case DT_SPEC_NONE:
			return finish(w, *f, fmt);
		case DT_SPEC_PERCENT:
			return finish(w, '%', fmt);
		case DT_SPEC_TAB:
			return finish(w, '\t', fmt);
		case DT_SPEC_NEWLINE:
			return finish(w, '\n', fmt);
		case DT_SPEC_QTR_NAME:
			return finish(w, 'Q', fmt);
		case DT_SPEC_STD:
			w.lo = w.hi = -4;
			return finish(w, '-', fmt);
		case DT_SPEC_HMS:
			w.lo = -2;
			w.hi = -1;
			return finish(w, ':', fmt);
		case DT_SPEC_YEAR: {
			int n = abbr == DT_SPEC_ABBR_LONG ? 4 : abbr == DT_SPEC_ABBR_ONE ? 1 : 2;
			w.move(n, n, KIND_DIGITS);
			break;
		}
		case DT_SPEC_MON:
		case DT_SPEC_MDAY:
		case DT_SPEC_WDAY:
		case DT_SPEC_CNT_WDAY:
		case DT_SPEC_CNT_WEEK:
		case DT_SPEC_QTR:
		case DT_SPEC_HOUR:
		case DT_SPEC_MIN:
		case DT_SPEC_SEC:
			w.move(1, 2, KIND_DIGITS);
			break;
		case DT_SPEC_YDAY:
			w.move(1, 3, KIND_DIGITS);
			break;
		case DT_SPEC_EPOCH:
			w.move(1, 10, KIND_DIGITS);
			break;
		case DT_SPEC_WDAY_NAME:
			w.name_of(abbr, 0, DT_GREP_WDAY_NAME, abbr == DT_SPEC_ABBR_LONG ? kvt_rlong_wday : kvt_rabbr_wday);
			break;
		case DT_SPEC_MON_NAME:
			w.name_of(abbr, 1, DT_GREP_MON_NAME, abbr == DT_SPEC_ABBR_LONG ? kvt_rlong_mon : kvt_rabbr_mon);
			break;
		case DT_SPEC_AMPM:
			w.name(2, DT_GREP_AMPM, 2, 2);
			break;
		default:
			// nanoseconds, zones and %s%N move nothing
			break;
		}
		if (dt_spec_ord(s)) {
			w.lo -= 2;
			w.kinds |= KIND_ORDINAL;
		}
		f = next;
	}
	return finish(w, '\0', fmt);
}

dt_grep_needle_t build_needle(void *buf, size_t cap, const char *const *fmts, size_t nfmts)
{
	dt_grep_needle_t n{};
	auto *bytes = static_cast<char *>(buf);
	n.needle = bytes;
	n.atoms = reinterpret_cast<dt_grep_atom_t *>(bytes + ((cap + 1U + 7U) & ~size_t{7}));

	auto insert = [&n, cap](dt_grep_atom_t a) {
		if (a.needle == '\0' || n.nneedle >= cap) {
			return;
		}
		// after every atom with a smaller or equal character
		size_t at = n.nneedle;
		while (at > 0 && static_cast<unsigned char>(n.needle[at - 1]) > static_cast<unsigned char>(a.needle)) {
			at--;
		}
		std::memmove(n.needle + at + 1, n.needle + at, n.nneedle - at);
		std::memmove(n.atoms + at + 1, n.atoms + at, (n.nneedle - at) * sizeof(*n.atoms));
		n.needle[at] = a.needle;
		n.atoms[at] = a;
		n.nneedle++;
	};

	if (nfmts == 0) {
		insert(calc_grep_atom(nullptr));
		dt_grep_atom_t t{};
		t.needle = ':';
		t.off_min = -2;
		t.off_max = -1;
		insert(t);
	}
	for (size_t i = 0; i < nfmts; i++) {
		insert(calc_grep_atom(fmts[i]));
	}
	n.needle[n.nneedle] = '\0';
	return n;
}

namespace {

// Whether N is the needle of no formats: the built-in date shape at "-"
// (window -4..-4) and the built-in time shapes at ":".
bool builtin_needle_p(const dt_grep_needle_t *n)
{
	return n->nneedle == 2 && n->needle[0] == '-' && n->needle[1] == ':' && n->atoms[0].fmt == nullptr &&
	       n->atoms[0].off_min == -4 && n->atoms[0].off_max == -4 && n->atoms[1].fmt == nullptr;
}

// The search of the line [LINE, END) by the needle's atoms.
[[gnu::noinline]] dt_dt_t search(const char *line, const char *end, const dt_grep_needle_t *needle, const char **sp,
				 const char **ep, bool direct);

// A line that starts with the commonest datetime: with the built-in
// needle the search's first hit is its "-" at byte 4, whose only start is
// the line's, so the search would read it there too. True with the value
// in *D; no calls.
[[gnu::always_inline]] inline bool line_shortcut(const char *line, size_t len, const dt_grep_needle_t *needle,
	dt_dt_t *d, const char **sp, const char **ep)
{
	if constexpr (std::endian::native != std::endian::little) {
		return false;
	} else {
		// bytes 0-19 are there: the line's end (a NUL) is at 19 or later
		if (len >= 19 && static_cast<unsigned>(*line - '0') <= 9U && builtin_needle_p(needle) &&
			read_iso_datetime_wide(line, d, ep)) {
			*sp = line;
			return true;
		}
		return false;
	}
}

} // namespace

dt_dt_t kalvo_find::find_in_line(const char *line, size_t len, const dt_grep_needle_t *needle, const char **sp,
				 const char **ep, bool direct)
{
	dt_dt_t first;
	if (direct && line_shortcut(line, len, needle, &first, sp, ep)) {
		return first;
	}
	return search(line, line + len, needle, sp, ep, direct);
}

namespace {

// dt_io_find_strpdt2 past the shortcut, out of line: the shortcut saves no
// registers for it.
[[gnu::noinline]] dt_dt_t find_strpdt2_rest(const char *line, size_t len, const dt_grep_needle_t *needle,
	const char **sp, const char **ep, zif_t zone)
{
	const dt_dt_t d = search(line, line + len, needle, sp, ep, true);
	return zone != nullptr ? dtz_forgetz(d, zone) : d;
}

dt_dt_t search(const char *line, const char *end, const dt_grep_needle_t *needle, const char **sp,
	       const char **ep, bool direct)
{
	const char *s = line;
	const char *e = line;
	// the special atoms, character 1, come first in the needle
	size_t nspecial = 0;
	while (nspecial < needle->nneedle && needle->needle[nspecial] == 1) {
		nspecial++;
	}
	dt_dt_t d = find_char_atoms(line, end, needle, nspecial, &s, &e, direct);
	for (size_t i = 0; i < nspecial && !dt_date_valid_p(d.d); i++) {
		d = find_special(line, end, needle->atoms[i], &s, &e, direct);
	}
	if (!dt_date_valid_p(d.d)) {
		s = e = line;
	}
	*sp = s;
	*ep = e;
	return d;
}

} // namespace

dt_dt_t dt_io_find_strpdt2(const char *line, size_t len, const dt_grep_needle_t *needle, const char **sp,
			   const char **ep, zif_t zone)
{
	dt_dt_t d;
	if (!line_shortcut(line, len, needle, &d, sp, ep)) {
		return find_strpdt2_rest(line, len, needle, sp, ep, zone);
	}
	return zone != nullptr ? dtz_forgetz(d, zone) : d;
}

dt_dt_t dt_io_find_strpdt(const char *str, const char *const *fmts, size_t nfmts, const char *needle_str,
			  int needle_off, const char **sp, const char **ep, zif_t zone)
{
	auto read_at = [fmts, nfmts, ep](const char *at) {
		if (nfmts == 0) {
			return dt_strpdt(at, nullptr, ep);
		}
		dt_dt_t d{};
		for (size_t i = 0; i < nfmts && !dt_date_valid_p(d.d); i++) {
			d = dt_strpdt(at, fmts[i], ep);
		}
		return d;
	};
	dt_dt_t d = read_at(str);
	if (dt_date_valid_p(d.d)) {
		*sp = str;
		return dtz_forgetz(d, zone);
	}
	size_t len = std::strlen(str);
	for (const char *hit = needle_str != nullptr && *needle_str != '\0' ? std::strstr(str, needle_str) : nullptr;
	     hit != nullptr; hit = std::strstr(hit + 1, needle_str)) {
		const char *at = hit + needle_off;
		if (at < str || at >= str + len) {
			continue;
		}
		d = read_at(at);
		if (dt_date_valid_p(d.d)) {
			*sp = at;
			return dtz_forgetz(d, zone);
		}
	}
	*sp = nullptr;
	return d;
}
