// The library from several threads at once: readers, printers, arithmetic,
// byte-set scans and zone conversions with a handle per thread give what one
// thread gives; the zone cache, the locale loader, "now" and the base date
// hold when threads use or replace them together.  Built with
// ThreadSanitizer (the tsan preset), any unguarded access also fails a test.
#include <kalvo/kalvo.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t nthreads = 4;
constexpr size_t nrounds = 150;

template <class F>
void in_threads(F body)
{
	std::vector<std::thread> ts;
	for (size_t i = 0; i < nthreads; i++) {
		ts.emplace_back(body, i);
	}
	for (std::thread &t : ts) {
		t.join();
	}
}

struct Case {
	const char *text;
	const char *fmt; // null: the standard shapes
	const char *zone;
	const char *dur;
	const char *set; // a byte set scanned for in TEXT
};

// Shared inputs: gaps, folds, half-hour zones, names, two-digit years (from
// the base date), epoch seconds, and a zone with a rule past its table.
const Case cases[] = {
	{"2012-03-25T02:30:00", nullptr, "Europe/Berlin", "1d", "T:"},
	{"2012-11-04T01:30:00", nullptr, "America/New_York", "90m", "-"},
	{"Thu 01 Mar 2012 10:29:59", "%a %d %b %Y %H:%M:%S", "Australia/Lord_Howe", "1mo", " "},
	{"12-10-07 01:45", "%y-%m-%d %H:%M", "Australia/Lord_Howe", "25h", "-: "},
	{"@1330560000", nullptr, "Asia/Kolkata", "3w", "@"},
	{"2044-07-01T12:00:00", nullptr, "Europe/Berlin", "2y", "7"},
	{"1999-12-31 23:59:59", nullptr, "TAI", "1s", " "},
	{"2012-06-30T23:59:60", nullptr, "UTC", "86400s", "6"},
};

// A needle for each case's format, built once and searched by all threads.
struct Needle {
	alignas(void *) unsigned char buf[DT_GREP_NEEDLE_SIZE(8)];
	dt_grep_needle_t needle;
};

const dt_grep_needle_t *needle_of(const Case &c)
{
	static Needle needles[std::size(cases)];
	static std::once_flag built;
	std::call_once(built, [] {
		for (size_t i = 0; i < std::size(cases); i++) {
			const char *const *fmts = cases[i].fmt != nullptr ? &cases[i].fmt : nullptr;
			needles[i].needle = build_needle(needles[i].buf, 8, fmts, fmts != nullptr ? 1 : 0);
		}
	});
	return &needles[&c - cases].needle;
}

// What one case gives, as text: the value read in its zone, moved by the
// duration, printed back in the zone with names and offset, the difference
// in seconds, the offset of the set's first byte in the text, the value
// found inside a line, and whether an expression about it parses.
std::string work(const Case &c, zif_t zone)
{
	char buf[256];
	std::string r;
	const std::string line = "seen " + std::string(c.text) + " here";
	const char *sp = nullptr;
	const char *ep = nullptr;
	const dt_dt_t found = dt_io_find_strpdt2(line.c_str(), line.size(), needle_of(c), &sp, &ep, zone);
	dt_strfdt(buf, sizeof(buf), "%FT%T", found);
	r += buf;
	r += ' ' + std::to_string(sp - line.c_str()) + ' ' + std::to_string(ep - line.c_str()) + ' ';
	const std::string day = std::string(buf).substr(0, 10);
	const std::string expr = "%Y<2013 && %a!='Mon' || " + (day.empty() ? std::string("%m==3") : day);
	whenq_t tree = nullptr;
	r += std::to_string(whenq_parse(&tree, expr.c_str(), expr.size())) + ' ';
	free_whenq(tree);
	std::free(tree);
	const dt_dt_t read = dt_strpdt(c.text, c.fmt, nullptr);
	const dt_dt_t utc = dtz_forgetz(read, zone);
	const dt_dtdur_t dur = dt_strpdtdur(c.dur, nullptr);
	const dt_dt_t later = dt_dtadd(utc, dur);
	dt_strfdt(buf, sizeof(buf), "%FT%T%Z %A %B %s", dtz_enrichz(later, zone));
	r += buf;
	dt_strfdtdur(buf, sizeof(buf), "%S", dt_dtdiff(DT_DUR_SECONDS, utc, later));
	r += ' ';
	r += buf;
	dt_strfd(buf, sizeof(buf), "%G-W%V-%u %j", dt_dtconv(DT_YMD, later).d);
	r += ' ';
	r += buf;
	r += ' ';
	r += std::to_string(xstrpbrk(c.text, c.set) - c.text);
	r += ' ';
	r += std::to_string(xstrspn(c.text, c.set));
	return r;
}

