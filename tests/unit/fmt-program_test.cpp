// Formats run as programs: reading and printing through a format's program
// give exactly what the general walk gives, for the formats people write
// and for random formats, values, texts and buffer sizes; and the cache of
// programs follows a format's contents, not only its address.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "date-text-internal.h"
#include "format-mix.h"
#include "sweep.h"
#include "dt-text-internal.h"
#include "fmt-program-internal.h"
#include "time-text-internal.h"
#include <kalvo/dt-core.h>
#include <kalvo/dt-locale.h>
#include <unistd.h>

namespace {

// The formats people write most.
const char *const common[] = {
	"%Y-%m-%d", "%d/%m/%Y", "%d.%m.%Y %H:%M", "%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S",
	"%b %d %H:%M:%S", "%s", "%a, %d %b %Y %T", "%F", "%FT%T", "%H:%M:%S", "%T",
	"%Y/%m/%d", "%m/%d/%Y", "%Y%m%d", "%Y-%m-%d %H:%M", "%d.%m.%Y %H:%M:%S",
	"%m/%d/%Y %H:%M:%S", "%H:%M", "%F %T", "%d.%m.%Y", "%B %d, %Y", "%A %d %B %Y %H:%M",
	"%h%a%Y",
};

// Formats whose fixed layout is read in one go by a shape reader: one of
// each shape.
const char *const shaped[] = {
	"%Y-%m-%d", "%F", "%d/%m/%Y", "%m/%d/%Y", "%Y%m%d", "%Y-%m-%d %H:%M:%S", "%FT%T",
	"%Y-%m-%d %H:%M", "%d.%m.%Y %H:%M:%S", "%d.%m.%Y %H:%M", "%m/%d/%Y %H:%M:%S",
	"%H:%M:%S", "%T", "%H:%M",
};

// Tokens of random formats: plain specifiers, the same with modifiers and
// suffixes, other specifiers, literal specifiers, literals and odd bytes
// (an unknown letter after "%", a lone "%" at the end, bytes above 127).
const char *const pool[] = {
	"%Y", "%m", "%d", "%F", "%H", "%M", "%S", "%T", "%b", "%B", "%h", "%a", "%A", "%s",
	"%N", "%Z", "%j", "%y", "%_y", "%_b", "%_a", "%-d", "%0m", "% H", "%_Y", "%OY", "%Od",
	"%Om", "%dth", "%Yth", "%db", "%dB", "%jb", "%%", "%t", "%n", "%q", "%Q", "%c", "%w",
	"%u", "%V", "%G", "%g", "%I", "%p", "%P", "%C", "%U", "%W", "%D", "%rY", "%s%N", "%z",
	"-", ":", "T", " ", "/", ".", ",", "\xff", "\xc3\xa9", "%\x01", "%", "0", "b",
};

class Mix {
public:
	explicit Mix(unsigned seed) : rng_(seed) {}

	unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

	// A common format, or one to six random tokens.
	std::string format()
	{
		if (pick(3) == 0) {
			return common[pick(std::size(common))];
		}
		std::string f;
		for (unsigned n = pick(6) + 1; n > 0; n--) {
			f += pool[pick(std::size(pool))];
		}
		return f;
	}

	// Any date word a caller may hold: ymd with every field of its width
	// (days past the month, month 0 or 13-15, year 0), or such a date
	// converted to another encoding.
	dt_date_t date()
	{
		const bool odd = pick(4) == 0;
		const unsigned y = odd ? pick(4096) : 1601 + pick(2495);
		const unsigned m = odd ? pick(16) : 1 + pick(12);
		const unsigned d = odd ? pick(64) : 1 + pick(31);
		const dt_date_t ymd = dt_make_date(DT_YMD, dt_make_ymd(y, m, d));
		return pick(3) == 0 ? dt_dconv((dt_dtyp_t)(1 + pick(10)), ymd) : ymd;
	}

