// Month and weekday names: built-in tables and the locale file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "dt-locale-internal.h"
#include <kalvo/strops.h>

// the tag of the diagnostics this test provokes
const char *prog = "test";

namespace {

const std::string de_entry =
	"de\n"
	"Mo\tDi\tMi\tDo\tFr\tSa\tSo\n"
	"Montag\tDienstag\tMittwoch\tDonnerstag\tFreitag\tSamstag\tSonntag\n"
	"Jan\tFeb\tMär\tApr\tMai\tJun\tJul\tAug\tSep\tOkt\tNov\tDez\n"
	"Januar\tFebruar\tMärz\tApril\tMai\tJuni\tJuli\tAugust\tSeptember\tOktober\tNovember\tDezember\n";

// Joins pieces of a locale file.
std::string cat(std::initializer_list<std::string_view> parts)
{
	std::string s;
	for (auto p : parts) {
		s.append(p);
	}
	return s;
}

// The German entry without its name line.
const std::string de_lines = de_entry.substr(3);

struct Range {
	size_t min, max;
};

bool operator==(const kvt_range_t &a, const Range &b)
{
	return a.min == b.min && a.max == b.max;
}

// Each test writes its own locale file and points LOCALE_FILE at it; both
// name sets are restored afterwards, so the sanitizer build sees every
// loaded table freed.
class DtLocale : public ::testing::Test {
protected:
	std::string path;

	void SetUp() override
	{
		char tmpl[] = "/tmp/kalvo-locale-XXXXXX";
		const int fd = mkstemp(tmpl);
		ASSERT_GE(fd, 0);
		close(fd);
		path = tmpl;
		setenv("LOCALE_FILE", path.c_str(), 1);
	}

	void TearDown() override
	{
		EXPECT_EQ(setilocale(nullptr), 0);
		EXPECT_EQ(setflocale(nullptr), 0);
		unlink(path.c_str());
		unsetenv("LOCALE_FILE");
	}

	void write(const std::string &text)
	{
		FILE *f = std::fopen(path.c_str(), "wb");
		ASSERT_NE(f, nullptr);
		std::fwrite(text.data(), 1, text.size(), f);
		std::fclose(f);
	}

	static int read_name(const char *text, const char *const *tbl, size_t n, ptrdiff_t *used = nullptr)
	{
		const char *ep = text;
		const int i = strtoarri(text, &ep, tbl, n);
		if (used != nullptr) {
			*used = ep - text;
		}
		return i;
	}

	static std::string print_name(size_t i, const char *const *tbl, size_t n)
	{
		char buf[64];
		return std::string(buf, arritostr(buf, sizeof(buf), i, tbl, n));
	}

	static void expect_builtin_input()
	{
		EXPECT_STREQ(kvt_long_wday[1], "Monday");
		EXPECT_STREQ(kvt_abbr_wday[7], "Sun");
		EXPECT_STREQ(kvt_long_mon[3], "March");
		EXPECT_STREQ(kvt_abbr_mon[12], "Dec");
		EXPECT_TRUE(kvt_rlong_wday == (Range{6, 9}));
		EXPECT_TRUE(kvt_rabbr_wday == (Range{3, 3}));
		EXPECT_TRUE(kvt_rlong_mon == (Range{3, 9}));
		EXPECT_TRUE(kvt_rabbr_mon == (Range{3, 3}));
	}

