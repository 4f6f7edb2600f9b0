#include <kalvo/dt-io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <kalvo/date-text.h>
#include <kalvo/dur-text.h>
#include <kalvo/dt-text.h>
#include <kalvo/dt-zone.h>

#include "dt-io-find-internal.h"
#include "strops-internal.h"

namespace {

constexpr dt_io_special_s specials[] = {
	{"now", DT_IO_SPECIAL_NOW},
	{"today", DT_IO_SPECIAL_TODAY},
	{"date", DT_IO_SPECIAL_TODAY},
	{"time", DT_IO_SPECIAL_TIME},
	{"tomo", DT_IO_SPECIAL_TOMORROW},
	{"tomorrow", DT_IO_SPECIAL_TOMORROW},
	{"yest", DT_IO_SPECIAL_YESTERDAY},
	{"yday", DT_IO_SPECIAL_YESTERDAY},
	{"yesterday", DT_IO_SPECIAL_YESTERDAY},
};

// Days added to today's date, by special code.
constexpr int special_day_offset[] = {0, 0, 0, 0, -1, 1};

char fold(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace

dt_dt_t dt_io_special(dt_io_special_t code, zif_t zone)
{
	dt_dt_t now = dt_datetime(DT_YMD);
	if (zone != nullptr) {
		now = dtz_enrichz(now, zone);
		now.d &= ~(DT_ZONE_FIXED_BIT | DT_ZDIFF_NEG_BIT | DT_ZDIFF_MASK);
	}
	dt_dt_t res = now;
	switch (code) {
	case DT_IO_SPECIAL_TIME:
		res.d = DT_HAS_TIME_BIT;
		break;
	case DT_IO_SPECIAL_NOW:
		break;
	default:
		res.d = dt_dadd(now.d & ~DT_HAS_TIME_BIT, dt_make_ddur(DT_DUR_DAYS, special_day_offset[code]));
		res.t = 0U;
		break;
	}
	return res;
}

namespace {

dt_dt_t read_with_formats(const char *str, const char *const *fmts, size_t nfmts, const char **ep)
{
	if (nfmts == 0) {
		return dt_strpdt(str, nullptr, ep);
	}
	dt_dt_t res{};
	for (size_t i = 0; i < nfmts; i++) {
		res = dt_strpdt(str, fmts[i], ep);
		if (dt_date_valid_p(res.d)) {
			break;
		}
	}
	return res;
}

// The duration array grows in blocks of 16 zeroed records.
constexpr size_t durs_block = 16;

struct designator {
	char letter;
	dt_durtyp_t unit;
};

// The units of an ISO 8601 duration in the order they must come: before
// the "T" M is months, after it minutes.
constexpr designator iso_date_units[] = {
	{'Y', DT_DUR_YEARS}, {'M', DT_DUR_MONTHS}, {'W', DT_DUR_WEEKS}, {'D', DT_DUR_DAYS},
};
constexpr designator iso_time_units[] = {
	{'H', DT_DUR_HOURS}, {'M', DT_DUR_MINUTES}, {'S', DT_DUR_SECONDS},
};

// Years, months, weeks, days, hours, minutes, seconds and the nanoseconds
// of a fraction of a second.
constexpr size_t iso_max_units = 8;

// The ISO 8601 duration at P, after its "P": nYnMnWnD, then optionally "T"
// and nHnMnS, each unit at most once and in that order, at least one unit
// in all and one after a "T", nothing after the last. Counts are decimal
// digits up to 2147483647 (above: errno ERANGE); the seconds alone may have
// a fraction of up to nine digits after "." or ",", which becomes a
// duration in nanoseconds. Letters of either case. Stores one duration per
// unit written (negated when NEG) and returns how many; 0 for anything
// else.
size_t read_iso_duration(const char *p, bool neg, dt_dtdur_t *out)
{
	const designator *units = iso_date_units;
	size_t nunits = std::size(iso_date_units);
	size_t next = 0;	// the first unit still allowed
	size_t n = 0;
	bool time = false;
	size_t ntime = 0;
	auto signed_count = [neg](int64_t v) { return neg ? -v : v; };

	while (*p != '\0') {
		if (!time && (*p == 'T' || *p == 't')) {
			time = true;
			units = iso_time_units;
			nunits = std::size(iso_time_units);
			next = 0;
			p++;
			continue;
		}
		if (!digit_p(*p)) {
			return 0;
		}
		int64_t v = 0;
		for (; digit_p(*p); p++) {
			v = 10 * v + (*p - '0');
			if (v > INT32_MAX) {
				errno = ERANGE;
				return 0;
			}
		}
		int64_t ns = 0;
		bool fraction = *p == '.' || *p == ',';
		if (fraction) {
			int digits = 0;
			for (p++; digit_p(*p); p++) {
				if (++digits > 9) {
					return 0;
				}
				ns = 10 * ns + (*p - '0');
			}
			if (digits == 0) {
				return 0;
			}
			for (; digits < 9; digits++) {
				ns *= 10;
			}
		}
		char letter = static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - ('a' - 'A') : *p);
		size_t i = next;
		while (i < nunits && units[i].letter != letter) {
			i++;
		}
		if (i == nunits || (fraction && units[i].unit != DT_DUR_SECONDS)) {
			return 0;
		}
		next = i + 1;
		p++;
		// a whole second count is kept unless a fraction alone says it all
		if (v != 0 || ns == 0) {
			out[n++] = dt_make_dtdur(units[i].unit, signed_count(v));
		}
		if (ns != 0) {
			out[n++] = dt_make_dtdur(DT_DUR_NANOS, signed_count(ns));
		}
		ntime += time;
	}
	return time && ntime == 0 ? 0 : n;
}

} // namespace

const dt_io_special_s *__strpdt_special(const char *str, size_t len)
{
	for (const auto &special : specials) {
		if (std::strlen(special.word) != len) {
			continue;
		}
		size_t i = 0;
		while (i < len && fold(str[i]) == special.word[i]) {
			i++;
		}
		if (i == len) {
			return &special;
		}
	}
	return nullptr;
}

dt_io_special_t dt_io_strpdt_special(const char *str)
{
	size_t len = 0;
	for (; str[len] != '\0'; len++) {
		auto c = static_cast<unsigned char>(str[len]);
		if (c < 0x20U || c >= 0x7FU || len >= 9U) {
			return DT_IO_SPECIAL_NONE;
		}
	}
	if (len < 3U) {
		return DT_IO_SPECIAL_NONE;
	}
	const dt_io_special_s *special = __strpdt_special(str, len);
	return special ? special->code : DT_IO_SPECIAL_NONE;
}

dt_dt_t dt_io_strpdt(const char *str, const char *const *fmts, size_t nfmts, zif_t zone)
{
	if (dt_io_special_t code = dt_io_strpdt_special(str)) {
		return dt_io_special(code, nullptr);
	}
	return dtz_forgetz(read_with_formats(str, fmts, nfmts, nullptr), zone);
}

dt_dt_t dt_io_strpdt_ep(const char *str, const char *const *fmts, size_t nfmts, const char **ep, zif_t zone)
{
	// the built-in shapes: a whole datetime, the commonest, read directly
	dt_dt_t d;
	const char *end;
	// bytes 0-19 are there to be read together once 0-18 are no NUL
	if (nfmts == 0 && str != nullptr && strnlen(str, 19) == 19 &&
	    kalvo_find::read_iso_datetime_in(str, str + 19, &d, &end)) {
		if (ep != nullptr) {
			*ep = end;
		}
		// without a zone no call: the value is UTC already
		return zone != nullptr ? dtz_forgetz(d, zone) : d;
	}
	return dtz_forgetz(read_with_formats(str, fmts, nfmts, ep), zone);
}

int __add_dur(dt_io_durstate_t *st, dt_dtdur_t dur)
{
	if (dt_dtdur_unit(dur) == DT_DUR_NONE) {
		return -1;
	}
	if (st->ndurs % durs_block == 0) {
		size_t cap = st->ndurs + durs_block;
		auto *grown = static_cast<dt_dtdur_t *>(std::realloc(st->durs, cap * sizeof(*st->durs)));
		if (grown == nullptr) {
			return -1;
		}
		std::memset(grown + st->ndurs, 0, durs_block * sizeof(*grown));
		st->durs = grown;
	}
	st->durs[st->ndurs++] = dur;
	return 0;
}

int dt_io_strpdtdur(dt_io_durstate_t *st, const char *str)
{
	const char *p = st->cont ? st->cont : str;
	st->istr = p;
	auto finish_argument = [st] {
		st->sign = 0;
		st->cont = nullptr;
	};
	if (p == nullptr) {
		finish_argument();
		return -1;
	}

	const bool fresh = st->cont == nullptr;

	// prefix characters: blanks are skipped; one sign, "/" or "="
	for (bool prefix_done = false; !prefix_done;) {
		switch (*p) {
		case '\t':
		case '\n':
		case ' ':
			p++;
			continue;
		case '\0':
			finish_argument();
			return -1;
		case '+':
			st->sign = 1;
			p++;
			break;
		case '-':
			st->sign = -1;
			p++;
			break;
		case '/':
			st->cocl = 1;
			p++;
			break;
		case '<':
			st->sign = -2;
			p++;
			break;
		case '>':
			st->sign = 2;
			p++;
			break;
		case '=':
			st->sign += st->sign > 0 ? 1 : st->sign < 0 ? -1 : 0;
			p++;
			break;
		default:
			break;
		}
		prefix_done = true;
	}

	// with the sign and the co-class of the argument
	auto add = [st](dt_dtdur_t dur) {
		bool neg = dt_dtdur_neg_p(dur) != 0;
		if ((st->sign == 1 && neg) || (st->sign == -1 && !neg)) {
			dur = dt_neg_dtdur(dur);
		}
		dur.d = (dur.d & ~DT_DTDUR_SLASH_BIT) | (st->cocl & 1 ? DT_DTDUR_SLASH_BIT : 0U);
		return __add_dur(st, dur);
	};

	// An argument that starts with "P" (after the prefix, and a sign that
	// belongs to the duration as in "/-30m") is an ISO 8601 duration, read
	// whole: one duration per unit, all in this call.
	const char *iso = p + (*p == '+' || *p == '-');
	if (fresh && (*iso == 'P' || *iso == 'p')) {
		dt_dtdur_t durs[iso_max_units];
		size_t n = read_iso_duration(iso + 1, *p == '-', durs);
		int res = n > 0 ? 0 : -1;
		for (size_t i = 0; i < n && res == 0; i++) {
			res = add(durs[i]);
		}
		finish_argument();
		return res;
	}

	const char *end = p;
	dt_dtdur_t dur = dt_strpdtdur(p, &end);
	int res = dt_dtdur_unit(dur) != DT_DUR_NONE ? add(dur) : -1;

	if (*end == '\0' || end == p) {
		finish_argument();
	} else {
		st->cont = end;
	}
	return res;
}

void dt_io_unescape(char *s)
{
	if (s == nullptr) {
		return;
	}
	char *in = std::strchr(s, '\\');
	if (in == nullptr) {
		return;
	}
	// control characters by the letter after the backslash, "a" to "v";
	// the other letters of that range stand for themselves
	static constexpr char letters[] = "\a\bcd\x1b\fghijklm\nopq\rs\tu\v";
	char *out = in;
	for (; *in != '\0'; in++) {
		if (*in != '\\') {
			*out++ = *in;
			continue;
		}
		char c = *++in;
		if (c == '\0') {
			break;
		}
		*out++ = c >= 'a' && c <= 'v' ? letters[c - 'a'] : c;
	}
	*out = '\0';
}

int dt_io_write(dt_dt_t d, const char *fmt, zif_t zone, int apnd_ch)
{
	// one buffer per thread for every value it prints; the last byte stays
	// free for the appended character
	static thread_local char buf[256];

	if (zone == nullptr) {
		d = dt_dt_set_zdiff(dt_dt_set_zdiff_neg(d, 0), 0);
	} else {
		d = dtz_enrichz(d, zone);
	}
	size_t n = dt_strfdt(buf, sizeof(buf) - 1, fmt, d);
	if (apnd_ch != 0 && n > 0 && buf[n - 1] != static_cast<char>(apnd_ch)) {
		buf[n++] = static_cast<char>(apnd_ch);
	}
	// one locked write per value, so that values printed by several threads
	// never interleave (stdio skips the lock while a process has one thread)
	fwrite(buf, 1, n, stdout);
	return n == 0 ? -1 : 0;
}