	dt_time_t time()
	{
		const bool odd = pick(6) == 0;
		// odd clocks take every value of the 8-bit fields
		return dt_t_make(odd ? pick(256) : pick(24), odd ? pick(256) : pick(60),
			odd ? pick(256) : pick(61), pick(3) == 0 ? pick(1000000000) : 0U);
	}

	// Datetimes with and without time and zone, bare times and second
	// counts.
	dt_dt_t datetime()
	{
		switch (pick(6)) {
		case 0: {
			dt_dt_t dt{};
			dt.d = DT_HAS_TIME_BIT;
			dt.t = time();
			return dt;
		}
		case 1:
			return dt_make_sexy(DT_SEXY, (int64_t)pick(4000000000U) - 2000000000);
		case 2: {
			dt_dt_t dt{};
			dt.d = date();
			return dt;
		}
		default: {
			dt_dt_t dt = dt_make_dt(date(), time());
			if (pick(3) == 0) {
				dt = dt_dt_set_zone_fixed(dt_dt_set_zdiff_neg(dt_dt_set_zdiff(dt, pick(64)), (int)pick(2)), 1);
			}
			return dt;
		}
		}
	}

	// A text the format may read: the value printed, damaged or not, or
	// random bytes.
	std::string text(const std::string &fmt)
	{
		std::string t;
		if (pick(8) == 0) {
			static const char bytes[] = "0123456789:-T /.,bBthMarSunQ+Z@\xff";
			for (unsigned n = pick(24); n > 0; n--) {
				t += bytes[pick(sizeof bytes - 1)];
			}
			return t;
		}
		char buf[256];
		textio::strfdt(buf, sizeof buf, fmt.c_str(), datetime(), false);
		return damaged(buf, [this](unsigned n) { return pick(n); });
	}

private:
	std::mt19937 rng_;
};

// What a reader left: where it stopped, and every field of its card.
struct reading {
	int rc;
	ptrdiff_t end;
	std::vector<int64_t> card;
	bool operator==(const reading &) const = default;
};

std::vector<int64_t> fields(const strpd_card_t &c)
{
	return {c.y, c.m, c.d, c.c, c.w, c.flags, c.b};
}

std::vector<int64_t> fields(const strpt_card_t &c)
{
	return {c.h, c.m, c.s, c.ns, c.flags};
}

reading read_date(const std::string &text, const std::string &fmt, int program)
{
	strpd_card_t c{};
	const char *end = text.c_str();
	const int rc = kalvo::strpd_fmt(&c, &end, fmt.c_str(), program);
	return {rc, end - text.c_str(), fields(c)};
}

reading read_time(const std::string &text, const std::string &fmt, int program)
{
	strpt_card_t c{};
	const char *end = text.c_str();
	const int rc = kalvo::strpt_fmt(&c, &end, fmt.c_str(), program);
	return {rc, end - text.c_str(), fields(c)};
}

reading read_datetime(const std::string &text, const std::string &fmt, int program)
{
	strpdt_card_t c{};
	const char *end = text.c_str();
	const int rc = kalvo::strpdt_fmt(&c, &end, fmt.c_str(), program);
	std::vector<int64_t> f = fields(c.d);
	for (int64_t v : fields(c.t)) {
		f.push_back(v);
	}
	f.insert(f.end(), {c.sexy, c.zone_off, c.zone_given});
	return {rc, end - text.c_str(), f};
}

// What dt_strpd made of a text: the date and where reading stopped.
reading read_whole_date(const std::string &text, const std::string &fmt, bool programs)
{
	const char *end = nullptr;
	const dt_date_t d = textio::strpd(text.c_str(), fmt.c_str(), &end, programs);
	return {0, end - text.c_str(), {(int64_t)d}};
}

// The text a printer left in a buffer of BSZ bytes that held '#' before,
// with what it returned.
template <typename Print>
std::string printed(size_t bsz, Print print)
{
	std::string buf(bsz + 8, '#');
	const size_t n = print(buf.data(), bsz);
	return std::to_string(n) + ":" + buf;
}

TEST(FmtProgram, ReadsAsTheGeneralWalk)
{
	Mix mix(20240525);
	int read = 0;
	for (int i = 0; i < 60000; i++) {
		const std::string fmt = mix.format();
		const std::string text = mix.text(fmt);
		SCOPED_TRACE("\"" + text + "\" with \"" + fmt + "\"");
		const reading d = read_date(text, fmt, 1);
		ASSERT_EQ(d, read_date(text, fmt, 0));
		ASSERT_EQ(read_whole_date(text, fmt, true), read_whole_date(text, fmt, false));
		ASSERT_EQ(read_time(text, fmt, 1), read_time(text, fmt, 0));
		const reading dt = read_datetime(text, fmt, 1);
		ASSERT_EQ(dt, read_datetime(text, fmt, 0));
		read += dt.rc == 0;
	}
	// texts that read and texts that do not both came up often
	EXPECT_GT(read, 10000);
	EXPECT_LT(read, 50000);
}

// The shaped formats take their shape reader, and read as the general walk
// for every text near their shape: each byte in turn replaced by every
// byte, and the text cut after each byte.
TEST(FmtProgram, ShapesReadAsTheGeneralWalk)
{
	Mix mix(20261213);
	for (const char *fmt : shaped) {
		const fmtprog::program *p = fmtprog::program_of(fmt);
		ASSERT_NE(p, nullptr);
		EXPECT_NE(p->read, nullptr) << fmt;
		for (int i = 0; i < 20; i += sweep_step()) {
			const std::string text = mix.text(fmt);
			for (size_t at = 0; at <= text.size(); at++) {
				std::vector<std::string> near = {text.substr(0, at)};
				for (int b = 1; b < 256 && at < text.size(); b++) {
					std::string t = text;
					t[at] = (char)b;
					near.push_back(t);
				}
				for (const std::string &t : near) {
					SCOPED_TRACE("\"" + t + "\" with \"" + fmt + "\"");
					ASSERT_EQ(read_date(t, fmt, 1), read_date(t, fmt, 0));
					ASSERT_EQ(read_whole_date(t, fmt, true), read_whole_date(t, fmt, false));
					ASSERT_EQ(read_time(t, fmt, 1), read_time(t, fmt, 0));
					ASSERT_EQ(read_datetime(t, fmt, 1), read_datetime(t, fmt, 0));
				}
			}
		}
	}
}

// Second counts of one to ten digits (those of the years 1-4095), both
// signs, print as their decimal text.
TEST(FmtProgram, SecondCountsPrintInDecimal)
{
	int64_t v = 1;
	for (int digits = 1; digits <= 10; digits++, v *= 10) {
		for (const int64_t x : {v - 1, v, v + 7, 9 * v + (v - 1), -v, -(v + 3)}) {
			char buf[32];
			dt_strfdt(buf, sizeof buf, "%s", dt_make_sexy(DT_SEXY, x));
			EXPECT_EQ(std::string(buf), std::to_string(x));
		}
	}
}

TEST(FmtProgram, PrintsAsTheGeneralWalk)
{
	Mix mix(19700101);
	for (int i = 0; i < 20000; i += sweep_step()) {
		const std::string fmt = mix.format();
		const dt_dt_t dt = mix.datetime();
		const dt_date_t d = mix.date();
		const dt_time_t t = mix.time();
		SCOPED_TRACE("\"" + fmt + "\" " + std::to_string(dt.d) + " " + std::to_string(dt.t) + " " +
			     std::to_string(d) + " " + std::to_string(t));
		char whole[256];
		const size_t len = textio::strfdt(whole, sizeof whole, fmt.c_str(), dt, false);
		// every size up to two past the text, so that each field is cut
		std::vector<size_t> sizes{64};
		for (size_t bsz = 0; bsz <= len + 2; bsz++) {
			sizes.push_back(bsz);
		}
		for (size_t bsz : sizes) {
			const auto with = [&](bool programs) {
				return printed(bsz, [&](char *b, size_t n) {
					       return textio::strfdt(b, n, fmt.c_str(), dt, programs);
				       }) + "|" +
				       printed(bsz, [&](char *b, size_t n) {
					       return textio::strfd(b, n, fmt.c_str(), d, programs);
				       }) + "|" +
				       printed(bsz, [&](char *b, size_t n) {
					       return textio::strft(b, n, fmt.c_str(), t, programs);
				       });
			};
			ASSERT_EQ(with(true), with(false)) << "in " << bsz;
		}
	}
}

// The common formats on good values print as the C library prints them
// (so that the programs do not merely agree with a general walk gone wrong
// the same way).
TEST(FmtProgram, CommonFormatsAsStrftime)
{
	Mix mix(4095);
	for (int i = 0; i < 2000; i++) {
		const dt_dt_t dt = dt_make_dt(dt_make_date(DT_YMD, dt_make_ymd(1970 + mix.pick(100), 1 + mix.pick(12),
									      1 + mix.pick(28))),
					      dt_t_make(mix.pick(24), mix.pick(60), mix.pick(60), 0));
		struct tm tm {};
		tm.tm_year = (int)dt_ymd_y(dt_date_payload(dt.d)) - 1900;
		tm.tm_mon = (int)dt_ymd_m(dt_date_payload(dt.d)) - 1;
		tm.tm_mday = (int)dt_ymd_d(dt_date_payload(dt.d));
		tm.tm_hour = (int)dt_t_hour(dt.t);
		tm.tm_min = (int)dt_t_min(dt.t);
		tm.tm_sec = (int)dt_t_sec(dt.t);
		tm.tm_wday = (int)(dt_get_wday(dt.d & ~(uint64_t)0xFFF0U) % 7);
		for (const char *fmt : common) {
			if (std::strcmp(fmt, "%s") == 0) {
				continue;
			}
			char want[64], got[64];
			// the formats are the literals of the list above
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
			strftime(want, sizeof want, fmt, &tm);
#pragma GCC diagnostic pop
			dt_strfdt(got, sizeof got, fmt, dt);
			ASSERT_STREQ(got, want) << fmt;
		}
	}
}

// Named layouts take the names from the tables when they print: a locale
// loaded after the format's program was made prints its names, as the
// general walk does.
TEST(FmtProgram, NamedLayoutsFollowTheLocale)
{
	const std::string path = "/tmp/fmt-program-locale-" + std::to_string(getpid());
	FILE *f = std::fopen(path.c_str(), "w");
	ASSERT_NE(f, nullptr);
	std::fputs("xx\nMo\tDi\tMi\tDo\tFr\tSa\tSo\n"
		   "Montag\tDienstag\tMittwoch\tDonnerstag\tFreitag\tSamstag\tSonntag\n"
		   "Jan\tFeb\tM\xc3\xa4r\tApr\tMai\tJun\tJul\tAug\tSep\tOkt\tNov\tDez\n"
		   "Januar\tFebruar\tM\xc3\xa4rz\tApril\tMai\tJuni\tJuli\tAugust\tSeptember\tOktober\t"
		   "November\tDezember\n",
		   f);
	std::fclose(f);
	setenv("LOCALE_FILE", path.c_str(), 1);
	const dt_dt_t dt = dt_make_dt(dt_make_date(DT_YMD, dt_make_ymd(2012, 3, 4)), dt_t_make(5, 6, 7, 0));
	const auto both = [&](const char *fmt) {
		char with[64], without[64];
		textio::strfdt(with, sizeof with, fmt, dt, true);
		textio::strfdt(without, sizeof without, fmt, dt, false);
		EXPECT_STREQ(with, without) << fmt;
		return std::string(with);
	};
	EXPECT_EQ(both("%a, %d %b %Y %T"), "Sun, 04 Mar 2012 05:06:07");
	EXPECT_EQ(both("%A %d %B"), "Sunday 04 March");
	ASSERT_EQ(setflocale("xx"), 0);
	EXPECT_EQ(both("%a, %d %b %Y %T"), "So, 04 M\xc3\xa4r 2012 05:06:07");
	EXPECT_EQ(both("%A %d %B"), "Sonntag 04 M\xc3\xa4rz");
	EXPECT_EQ(setflocale(nullptr), 0);
	EXPECT_EQ(both("%A %d %B"), "Sunday 04 March");
	unsetenv("LOCALE_FILE");
	std::remove(path.c_str());
}

// A format buffer rewritten in place gets the program of its new contents.
TEST(FmtProgram, CacheFollowsContents)
{
	char fmt[32] = "%Y-%m-%d";
	const fmtprog::program *p = fmtprog::program_of(fmt);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(p->n, 5);
	EXPECT_EQ(dt_strpd("2012-03-04", fmt, nullptr), dt_strpd("2012-03-04", nullptr, nullptr));
	std::strcpy(fmt, "%d/%m/%Y");
	EXPECT_EQ(dt_strpd("04/03/2012", fmt, nullptr), dt_strpd("2012-03-04", nullptr, nullptr));
	EXPECT_EQ(dt_strpd("2012-03-04", fmt, nullptr), 0U);
	char buf[32];
	dt_strfd(buf, sizeof buf, fmt, dt_strpd("2012-03-04", nullptr, nullptr));
	EXPECT_STREQ(buf, "04/03/2012");
	// more formats than the cache holds, round and round (a date has no
	// clock fields to print)
	const char *const many[] = {"%Y", "%m/%Y", "%d.%m", "%H:%M", "%F", "x%Y", "%Y-%m"};
	const char *const want[] = {"2012", "03/2012", "04.03", ":", "2012-03-04", "x2012", "2012-03"};
	for (int round = 0; round < 3; round++) {
		for (size_t k = 0; k < std::size(many); k++) {
			std::strcpy(fmt, many[k]);
			dt_strfd(buf, sizeof buf, fmt, dt_strpd("2012-03-04", nullptr, nullptr));
			EXPECT_STREQ(buf, want[k]) << many[k];
		}
	}
	// too long for a program: the general walk alone
	const std::string lng = std::string(fmtprog::max_format, '.') + "%Y";
	EXPECT_EQ(fmtprog::program_of(lng.c_str()), nullptr);
	const size_t n = dt_strfd(buf, sizeof buf, lng.c_str(), dt_strpd("2012-03-04", nullptr, nullptr));
	EXPECT_EQ(std::string(buf, n), std::string(sizeof buf, '.'));
	EXPECT_EQ(dt_strpd((lng.substr(0, lng.size() - 2) + "2012").c_str(), lng.c_str(), nullptr),
		  dt_make_date(DT_YMD, dt_make_ymd(2012, 0, 0)));
}

// Every thread has its own programs: threads reading and printing with
// different formats in the same buffer address get their own results.
TEST(FmtProgram, ThreadsKeepTheirOwnPrograms)
{
	const char *const fmts[] = {"%Y-%m-%d", "%d/%m/%Y", "%d.%m.%Y", "%m%d%Y"};
	const char *const texts[] = {"2012-03-04", "04/03/2012", "04.03.2012", "03042012"};
	const dt_date_t want = dt_strpd("2012-03-04", nullptr, nullptr);
	std::vector<std::thread> threads;
	std::vector<int> bad(std::size(fmts));
	for (size_t k = 0; k < std::size(fmts); k++) {
		threads.emplace_back([&, k] {
			char fmt[16];
			for (int i = 0; i < 20000; i++) {
				std::strcpy(fmt, fmts[(k + (size_t)i / 1000) % std::size(fmts)]);
				const size_t j = (k + (size_t)i / 1000) % std::size(fmts);
				char buf[16];
				dt_strfd(buf, sizeof buf, fmt, want);
				bad[k] += dt_strpd(texts[j], fmt, nullptr) != want || std::strcmp(buf, texts[j]) != 0;
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	for (int b : bad) {
		EXPECT_EQ(b, 0);
	}
}

}  // namespace
