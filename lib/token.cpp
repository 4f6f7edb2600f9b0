// token: cutting format strings into literal characters and specifiers.
#include <kalvo/token.h>

#include <array>

namespace {

// What a character after "%" does.
enum : uint8_t {
	TOK_MOD = 0x01U,	// modifier: apply and keep scanning
	TOK_LETTER = 0x02U,	// conversion letter: apply and end the token
	TOK_TH = 0x04U,		// letter takes the ordinal suffix "th"
	TOK_BIZ = 0x08U,	// letter takes the business-day suffix "b"/"B"
	TOK_EPOCH = 0x10U,	// "%s": joins a following "%N"
};

struct tok_ent {
	dt_spec_t clr;	// fields the character resets
	dt_spec_t bits;	// values it then sets
	uint8_t how;
};

constexpr unsigned char tok_lo = ' ';
constexpr unsigned char tok_hi = 'y';

constexpr dt_spec_t fld(unsigned shift, unsigned v)
{
	return (dt_spec_t)v << shift;
}

constexpr dt_spec_t ABBR = fld(DT_SPEC_ABBR_SHIFT, 3U);
constexpr dt_spec_t PAD = fld(DT_SPEC_PAD_SHIFT, 3U);
constexpr dt_spec_t WKCNT = fld(DT_SPEC_WKCNT_SHIFT, 3U);

constexpr auto tok_tab = [] {
	std::array<tok_ent, tok_hi - tok_lo + 1U> t{};
	auto mod = [&t](char c, dt_spec_t clr, dt_spec_t bits) {
		t[(unsigned char)c - tok_lo] = {clr, bits, TOK_MOD};
	};
	auto let = [&t](char c, unsigned kind, uint8_t how,
			dt_spec_t clr = 0, dt_spec_t bits = 0) {
		t[(unsigned char)c - tok_lo] = {
			clr, bits | fld(DT_SPEC_KIND_SHIFT, kind),
			(uint8_t)(how | TOK_LETTER)};
	};
	const dt_spec_t abbr_long = fld(DT_SPEC_ABBR_SHIFT, DT_SPEC_ABBR_LONG);
	const dt_spec_t iso = fld(DT_SPEC_ISO_SHIFT, 1U);

	mod('0', PAD, fld(DT_SPEC_PAD_SHIFT, DT_SPEC_PAD_ZERO));
	mod(' ', PAD, fld(DT_SPEC_PAD_SHIFT, DT_SPEC_PAD_SPACE));
	mod('-', PAD, fld(DT_SPEC_PAD_SHIFT, DT_SPEC_PAD_NONE));
	mod('_', ABBR, fld(DT_SPEC_ABBR_SHIFT, DT_SPEC_ABBR_ONE));
	mod('O', 0, fld(DT_SPEC_ROM_SHIFT, 1U));
	mod('r', 0, iso);

	let('%', DT_SPEC_PERCENT, 0);
	let('A', DT_SPEC_WDAY_NAME, 0, ABBR, abbr_long);
	let('a', DT_SPEC_WDAY_NAME, 0);
	let('B', DT_SPEC_MON_NAME, 0, ABBR, abbr_long);
	let('b', DT_SPEC_MON_NAME, 0);
	let('h', DT_SPEC_MON_NAME, 0);
	let('C', DT_SPEC_CNT_WEEK, TOK_TH, WKCNT, fld(DT_SPEC_WKCNT_SHIFT, DT_SPEC_WK_JAN1));
	let('c', DT_SPEC_CNT_WDAY, TOK_TH);
	let('D', DT_SPEC_YDAY, TOK_TH | TOK_BIZ);
	let('j', DT_SPEC_YDAY, TOK_TH | TOK_BIZ);
	let('d', DT_SPEC_MDAY, TOK_TH | TOK_BIZ);
	let('F', DT_SPEC_STD, TOK_TH);
	let('G', DT_SPEC_YEAR, TOK_TH, ABBR, abbr_long | iso);
	let('g', DT_SPEC_YEAR, TOK_TH, 0, iso);
	let('H', DT_SPEC_HOUR, 0);
	let('I', DT_SPEC_HOUR, 0, 0, fld(DT_SPEC_H12_SHIFT, 1U));
	let('M', DT_SPEC_MIN, 0);
	let('m', DT_SPEC_MON, TOK_TH);
	let('N', DT_SPEC_NSEC, 0);
	let('n', DT_SPEC_NEWLINE, 0);
	let('P', DT_SPEC_AMPM, 0);
	let('p', DT_SPEC_AMPM, 0, 0, fld(DT_SPEC_CAP_SHIFT, 1U));
	let('Q', DT_SPEC_QTR_NAME, 0);
	let('q', DT_SPEC_QTR, TOK_TH);
	let('S', DT_SPEC_SEC, 0);
	let('s', DT_SPEC_EPOCH, TOK_EPOCH);
	let('T', DT_SPEC_HMS, 0);
	let('t', DT_SPEC_TAB, 0);
	let('U', DT_SPEC_CNT_WEEK, TOK_TH, WKCNT, fld(DT_SPEC_WKCNT_SHIFT, DT_SPEC_WK_SUN));
	let('u', DT_SPEC_WDAY, TOK_TH, WKCNT, fld(DT_SPEC_WKCNT_SHIFT, DT_SPEC_WK_MON));
	let('V', DT_SPEC_CNT_WEEK, TOK_TH, WKCNT, fld(DT_SPEC_WKCNT_SHIFT, DT_SPEC_WK_ISO));
	let('W', DT_SPEC_CNT_WEEK, TOK_TH, WKCNT, fld(DT_SPEC_WKCNT_SHIFT, DT_SPEC_WK_MON));
	let('w', DT_SPEC_WDAY, TOK_TH);
	let('Y', DT_SPEC_YEAR, TOK_TH, ABBR, abbr_long);
	let('y', DT_SPEC_YEAR, TOK_TH);
	let('Z', DT_SPEC_ZONE, 0);
	return t;
}();

// Take the suffixes that may follow conversion letter E, which ends before
// P; returns the end of the token.
inline const char *letter_suffixes(const tok_ent *e, dt_spec_t *s, const char *p)
{
	if ((e->how & TOK_EPOCH) && p[0] == '%' && p[1] == 'N') {
		*s = dt_spec_set_kind(*s, DT_SPEC_EPOCH_NS);
		p += 2;
	}
	if ((e->how & TOK_TH) && !dt_spec_rom(*s) && p[0] == 't' && p[1] == 'h') {
		*s |= fld(DT_SPEC_ORD_SHIFT, 1U);
		p += 2;
	}
	if ((e->how & TOK_BIZ) && (*p == 'b' || *p == 'B')) {
		*s |= fld(DT_SPEC_BIZDA_SHIFT, 1U) |
			fld(DT_SPEC_BIZEND_SHIFT, *p == 'B' ? 1U : 0U);
		p++;
	}
	return p;
}

}  // namespace

dt_spec_t __tok_spec(const char *fmt, const char **next)
{
	const char *end;
	dt_spec_t s = 0;

	if (*fmt != '%') {
		/* a literal character; at the end of the format stay there */
		end = fmt + (*fmt != '\0');
	} else {
		for (const char *p = fmt + 1;; p++) {
			const unsigned char c = (unsigned char)*p;
			const tok_ent *e = c >= tok_lo && c <= tok_hi ? &tok_tab[c - tok_lo] : nullptr;

			if (e == nullptr || e->how == 0) {
				/* unknown letter, or the format ended: a literal
				 * "%" token covering the letter, never the NUL */
				s = 0;
				end = p + (c != '\0');
				break;
			}
			s = (s & ~e->clr) | e->bits;
			if (!(e->how & TOK_MOD)) {
				end = letter_suffixes(e, &s, p + 1);
				break;
			}
		}
	}
	if (next != nullptr) {
		*next = end;
	}
	return s;
}
