// Format specifier tokens.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <kalvo/token.h>

namespace {

// All accessors of a dt_spec_t side by side, so that a whole record compares and prints at once.
struct Fields {
	unsigned kind, ord, rom, iso, bizend, bizda, abbr, pad, h12, cap, wk;
};

Fields fields_of(dt_spec_t s)
{
	return {dt_spec_kind(s), dt_spec_ord(s), dt_spec_rom(s), dt_spec_iso_year(s),
		dt_spec_bizda_end(s), dt_spec_bizda(s), dt_spec_abbr(s), dt_spec_pad(s),
		dt_spec_h12(s), dt_spec_cap(s), dt_spec_wk_cnt(s)};
}

// memcmp is sound here because every member is an unsigned of the same type, so the struct has no
// padding.
bool operator==(const Fields &a, const Fields &b)
{
	return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Lets gtest print both records when they differ.
std::ostream &operator<<(std::ostream &os, const Fields &f)
{
	return os << "{kind " << f.kind << " ord " << f.ord << " rom " << f.rom
		  << " iso " << f.iso << " bizend " << f.bizend << " bizda " << f.bizda
		  << " abbr " << f.abbr << " pad " << f.pad << " h12 " << f.h12
		  << " cap " << f.cap << " wk " << f.wk << "}";
}

// One token: the format, the characters __tok_spec must step over, and the fields it must decode.
struct TokCase {
	const char *fmt;
	size_t len;	// characters the token covers
	Fields want;
};

// kind ord rom iso bizend bizda abbr pad h12 cap wk
const TokCase tok_cases[] = {
	{"%Y", 2, {DT_SPEC_YEAR, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
	{"%_y", 3, {DT_SPEC_YEAR, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
	{"%y", 2, {DT_SPEC_YEAR, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%_Y", 3, {DT_SPEC_YEAR, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
	{"%G", 2, {DT_SPEC_YEAR, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0}},
	{"%_g", 3, {DT_SPEC_YEAR, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0}},
	{"%rY", 3, {DT_SPEC_YEAR, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0}},
	{"%0d", 3, {DT_SPEC_MDAY, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
	{"%-d", 3, {DT_SPEC_MDAY, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}},
	{"% d", 3, {DT_SPEC_MDAY, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
	{"%-0d", 4, {DT_SPEC_MDAY, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
	{"%0 -_Od", 7, {DT_SPEC_MDAY, 0, 1, 0, 0, 0, 1, 3, 0, 0, 0}},
	{"%dth", 4, {DT_SPEC_MDAY, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%-dth.", 5, {DT_SPEC_MDAY, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0}},
	{"%Odth", 3, {DT_SPEC_MDAY, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%dt", 2, {DT_SPEC_MDAY, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%db", 3, {DT_SPEC_MDAY, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
	{"%dB", 3, {DT_SPEC_MDAY, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
	{"%dthb", 5, {DT_SPEC_MDAY, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
	{"%dthB", 5, {DT_SPEC_MDAY, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
	{"%Odb", 4, {DT_SPEC_MDAY, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
	{"%jB", 3, {DT_SPEC_YDAY, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
	{"%Db", 3, {DT_SPEC_YDAY, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
	{"%mb", 2, {DT_SPEC_MON, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%mth", 4, {DT_SPEC_MON, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%s%N", 4, {DT_SPEC_EPOCH_NS, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%s%M", 2, {DT_SPEC_EPOCH, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%s", 2, {DT_SPEC_EPOCH, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%s%", 2, {DT_SPEC_EPOCH, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%_a", 3, {DT_SPEC_WDAY_NAME, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
	{"%_A", 3, {DT_SPEC_WDAY_NAME, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
	{"%a", 2, {DT_SPEC_WDAY_NAME, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%B", 2, {DT_SPEC_MON_NAME, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}},
	{"%_b", 3, {DT_SPEC_MON_NAME, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
	{"%h", 2, {DT_SPEC_MON_NAME, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%bth", 2, {DT_SPEC_MON_NAME, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%U", 2, {DT_SPEC_CNT_WEEK, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%W", 2, {DT_SPEC_CNT_WEEK, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
	{"%V", 2, {DT_SPEC_CNT_WEEK, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
	{"%Cth", 4, {DT_SPEC_CNT_WEEK, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
	{"%u", 2, {DT_SPEC_WDAY, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
	{"%w", 2, {DT_SPEC_WDAY, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%c", 2, {DT_SPEC_CNT_WDAY, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%F", 2, {DT_SPEC_STD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%q", 2, {DT_SPEC_QTR, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%Qth", 2, {DT_SPEC_QTR_NAME, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%H", 2, {DT_SPEC_HOUR, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%Hth", 2, {DT_SPEC_HOUR, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%I", 2, {DT_SPEC_HOUR, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
	{"%M", 2, {DT_SPEC_MIN, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%S", 2, {DT_SPEC_SEC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%T", 2, {DT_SPEC_HMS, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%N", 2, {DT_SPEC_NSEC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%Z", 2, {DT_SPEC_ZONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%p", 2, {DT_SPEC_AMPM, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
	{"%P", 2, {DT_SPEC_AMPM, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%%", 2, {DT_SPEC_PERCENT, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%t", 2, {DT_SPEC_TAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%n", 2, {DT_SPEC_NEWLINE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	// unknown letters and literals
	{"%x", 2, {DT_SPEC_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%-_x", 4, {DT_SPEC_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%~", 2, {DT_SPEC_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%\x80", 2, {DT_SPEC_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%", 1, {DT_SPEC_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"%0O", 3, {DT_SPEC_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"abc", 1, {DT_SPEC_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	{"", 0, {DT_SPEC_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

// The table shows that modifiers stack and that the last pad flag wins: "%-0d" pads with 1, while
// "%0 -_Od" pads with 3. A "_" lowers abbr from the capital letter's 2, or the small letter's 0,
// to 1. "th" sets ord, "b" sets bizda and "B" sets bizda and bizda_end. These suffixes are ignored
// after %O, %H and %b. "%s%N" forms a single token of 4 characters.
TEST(TokenSpec, CutsOneTokenPerCase)
{
	for (const auto &c : tok_cases) {
		SCOPED_TRACE(c.fmt);
		const char *next = nullptr;
		// next points just past the token, where the following one begins.
		const dt_spec_t s = __tok_spec(c.fmt, &next);

		EXPECT_EQ(fields_of(s), c.want);
		EXPECT_EQ(next - c.fmt, (ptrdiff_t)c.len);
		// a null NEXT gives the same record
		EXPECT_EQ(__tok_spec(c.fmt, nullptr), s);
	}
}

// Every character after "%": the known letters give a specifier; anything
// else (modifiers included, as the format then ends) gives a literal "%"
// token that stops at or before the NUL.
TEST(TokenSpec, EveryCharacterAfterPercent)
{
	// Every letter that __tok_spec must read as a specifier; "%%" counts as one of them.
	const std::string letters = "%AaBbhCcDjdFGgHIMmNnPpQqSsTtUuVWwYyZ";

	// Every non-NUL byte after "%", the bytes from 128 to 255 included.
	for (int c = 1; c < 256; c++) {
		const char fmt[3] = {'%', (char)c, '\0'};
		const char *next = nullptr;
		const dt_spec_t s = __tok_spec(fmt, &next);
		SCOPED_TRACE(c);

		if (letters.find((char)c) != std::string::npos) {
			EXPECT_NE(dt_spec_kind(s), (unsigned)DT_SPEC_NONE);
			EXPECT_EQ(next, fmt + 2);
		} else {
			// Anything that is not a specifier letter gives an all-zero record, not just kind
			// NONE, and the token still spans both characters.
			EXPECT_EQ(s, 0U);
			EXPECT_EQ(next, fmt + 2);
		}
	}
}

// Walking whole formats: the consumers' loop visits every token once and
// stops at the NUL.
TEST(TokenSpec, WalksFormats)
{
	// Each walk expects one letter per token in order: after %Od the "th" is two literals, and a
	// trailing "%" is one literal.
	struct {
		const char *fmt;
		std::string kinds;	// one letter per token: L literal, S specifier
	} walks[] = {
		{"abc", "LLL"},
		{"%Y-%m-%d", "SLSLS"},
		{"%dth of %B", "SLLLLS"},
		{"%s%N%", "SL"},
		{"%Odth", "SLL"},
		{"%x%", "LL"},
	};
	for (const auto &w : walks) {
		SCOPED_TRACE(w.fmt);
		std::string got;
		// Same loop as the consumers use: p moves to each token's end until the NUL.
		for (const char *p = w.fmt; *p;) {
			const dt_spec_t s = __tok_spec(p, &p);
			got += dt_spec_kind(s) == DT_SPEC_NONE ? 'L' : 'S';
		}
		EXPECT_EQ(got, w.kinds);
	}
}

// A format ending at every position never makes the tokeniser read past its
// NUL (checked by the sanitizer build with exactly sized copies).
TEST(TokenSpec, NeverReadsPastTheEnd)
{
	// Formats that end inside modifiers, suffixes or a "%s%N" pair, so that every cut stops a
	// token midway.
	const char *formats[] = {
		"%s%N", "%dthB", "%-0_Orjthb", "%Cth", "%s%", "%0", "%dt", "%jt",
	};
	for (const char *f : formats) {
		const size_t n = std::strlen(f);
		for (size_t k = 0; k <= n; k++) {
			// The copy of k characters sits in a buffer of exactly k + 1 bytes, so any read past
			// its NUL falls outside the allocation.
			auto buf = std::make_unique<char[]>(k + 1);
			std::memcpy(buf.get(), f, k);
			buf[k] = '\0';
			for (const char *p = buf.get(); *p;) {
				const char *next;
				__tok_spec(p, &next);
				// Each step must move forward, which ends the loop, and must never pass the NUL.
				ASSERT_GT(next, p);
				ASSERT_LE(next, buf.get() + k);
				p = next;
			}
		}
	}
}

// Each setter returns a new record and leaves the other fields as they were.
TEST(TokenSpec, AccessorsRoundTrip)
{
	dt_spec_t s = 0;
	s = dt_spec_set_kind(s, DT_SPEC_MON_NAME);
	s = dt_spec_set_abbr(s, 2);
	s = dt_spec_set_wk_cnt(s, 3);
	s = dt_spec_set_pad(s, 1);
	EXPECT_EQ(dt_spec_kind(s), (unsigned)DT_SPEC_MON_NAME);
	EXPECT_EQ(dt_spec_abbr(s), 2U);
	EXPECT_EQ(dt_spec_wk_cnt(s), 3U);
	EXPECT_EQ(dt_spec_pad(s), 1U);
	// "%0B" decodes to the same record: kind MON_NAME, abbr 2 from the capital B, pad 1 from "0",
	// and no week count.
	EXPECT_EQ(__tok_spec("%0B", nullptr), dt_spec_set_wk_cnt(s, 0));
	s = dt_spec_set_abbr(s, 0);
	EXPECT_EQ(dt_spec_abbr(s), 0U);
	EXPECT_EQ(dt_spec_kind(s), (unsigned)DT_SPEC_MON_NAME);
}

}  // namespace