std::vector<std::string> expected_results()
{
	std::vector<std::string> out;
	for (const Case &c : cases) {
		zif_t z = zif_open(c.zone);
		EXPECT_NE(z, nullptr) << c.zone;
		out.push_back(work(c, z));
		zif_close(z);
	}
	return out;
}

void set_base_2012()
{
	dt_set_base(dt_strpdt("2012-06-01T12:00:00", nullptr, nullptr));
}

} // namespace

// Each thread opens its own handles and runs every case many times, in an
// order of its own, so that the zone lookups and the byte-set scans of the
// threads interleave.
TEST(Threads, ReadPrintAddConvertWithOwnZonesAsOneThreadDoes)
{
	set_base_2012();
	const std::vector<std::string> want = expected_results();
	for (const std::string &w : want) {
		ASSERT_FALSE(w.empty());
	}
	const size_t n = std::size(cases);
	std::vector<std::vector<std::string>> got(nthreads);
	in_threads([&](size_t id) {
		std::vector<zif_t> zones;
		for (const Case &c : cases) {
			zones.push_back(zif_open(c.zone));
		}
		for (size_t round = 0; round < nrounds; round++) {
			const size_t i = (round * (id + 1) + id) % n;
			const std::string r = work(cases[i], zones[i]);
			if (r != want[i]) {
				got[id].push_back(std::string(cases[i].text) + ": " + r);
			}
		}
		for (zif_t z : zones) {
			zif_close(z);
		}
	});
	for (size_t id = 0; id < nthreads; id++) {
		EXPECT_TRUE(got[id].empty()) << "thread " << id << " first differs at " << got[id].front()
					     << " (of " << got[id].size() << ")";
	}
}

// Zones named in several threads at once land once in the cache: every
// thread gets the same handle per name, and copies of it convert as the
// handle does.
TEST(Threads, ZonesNamedTogetherAreCachedOnce)
{
	set_base_2012();
	const std::vector<std::string> want = expected_results();
	const size_t n = std::size(cases);
	std::vector<std::vector<zif_t>> handles(nthreads, std::vector<zif_t>(n));
	std::atomic<int> wrong{0};
	in_threads([&](size_t id) {
		for (size_t k = 0; k < n; k++) {
			const size_t i = (k + id) % n;
			handles[id][i] = dt_io_zone(cases[i].zone);
			zif_t own = zif_copy(handles[id][i]);
			if (own == nullptr || work(cases[i], own) != want[i]) {
				wrong++;
			}
			zif_close(own);
		}
	});
	EXPECT_EQ(wrong.load(), 0);
	for (size_t i = 0; i < n; i++) {
		EXPECT_NE(handles[0][i], nullptr) << cases[i].zone;
		for (size_t id = 1; id < nthreads; id++) {
			EXPECT_EQ(handles[id][i], handles[0][i]) << cases[i].zone << " in thread " << id;
		}
	}
	dt_io_clear_zones();
}

// Values printed by several threads at once come out whole, one per line.
TEST(Threads, WrittenLinesStayWhole)
{
	set_base_2012();
	char tmpl[] = "/tmp/kalvo-threads-XXXXXX";
	const int fd = mkstemp(tmpl);
	ASSERT_GE(fd, 0);
	std::fflush(stdout);
	const int saved = dup(1);
	ASSERT_GE(saved, 0);
	ASSERT_EQ(dup2(fd, 1), 1);

	constexpr size_t nlines = 400;
	const char *fmts[nthreads] = {"%FT%T %A", "%d.%m.%Y %B %H:%M:%S", "%G-W%V-%u %T", "%s %a %b %j"};
	in_threads([&](size_t id) {
		zif_t berlin = zif_open("Europe/Berlin");
		for (size_t k = 0; k < nlines; k++) {
			const dt_dt_t d = dt_dtconv(DT_YMD, dt_dtconv(DT_SEXY, dt_strpdt("@1330560000", nullptr, nullptr)));
			const dt_dt_t v = dt_dtadd(d, dt_strpdtdur((std::to_string(k * 7919 + id) + "s").c_str(), nullptr));
			dt_io_write(v, fmts[id], id % 2 == 0 ? berlin : nullptr, '\n');
		}
		zif_close(berlin);
	});
	std::fflush(stdout);
	dup2(saved, 1);
	close(saved);
	close(fd);

	std::vector<std::string> want;
	for (size_t id = 0; id < nthreads; id++) {
		zif_t berlin = zif_open("Europe/Berlin");
		for (size_t k = 0; k < nlines; k++) {
			char buf[256];
			const dt_dt_t d = dt_dtconv(DT_YMD, dt_dtconv(DT_SEXY, dt_strpdt("@1330560000", nullptr, nullptr)));
			dt_dt_t v = dt_dtadd(d, dt_strpdtdur((std::to_string(k * 7919 + id) + "s").c_str(), nullptr));
			v = id % 2 == 0 ? dtz_enrichz(v, berlin) : dt_dt_set_zdiff(dt_dt_set_zdiff_neg(v, 0), 0);
			dt_strfdt(buf, sizeof(buf), fmts[id], v);
			want.push_back(buf);
		}
		zif_close(berlin);
	}
	std::vector<std::string> got;
	std::ifstream in(tmpl);
	for (std::string line; std::getline(in, line);) {
		got.push_back(line);
	}
	std::remove(tmpl);
	std::sort(want.begin(), want.end());
	std::sort(got.begin(), got.end());
	EXPECT_EQ(got, want);
}