	static void expect_builtin_output()
	{
		EXPECT_STREQ(kvf_long_wday[1], "Monday");
		EXPECT_STREQ(kvf_abbr_wday[7], "Sun");
		EXPECT_STREQ(kvf_long_mon[3], "March");
		EXPECT_STREQ(kvf_abbr_mon[12], "Dec");
	}
};

TEST_F(DtLocale, BuiltinTables)
{
	EXPECT_EQ(kvt_nlong_wday, 8U);
	EXPECT_EQ(kvt_nabbr_wday, 8U);
	EXPECT_EQ(kvt_nlong_mon, 13U);
	EXPECT_EQ(kvt_nabbr_mon, 13U);
	EXPECT_EQ(kvt_nabab_wday, 9U);
	EXPECT_EQ(kvt_nabab_mon, 14U);
	EXPECT_STREQ(kvt_abab_wday, "XMTWRFAS");
	EXPECT_STREQ(kvt_abab_mon, "_FGHJKMNQUVXZ");
	EXPECT_STREQ(kvt_long_wday[0], "Miracleday");
	EXPECT_STREQ(kvt_long_mon[0], "Miraculary");
	expect_builtin_input();
	expect_builtin_output();

	// the ranges are those of the names (placeholder excluded)
	const struct {
		const char *const *tbl;
		size_t n;
		kvt_range_t r;
	} tables[] = {
		{kvt_long_wday, kvt_nlong_wday, kvt_rlong_wday},
		{kvt_abbr_wday, kvt_nabbr_wday, kvt_rabbr_wday},
		{kvt_long_mon, kvt_nlong_mon, kvt_rlong_mon},
		{kvt_abbr_mon, kvt_nabbr_mon, kvt_rabbr_mon},
	};
	for (const auto &t : tables) {
		size_t lo = SIZE_MAX, hi = 0;
		for (size_t i = 1; i < t.n; i++) {
			lo = std::min(lo, std::strlen(t.tbl[i]));
			hi = std::max(hi, std::strlen(t.tbl[i]));
		}
		EXPECT_EQ(t.r.min, lo);
		EXPECT_EQ(t.r.max, hi);
	}
}

TEST_F(DtLocale, BuiltinNamesReadAndPrint)
{
	const struct {
		const char *text;
		int want;
		ptrdiff_t used;
	} abbr[] = {
		{"jan", 1, 3}, {"JAN", 1, 3}, {"January", 1, 3}, {"Mir", -1, 0},
		{"sept", 9, 3},
	};
	for (const auto &c : abbr) {
		ptrdiff_t used = -1;
		EXPECT_EQ(read_name(c.text, kvt_abbr_mon, kvt_nabbr_mon, &used), c.want) << c.text;
		EXPECT_EQ(used, c.used) << c.text;
	}
	EXPECT_EQ(print_name(1, kvf_long_mon, kvt_nlong_mon), "January");
	EXPECT_EQ(read_name("sunday", kvt_long_wday, kvt_nlong_wday), 7);
}

TEST_F(DtLocale, LoadsInputNamesOnly)
{
	write(cat({"en\nx\ny\nz\nw\n", de_entry}));
	ASSERT_EQ(setilocale("de"), 0);

	EXPECT_EQ(read_name("März", kvt_long_mon, kvt_nlong_mon), 3);
	EXPECT_EQ(read_name("märz 2012", kvt_long_mon, kvt_nlong_mon), 3);
	EXPECT_EQ(read_name("Mär", kvt_abbr_mon, kvt_nabbr_mon), 3);
	EXPECT_EQ(read_name("Sonntag", kvt_long_wday, kvt_nlong_wday), 7);
	EXPECT_EQ(read_name("So", kvt_abbr_wday, kvt_nabbr_wday), 7);
	EXPECT_EQ(read_name("March", kvt_long_mon, kvt_nlong_mon), -1);
	EXPECT_STREQ(kvt_long_mon[0], "");
	// lengths are in bytes: "Mär" takes four
	EXPECT_TRUE(kvt_rlong_wday == (Range{6, 10}));
	EXPECT_TRUE(kvt_rabbr_wday == (Range{2, 2}));
	EXPECT_TRUE(kvt_rlong_mon == (Range{3, 9}));
	EXPECT_TRUE(kvt_rabbr_mon == (Range{3, 4}));
	// printing still uses the built-in names
	expect_builtin_output();
	EXPECT_EQ(print_name(3, kvf_long_mon, kvt_nlong_mon), "March");

	// loading again replaces (and frees) the loaded tables
	ASSERT_EQ(setilocale("de"), 0);
	EXPECT_EQ(read_name("Dezember", kvt_long_mon, kvt_nlong_mon), 12);

	ASSERT_EQ(setilocale(nullptr), 0);
	expect_builtin_input();
}

TEST_F(DtLocale, LoadsOutputNamesOnly)
{
	write(de_entry);
	ASSERT_EQ(setflocale("de"), 0);
	EXPECT_EQ(print_name(3, kvf_long_mon, kvt_nlong_mon), "März");
	EXPECT_EQ(print_name(1, kvf_long_wday, kvt_nlong_wday), "Montag");
	EXPECT_EQ(print_name(7, kvf_abbr_wday, kvt_nabbr_wday), "So");
	EXPECT_EQ(print_name(10, kvf_abbr_mon, kvt_nabbr_mon), "Okt");
	expect_builtin_input();

	ASSERT_EQ(setflocale(""), 0);
	expect_builtin_output();
}

TEST_F(DtLocale, UnusableFiles)
{
	unlink(path.c_str());
	EXPECT_EQ(setilocale("de"), -1);
	EXPECT_EQ(setflocale("de"), -1);
	write("");
	EXPECT_EQ(setilocale("de"), -1);
	EXPECT_EQ(setflocale("de"), -1);
	expect_builtin_input();
	expect_builtin_output();
	// a FIFO (whose opening would wait for a writer) and a directory are
	// no locale files
	unlink(path.c_str());
	ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
	EXPECT_EQ(setilocale("de"), -1);
	EXPECT_EQ(setflocale("de"), -1);
	unlink(path.c_str());
	ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
	EXPECT_EQ(setilocale("de"), -1);
	rmdir(path.c_str());
	expect_builtin_input();
	expect_builtin_output();
	// restoring needs no file at all
	unlink(path.c_str());
	EXPECT_EQ(setilocale(nullptr), 0);
	EXPECT_EQ(setflocale(""), 0);
}

// Entries that are absent or broken leave the tables as they are.
TEST_F(DtLocale, EntriesNotLoaded)
{
	const struct {
		const char *what;
		std::string file;
		const char *name;
	} cases[] = {
		{"name absent", de_entry, "fr"},
		{"name only inside another line", cat({"Mai\tJuni\n", de_lines}), "Mai"},
		{"name only ending another line", cat({"xx\nA\tB\nAa\tBb\nC\nCc\nqq\tmyde\n", de_lines}), "de"},
		{"name only beginning another line", cat({"de_DE\n", de_lines}), "de"},
		{"name in another letter case", cat({"de_DE\n", de_lines}), "DE"},
		{"last line without newline", de_entry.substr(0, de_entry.size() - 1), "de"},
		{"too few lines", "de\nMo\nMontag\n", "de"},
		{"name at the very end", "x\nde", "de"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		write(c.file);
		EXPECT_EQ(setilocale(c.name), 0);
		EXPECT_EQ(setflocale(c.name), 0);
		expect_builtin_input();
		expect_builtin_output();
	}
}

// A file cut short anywhere inside the entry never loads a part of it.
TEST_F(DtLocale, FileCutAnywhere)
{
	for (size_t k = 0; k <= de_entry.size(); k++) {
		SCOPED_TRACE(k);
		write(de_entry.substr(0, k));
		EXPECT_EQ(setilocale("de"), k == 0 ? -1 : 0);
		if (k < de_entry.size()) {
			expect_builtin_input();
		} else {
			EXPECT_STREQ(kvt_long_mon[12], "Dezember");
		}
	}
}

// The name is found wherever its bytes first occur; when that occurrence
// ends a line, the four lines after it are taken.
// A name matches a whole line only: entries whose names contain it, or that
// it occurs in, do not hide its own entry.
TEST_F(DtLocale, NameMatchesAWholeLine)
{
	const std::string other = "Lu\tMa\tMe\tJe\tVe\tSa\tDi\nLundi\nJan\nJanvier\n";
	const std::string files[] = {
		cat({"de_DE.UTF-8\n", other, "de_DE\n", de_lines}),
		cat({"Mai\tJuni\n", other, "de_DE\n", de_lines}),
		cat({"xde_DE\n", other, "de_DE\n", de_lines}),
	};
	for (const auto &f : files) {
		write(f);
		ASSERT_EQ(setilocale("de_DE"), 0);
		EXPECT_STREQ(kvt_long_wday[1], "Montag");
		EXPECT_STREQ(kvt_long_mon[3], "März");
		ASSERT_EQ(setilocale(nullptr), 0);
	}
	// the name on the file's first line, and an entry later in the file
	write(cat({"de_DE.UTF-8\n", other, "fr\n", other}));
	ASSERT_EQ(setilocale("de_DE.UTF-8"), 0);
	EXPECT_STREQ(kvt_long_wday[1], "Lundi");
	ASSERT_EQ(setilocale(nullptr), 0);
	ASSERT_EQ(setilocale("fr"), 0);
	EXPECT_STREQ(kvt_long_mon[1], "Janvier");
}

TEST_F(DtLocale, LineShapes)
{
	std::string days;
	for (int i = 1; i <= 15; i++) {
		days += cat({"d", std::to_string(i), i == 14 ? "xxxxxxxxxxxxxxxxxxx" : "", "\t"});
	}
	write(cat({"loc\n", days, "\n",
		   "\tMon\t\tTue\r\n"
		   "One\tTwo\tThree\n"
		   "Jan\n"}));
	ASSERT_EQ(setilocale("loc"), 0);

	// more than 13 names: the first 13 count, for the range too
	EXPECT_STREQ(kvt_abbr_wday[1], "d1");
	EXPECT_STREQ(kvt_abbr_wday[7], "d7");
	EXPECT_EQ(read_name("d13", kvt_abbr_wday, 14), 1);	// "d1" is a prefix
	EXPECT_STREQ(kvt_abbr_wday[13], "d13");
	EXPECT_TRUE(kvt_rabbr_wday == (Range{2, 3}));
	// runs of separators and a CR count as one separator
	EXPECT_STREQ(kvt_long_wday[1], "Mon");
	EXPECT_STREQ(kvt_long_wday[2], "Tue");
	EXPECT_STREQ(kvt_long_wday[3], "");
	EXPECT_TRUE(kvt_rlong_wday == (Range{3, 3}));
	// missing names are empty and never match
	EXPECT_EQ(read_name("Three", kvt_abbr_mon, kvt_nabbr_mon), 3);
	EXPECT_EQ(read_name("Four", kvt_abbr_mon, kvt_nabbr_mon), -1);
	EXPECT_EQ(read_name("", kvt_long_mon, kvt_nlong_mon), -1);
	EXPECT_TRUE(kvt_rlong_mon == (Range{3, 3}));
}

TEST_F(DtLocale, EmptyNameLines)
{
	write("e\n\n\n\n\n");
	ASSERT_EQ(setilocale("e"), 0);
	EXPECT_EQ(read_name("Monday", kvt_long_wday, kvt_nlong_wday), -1);
	EXPECT_TRUE(kvt_rlong_wday == (Range{0, 0}));
}

// A name longer than the date finder's window could be read but never be
// found inside a line: an entry with one is refused with a message,
// whichever of its four lines holds it, for input and output alike. Names as
// long as the window load, and a long name beyond the 13 taken is ignored.
TEST_F(DtLocale, NamesLongerThanTheFinderWindowAreRefused)
{
	const std::string at_limit(DT_FIND_WINDOW, 'x');
	const std::string beyond(DT_FIND_WINDOW + 1, 'y');
	const std::string refused = "test: cannot load locale `de': a name is longer than 127 bytes\n";
	std::vector<std::string> lines;
	for (size_t at = 0, nl; (nl = de_lines.find('\n', at)) != std::string::npos; at = nl + 1) {
		lines.push_back(de_lines.substr(at, nl - at));
	}
	ASSERT_EQ(lines.size(), 4U);
	const struct {
		const char *what;
		std::string name;
		size_t slot;	// the name's place in its line, from 1
		bool loads;
	} cases[] = {
		{"a name of the window's width", at_limit, 13, true},
		{"a name one byte longer", beyond, 13, false},
		{"a longer name in first place", beyond, 1, false},
		{"a longer name as 14th name", beyond, 14, true},
	};
	for (size_t i = 0; i < 4; i++) {
		for (const auto &c : cases) {
			SCOPED_TRACE(std::string(c.what) + " in line " + std::to_string(i + 1));
			std::vector<std::string> names;
			for (size_t at = 0, tab;; at = tab + 1) {
				tab = lines[i].find('\t', at);
				names.push_back(lines[i].substr(at, tab - at));
				if (tab == std::string::npos) {
					break;
				}
			}
			names.resize(c.slot - 1, "filler");
			names.push_back(c.name);
			std::string file = "de\n";
			for (size_t k = 0; k < 4; k++) {
				std::string line;
				for (const std::string &n : k == i ? names : std::vector<std::string>{lines[k]}) {
					line += (line.empty() ? "" : "\t") + n;
				}
				file += line + "\n";
			}
			write(file);
			for (auto load : {setilocale, setflocale}) {
				testing::internal::CaptureStderr();
				const int res = load("de");
				EXPECT_EQ(testing::internal::GetCapturedStderr(), c.loads ? "" : refused);
				EXPECT_EQ(res, c.loads ? 0 : -1);
			}
			if (c.loads) {
				const char *const in[] = {kvt_abbr_wday[13], kvt_long_wday[13], kvt_abbr_mon[13], kvt_long_mon[13]};
				const char *const out[] = {kvf_abbr_wday[13], kvf_long_wday[13], kvf_abbr_mon[13], kvf_long_mon[13]};
				const char *want = c.slot == 13 ? c.name.c_str() : "filler";
				EXPECT_STREQ(in[i], want);
				EXPECT_STREQ(out[i], want);
				EXPECT_STREQ(kvt_long_mon[3], "März");
				ASSERT_EQ(setilocale(nullptr), 0);
				ASSERT_EQ(setflocale(nullptr), 0);
			} else {
				expect_builtin_input();
				expect_builtin_output();
			}
		}
	}
}

}  // namespace
