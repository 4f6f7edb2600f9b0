// Number and string scanning.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "strops-internal.h"

namespace {

// Exactly sized heap copies, so the sanitizer build catches any access
// beyond the text or the buffer.
std::unique_ptr<char[]> heap_str(const char *s, size_t n)
{
	// Allocates one byte more than it copies, so the terminator always fits and S need not end at
	// N; each_prefix relies on this to cut a longer text.
	auto p = std::make_unique<char[]>(n + 1);
	std::memcpy(p.get(), s, n);
	p[n] = '\0';
	return p;
}

// Feed every prefix of TEXT (as its own NUL-terminated string) to READ and
// check that the end position stays within the prefix.
void each_prefix(const char *text, const std::function<const char *(const char *)> &read)
{
	const size_t n = std::strlen(text);
	// K runs from 0 through N inclusive, so both the empty string and the whole text are tried,
	// each in a fresh allocation that ends at its own terminator.
	for (size_t k = 0; k <= n; k++) {
		auto buf = heap_str(text, k);
		const char *ep = read(buf.get());
		// A reader that stops on the terminator returns buf + K, the upper bound; anything past it
		// is a read beyond the prefix.
		ASSERT_GE(ep, buf.get()) << text << " cut at " << k;
		ASSERT_LE(ep, buf.get() + k) << text << " cut at " << k;
	}
}

// Bounds LO and HI are inclusive; USED is the expected ep - text. The Roman reader's table shares
// this shape.
struct LimCase {
	const char *text;
	int32_t lo, hi;
	int32_t want;
	ptrdiff_t used;
};

TEST(StropsLim, BoundedFields)
{
	// The table shows reading capped at as many digits as HI has. With "123" and HI 12, two digits
	// give 12. Out of range after consuming gives -2 with ep past the digits. No leading digit
	// (sign, space, empty) gives -1 with ep left at the text.
	const LimCase cases[] = {
		{"2012-", 1601, 4095, 2012, 4},
		{"1600", 1601, 4095, -2, 4},
		{"x", 1601, 4095, -1, 0},
		{"07", 0, 7, 7, 2},
		{"8", 0, 7, -2, 1},
		{"123", 0, 12, 12, 2},
		{"5x", 0, 12, 5, 1},
		{"13", 0, 12, -2, 2},
		{"99", 0, 31, -2, 2},
		{"400", 0, 366, -2, 3},
		{"366", 1, 366, 366, 3},
		{"0", 1, 12, -2, 1},
		{"", 0, 12, -1, 0},
		{"-5", 0, 12, -1, 0},
		{" 5", 0, 12, -1, 0},
		{"999999999", 0, 999999999, 999999999, 9},
		{"1234567890", 0, 999999999, 123456789, 9},
		{"2147483647", 0, INT32_MAX, INT32_MAX, 10},
		{"4294967295", 0, INT32_MAX, -2, 10},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const char *ep = nullptr;
		EXPECT_EQ(strtoi_lim(c.text, &ep, c.lo, c.hi), c.want);
		EXPECT_EQ(ep - c.text, c.used);
		// The same result with a null end pointer, so callers may skip it.
		EXPECT_EQ(strtoi_lim(c.text, nullptr, c.lo, c.hi), c.want);
	}
}

TEST(StropsLim, SpacePadded)
{
	// A leading space counts as a column of the width set by HI's digit count. With HI 31, " 55"
	// reads " 5" and gives 5. With HI 366, "  42" reads three columns and gives 4. Spaces that
	// fill the width with no digit give -1 but still consume.
	const LimCase cases[] = {
		{" 5", 0, 31, 5, 2},
		{"05", 0, 31, 5, 2},
		{" 55", 0, 31, 5, 2},
		{" 7", 0, 31, 7, 2},
		{"31", 0, 31, 31, 2},
		{" 32", 0, 31, 3, 2},
		{"  5", 0, 31, -1, 2},
		{"  ", 0, 31, -1, 2},
		{" x", 0, 31, -1, 1},
		{"", 0, 31, -1, 0},
		{"  42", 0, 366, 4, 3},
		{" 0", 1, 31, -2, 2},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const char *ep = nullptr;
		EXPECT_EQ(padstrtoi_lim(c.text, &ep, c.lo, c.hi), c.want);
		EXPECT_EQ(ep - c.text, c.used);
	}
}

// INT32_MIN marks "nothing read", ep at the text. The table shows "2147483647" stopping after nine
// digits while "2147483639" is read whole, so ep marks the digit that was refused.
TEST(StropsSigned, ThirtyTwoBits)
{
	const struct {
		const char *text;
		int32_t want;
		ptrdiff_t used;
	} cases[] = {
		{"-", INT32_MIN, 0},
		{"", INT32_MIN, 0},
		{"x1", INT32_MIN, 0},
		{"-x", INT32_MIN, 0},
		{"-12x", -12, 3},
		{"0", 0, 1},
		{"-0", 0, 2},
		{"007", 7, 3},
		{"2147483647", 214748364, 9},
		{"1000000000", 1000000000, 10},
		{"2147483639", 2147483639, 10},
		{"-2147483639", -2147483639, 11},
		{"99999999999", 999999999, 9},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const char *ep = nullptr;
		EXPECT_EQ(strtoi32(c.text, &ep), c.want);
		EXPECT_EQ(ep - c.text, c.used);
	}
}

// INT64_MIN marks "nothing read". The INT64_MAX text stops after 18 digits, like the 32-bit
// reader.
TEST(StropsSigned, SixtyFourBits)
{
	const struct {
		const char *text;
		int64_t want;
		ptrdiff_t used;
	} cases[] = {
		{"-", INT64_MIN, 0},
		{"", INT64_MIN, 0},
		{"-42 ", -42, 3},
		{"9223372036854775807", 922337203685477580LL, 18},
		{"1000000000000000000", 1000000000000000000LL, 19},
		{"-9223372036854775799", -9223372036854775799LL, 20},
		{"1341100800", 1341100800, 10},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const char *ep = nullptr;
		EXPECT_EQ(strtoi64(c.text, &ep), c.want);
		EXPECT_EQ(ep - c.text, c.used);
	}
}

TEST(StropsRoman, Reading)
{
	// Letters are read in either case, and "IIII" adds up. "IM" gives 999, so a smaller letter
	// before any larger one subtracts. "N" alone reads as 0. Trailing letters such as "th" end the
	// numeral.
	const LimCase cases[] = {
		{"MMXII", 1, 4095, 2012, 5},
		{"xiv", 1, 4095, 14, 3},
		{"IIII", 1, 4095, 4, 4},
		{"IM", 1, 4095, 999, 2},
		{"MCMXCIV", 1, 4095, 1994, 7},
		{"mmxiith", 1, 4095, 2012, 5},
		{"N", 0, 12, 0, 1},
		{"XIII", 1, 12, -2, 4},
		{"N", 1, 12, -2, 1},
		{"Q", 1, 4095, -1, 0},
		{"", 1, 4095, -1, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const char *ep = nullptr;
		EXPECT_EQ(romstrtoi_lim(c.text, &ep, c.lo, c.hi), c.want);
		EXPECT_EQ(ep - c.text, c.used);
	}
}

TEST(StropsRoman, Printing)
{
	// The count returned is the length, with no terminator written. 0 prints nothing and 4000
	// repeats M.
	const struct {
		uint32_t v;
		const char *want;
	} cases[] = {
		{1994, "MCMXCIV"}, {2012, "MMXII"}, {0, ""}, {4, "IV"}, {9, "IX"},
		{90, "XC"}, {400, "CD"}, {1000, "M"}, {3888, "MMMDCCCLXXXVIII"},
		{4000, "MMMM"}, {101, "CI"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.v);
		char buf[32];
		const size_t n = ui32tostrrom(buf, sizeof(buf), c.v);
		EXPECT_EQ(std::string(buf, n), c.want);
	}
}

// Printing and reading back agree over the whole useful range.
TEST(StropsRoman, RoundTrip)
{
	for (uint32_t v = 1; v < 5000; v++) {
		char buf[32];
		// One byte is held back for the terminator added below. The largest value, 4999, prints as
		// ten letters, which fits.
		const size_t n = ui32tostrrom(buf, sizeof(buf) - 1, v);
		buf[n] = '\0';
		const char *ep = nullptr;
		// HI is 9999 so no value in the loop is refused as out of range.
		ASSERT_EQ(romstrtoi_lim(buf, &ep, 1, 9999), (int32_t)v) << buf;
		ASSERT_EQ(ep, buf + n);
	}
}

// Short buffers get whole digit groups only: the output is a prefix of the
// full numeral and never passes the buffer.
TEST(StropsRoman, EveryBufferSize)
{
	for (uint32_t v : {1994U, 3888U, 2012U, 7U, 4000U}) {
		char full[32];
		const std::string want(full, ui32tostrrom(full, sizeof(full), v));
		// At BSZ 0 the allocation has no bytes, so any write at all lands outside it.
		for (size_t bsz = 0; bsz <= want.size(); bsz++) {
			auto buf = std::make_unique<char[]>(bsz);
			const size_t n = ui32tostrrom(buf.get(), bsz, v);
			ASSERT_LE(n, bsz);
			EXPECT_EQ(std::string(buf.get(), n), want.substr(0, n)) << v << " in " << bsz;
		}
	}
}

TEST(StropsOrdinal, Reading)
{
	// OFF is where the suffix starts. The table expects 0 with ep after the suffix, or -1 with ep
	// at text + OFF. 11, 12 and 13 take only "th", and "th" is accepted after any number. Case
	// does not matter.
	const struct {
		const char *text;
		size_t off;
		int want;
		ptrdiff_t end;
	} cases[] = {
		{"1st", 1, 0, 3}, {"11st", 2, -1, 2}, {"12TH", 2, 0, 4},
		{"2nd", 1, 0, 3}, {"3rd", 1, 0, 3}, {"3RD", 1, 0, 3},
		{"1sT", 1, 0, 3}, {"21st", 2, 0, 4}, {"22nd", 2, 0, 4},
		{"4st", 1, -1, 1}, {"13rd", 2, -1, 2}, {"13th", 2, 0, 4},
		{"101st", 3, 0, 5}, {"111st", 3, -1, 3}, {"1th", 1, 0, 3},
		{"1", 1, -1, 1}, {"st", 0, -1, 0}, {"1s", 1, -1, 1},
		{"1 st", 1, -1, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const char *ep = nullptr;
		EXPECT_EQ(__ordinalp(c.text, c.off, &ep), c.want);
		EXPECT_EQ(ep - c.text, c.end);
	}
}

TEST(StropsOrdinal, Printing)
{
	// __ordtostr is given the position just past the printed number, two bytes of room and the
	// number's length. The table shows a leading zero inside NUMLEN being dropped: "01" becomes
	// "1st", growing by one. With NUMLEN 1, "x13" only sees "3" and gets "rd".
	const struct {
		const char *printed;	// the output so far
		size_t numlen;		// how much of it is the number
		const char *want;
		size_t grew;
	} cases[] = {
		{"01", 2, "1st", 1}, {"02", 2, "2nd", 1}, {"03", 2, "3rd", 1},
		{"00", 2, "0th", 1}, {"11", 2, "11th", 2}, {"12", 2, "12th", 2},
		{"13", 2, "13th", 2}, {"22", 2, "22nd", 2}, {"10", 2, "10th", 2},
		{" 3", 2, " 3rd", 2}, {"3", 1, "3rd", 2}, {"1", 1, "1st", 2},
		{"x13", 1, "x13rd", 2}, {"x03", 1, "x03rd", 2},
		{"2001", 4, "2001st", 2}, {"2012", 4, "2012th", 2},
		{"101", 3, "101st", 2}, {"112", 3, "112th", 2},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.printed);
		const size_t len = std::strlen(c.printed);
		// the number may start the buffer: exactly sized, nothing before
		auto buf = std::make_unique<char[]>(len + 2);
		std::memcpy(buf.get(), c.printed, len);
		const size_t grew = __ordtostr(buf.get() + len, 2, c.numlen);
		EXPECT_EQ(grew, c.grew);
		EXPECT_EQ(std::string(buf.get(), len + grew), c.want);
	}
}

TEST(StropsOrdinal, NoRoomNoSuffix)
{
	// With room below the two suffix bytes, nothing is written and even the leading zero stays.
	for (size_t room = 0; room < 2; room++) {
		auto buf = std::make_unique<char[]>(2 + room);
		std::memcpy(buf.get(), "01", 2);
		EXPECT_EQ(__ordtostr(buf.get() + 2, room, 2), 0U);
		EXPECT_EQ(std::string(buf.get(), 2), "01");
	}
	char one[1] = {'7'};
	// The number fills the whole buffer and there is no room after it.
	EXPECT_EQ(__ordtostr(one + 1, 0, 1), 0U);
}

TEST(StropsPadded, Layout)
{
	// Per the table, PAD 0 and 1 pad with zeros, 2 with spaces and 3 not at all. WIDTH is a
	// minimum, so 123 in width 2 prints whole.
	const struct {
		uint32_t v;
		unsigned width, pad;
		const char *want;
	} cases[] = {
		{5, 2, 0, "05"}, {5, 2, 1, "05"}, {5, 2, 2, " 5"}, {5, 2, 3, "5"},
		{12, 2, 3, "12"}, {987, 4, 0, "0987"}, {987, 4, 2, " 987"},
		{987, 4, 3, "987"}, {123, 2, 0, "123"}, {0, 9, 1, "000000000"},
		{0, 2, 3, "0"}, {4294967295U, 2, 0, "4294967295"},
		{5000000, 9, 0, "005000000"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.want);
		const size_t full = std::strlen(c.want);
		for (size_t bsz = 0; bsz <= full; bsz++) {
			auto buf = std::make_unique<char[]>(bsz);
			const size_t n = kalvo::ui32tostr(buf.get(), bsz, c.v, c.width, c.pad);
			// A short buffer holds the first BSZ characters of the full text.
			EXPECT_EQ(std::string(buf.get(), n), std::string(c.want, bsz));
		}
	}
}

// Index 0 holds a name as well, but the reading table never expects it to match: "Mira" gives -1.
const char *const mon_names[] = {
	"Mir", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
	"Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};
const char *const long_mon_names[] = {
	"Miraculary", "January", "February", "March", "April", "May", "June",
	"July", "August", "September", "October", "November", "December",
};

TEST(StropsNames, Reading)
{
	// "Ma" comes before "Mar", so "March" matching at index 1 shows the first prefix in order
	// wins. The empty entry never matches ("abc" gives -1).
	const char *const tricky[] = {"Mir", "Ma", "Mar", "", "x"};
	const struct {
		const char *text;
		const char *const *arr;
		size_t n;
		int want;
		ptrdiff_t used;
	} cases[] = {
		{"january", long_mon_names, 13, 1, 7},
		{"JANUARY", mon_names, 13, 1, 3},
		{"dec 1", mon_names, 13, 12, 3},
		{"Mira", mon_names, 13, -1, 0},
		{"Miraculary", long_mon_names, 13, -1, 0},
		{"Ja", mon_names, 13, -1, 0},
		{"", mon_names, 13, -1, 0},
		{"Dec", mon_names, 12, -1, 0},
		{"Jan", mon_names, 1, -1, 0},
		{"March", tricky, 5, 1, 2},
		{"abc", tricky, 5, -1, 0},
		{"xyz", tricky, 5, 4, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const char *ep = nullptr;
		EXPECT_EQ(strtoarri(c.text, &ep, c.arr, c.n), c.want);
		EXPECT_EQ(ep - c.text, c.used);
	}
}

TEST(StropsNames, PrintingEveryBufferSize)
{
	// Index 13 is past N and prints nothing. Index 0 prints its name, though reading skips it. BSZ
	// goes one past the name to show no terminator is written.
	for (size_t i = 0; i < 14; i++) {
		const std::string name = i < 13 ? long_mon_names[i] : "";
		for (size_t bsz = 0; bsz <= name.size() + 1; bsz++) {
			auto buf = std::make_unique<char[]>(bsz);
			const size_t n = arritostr(buf.get(), bsz, i, long_mon_names, 13);
			EXPECT_EQ(std::string(buf.get(), n), name.substr(0, bsz)) << i;
		}
	}
}

// The character-set routines against the C library's own, over enough sets
// to wrap the generation counter several times.
TEST(StropsCharSet, MatchesLibc)
{
	// A fixed seed keeps every run identical. Bytes start at 1 so no NUL cuts c_str short, and
	// sets may be empty.
	std::mt19937 rng(4711);
	std::uniform_int_distribution<int> ch(1, 255), len(0, 12);
	std::string text, set;

	for (int round = 0; round < 1200; round++) {
		text.clear();
		set.clear();
		for (int k = len(rng) * 3; k > 0; k--) {
			text += (char)ch(rng);
		}
		for (int k = len(rng); k > 0; k--) {
			set += (char)ch(rng);
		}
		SCOPED_TRACE(round);
		ASSERT_EQ(xstrspn(text.c_str(), set.c_str()), strspn(text.c_str(), set.c_str()));
		ASSERT_EQ(xstrcspn(text.c_str(), set.c_str()), strcspn(text.c_str(), set.c_str()));
		const char *lp = strpbrk(text.c_str(), set.c_str());
		// Where strpbrk gives null, the x routines give the end of the text instead.
		const char *want = lp != nullptr ? lp : text.c_str() + text.size();
		ASSERT_EQ(xstrpbrk(text.c_str(), set.c_str()), want);
		// Starting at 99 shows OFF is always written: the set index of the byte found, or the
		// set's length when none is.
		size_t off = 99;
		ASSERT_EQ(xstrpbrkp(text.c_str(), set.c_str(), &off), want);
		// set.find gives the first index, so a repeated byte in the set is expected to report its
		// first place.
		ASSERT_EQ(off, *want ? set.find(*want) : set.size());
		ASSERT_EQ(xmempbrk(text.data(), text.size(), set.c_str()), want);
		// the same set again through a null set
		ASSERT_EQ(xstrpbrk(text.c_str(), nullptr), want);
		ASSERT_EQ(xstrspn(text.c_str(), nullptr), strspn(text.c_str(), set.c_str()));
	}
}

TEST(StropsCharSet, Cases)
{
	const char *s = "2012/03";
	EXPECT_EQ(xstrpbrk(s, "-/"), s + 4);
	// The null set reuses "-/" from the line above, so the dash is found.
	EXPECT_EQ(xstrpbrk("1-2", nullptr), (const char *)"1-2" + 1);
	EXPECT_EQ(xstrspn(" \t x", " \t"), 3U);
	EXPECT_EQ(xstrcspn("abc,def", ","), 3U);
	// Reuses "," from the line above, and "abc" has none.
	EXPECT_EQ(xstrcspn("abc", nullptr), 3U);

	size_t off = 0;
	const char *kv = "key=val";
	EXPECT_EQ(xstrpbrkp(kv, ":=", &off), kv + 3);
	// ':' is index 0 and '=' index 1 of the set.
	EXPECT_EQ(off, 1U);
	EXPECT_EQ(xstrpbrkp("none", ":=", &off), (const char *)"none" + 4);
	// Nothing found gives the set's length, 2.
	EXPECT_EQ(off, 2U);

	// NUL bytes inside a buffer are never set members
	const char mem[] = {'a', '\0', 'b', '\0', 'd'};
	EXPECT_EQ(xmempbrk(mem, sizeof(mem), "d"), mem + 4);
	EXPECT_EQ(xmempbrk(mem, sizeof(mem), "xyz"), mem + sizeof(mem));
	// Length 0 returns the start without reading.
	EXPECT_EQ(xmempbrk(mem, 0, "a"), mem);
	// the empty set
	EXPECT_EQ(xstrspn("abc", ""), 0U);
	EXPECT_EQ(xstrcspn("abc", ""), 3U);
}

TEST(StropsCharSet, ExactBuffers)
{
	const char *line = "2012-03-04 tea: 12:00\tmore";
	const size_t n = std::strlen(line);
	for (size_t k = 0; k <= n; k++) {
		auto mem = std::make_unique<char[]>(k);
		std::memcpy(mem.get(), line, k);
		const char *hit = xmempbrk(mem.get(), k, ":\t");
		ASSERT_LE(hit, mem.get() + k);
		// Only ':' is sought because it sits at offset 14, before the tab. Any prefix holding
		// either byte therefore hits ':' first.
		const char *want = (const char *)std::memchr(line, ':', k);
		EXPECT_EQ(hit - mem.get(), want ? want - line : (ptrdiff_t)k);
	}
	each_prefix(line, [](const char *p) { return xstrpbrk(p, "\t"); });
	each_prefix(line, [](const char *p) { return p + xstrspn(p, "0123456789-"); });
	each_prefix(line, [](const char *p) { return p + xstrcspn(p, "\t"); });
}

// Readers on text that ends at every position.
TEST(StropsReaders, TextEndingAnywhere)
{
	// The value read is dropped; only where each reader stops is checked against each cut.
	each_prefix("2012-03-04", [](const char *p) { const char *e; strtoi_lim(p, &e, 1601, 4095); return e; });
	each_prefix("  31x", [](const char *p) { const char *e; padstrtoi_lim(p, &e, 0, 31); return e; });
	each_prefix("-2147483647", [](const char *p) { const char *e; strtoi32(p, &e); return e; });
	each_prefix("-9223372036854775808", [](const char *p) { const char *e; strtoi64(p, &e); return e; });
	each_prefix("MCMXCIVth", [](const char *p) { const char *e; romstrtoi_lim(p, &e, 1, 4095); return e; });
	each_prefix("September 2", [](const char *p) {
		const char *e;
		strtoarri(p, &e, long_mon_names, 13);
		return e;
	});
	for (const char *t : {"1st", "12th", "22nd", "3rd", "13rd"}) {
		// OFF counts the leading digits, where the suffix starts.
		const size_t off = std::strspn(t, "0123456789");
		each_prefix(t, [off](const char *p) {
			const char *e = p;
			// Prefixes shorter than OFF skip the call, since OFF would point past their end. E
			// stays at P, which is in range.
			if (std::strlen(p) >= off) {
				__ordinalp(p, off, &e);
			}
			return e;
		});
	}
}

}  // namespace