// The first "now", and the base it gives when none was set, are the same for
// every thread, whichever comes first.
TEST(Threads, NowAndBaseAreSetOnceForAllThreads)
{
	std::vector<dt_dt_t> bases(nthreads), nows(nthreads), words(nthreads);
	in_threads([&](size_t id) {
		if (id % 2 == 0) {
			bases[id] = dt_get_base();
			nows[id] = dt_datetime(DT_YMD);
		} else {
			nows[id] = dt_datetime(DT_YMD);
			bases[id] = dt_get_base();
		}
		words[id] = dt_io_strpdt("now", nullptr, 0, nullptr);
	});
	for (size_t id = 0; id < nthreads; id++) {
		EXPECT_EQ(bases[id].d, bases[0].d) << id;
		EXPECT_EQ(bases[id].t, bases[0].t) << id;
		EXPECT_EQ(nows[id].d, nows[0].d) << id;
		EXPECT_EQ(nows[id].t, nows[0].t) << id;
		EXPECT_EQ(dt_to_unix_epoch(words[id]), dt_to_unix_epoch(nows[0])) << id;
	}
}

// A base replaced while other threads read with it: they see the old or
// the new base, never the date of one with the clock of the other.
TEST(Threads, BaseReplacedWhileReadIsNeverMixed)
{
	const dt_dt_t a = dt_set_base(dt_strpdt("2012-03-01T10:00:00", nullptr, nullptr));
	const dt_dt_t b = dt_strpdt("1999-12-31T23:59:59", nullptr, nullptr);
	ASSERT_NE(a.d, b.d);
	ASSERT_NE(a.t, b.t);
	std::atomic<bool> done{false};
	std::atomic<int> mixed{0};
	std::thread writer([&] {
		for (int k = 0; !done.load(); k++) {
			dt_set_base(k % 2 == 0 ? b : a);
		}
	});
	in_threads([&](size_t) {
		for (size_t k = 0; k < 20 * nrounds; k++) {
			const dt_dt_t x = dt_get_base();
			if (!((x.d == a.d && x.t == a.t) || (x.d == b.d && x.t == b.t))) {
				mixed++;
			}
		}
	});
	done = true;
	writer.join();
	EXPECT_EQ(mixed.load(), 0);
}

// Locales loaded by several threads at once (one load at a time) leave
// whole tables that every thread then reads and prints with.
TEST(Threads, LocalesLoadedTogetherThenUsedEverywhere)
{
	char tmpl[] = "/tmp/kalvo-locale-XXXXXX";
	const int fd = mkstemp(tmpl);
	ASSERT_GE(fd, 0);
	const std::string file = "de\nMo\tDi\tMi\tDo\tFr\tSa\tSo\n"
				 "Montag\tDienstag\tMittwoch\tDonnerstag\tFreitag\tSamstag\tSonntag\n"
				 "Jan\tFeb\tMär\tApr\tMai\tJun\tJul\tAug\tSep\tOkt\tNov\tDez\n"
				 "Januar\tFebruar\tMärz\tApril\tMai\tJuni\tJuli\tAugust\tSeptember\tOktober\tNovember\tDezember\n";
	ASSERT_EQ(write(fd, file.data(), file.size()), (ssize_t)file.size());
	close(fd);
	setenv("LOCALE_FILE", tmpl, 1);

	std::atomic<int> failed{0};
	in_threads([&](size_t id) {
		for (int k = 0; k < 20; k++) {
			if ((id % 2 == 0 ? setilocale("de") : setflocale("de")) != 0) {
				failed++;
			}
		}
	});
	EXPECT_EQ(failed.load(), 0);
	std::atomic<int> wrong{0};
	in_threads([&](size_t) {
		for (size_t k = 0; k < nrounds; k++) {
			char buf[64];
			const dt_date_t d = dt_strpd("Donnerstag, 1. März 2012", "%A, %d. %B %Y", nullptr);
			dt_strfd(buf, sizeof(buf), "%a %d %b %Y", d);
			if (std::string(buf) != "Do 01 Mär 2012") {
				wrong++;
			}
		}
	});
	EXPECT_EQ(wrong.load(), 0);
	setilocale(nullptr);
	setflocale(nullptr);
	unsetenv("LOCALE_FILE");
	std::remove(tmpl);
}
