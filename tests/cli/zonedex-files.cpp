// zonedex against the files it reads and writes: the bytes of the maps cc
// compiles and their round trip through show, the output left when writing
// fails (no partial map, an old map untouched), symbolic links, FIFOs and
// pipes as maps, CR LF line ends and control bytes in messages, and the
// zone existence test, which agrees with the zone reader (tzdump opens a
// zone exactly when zonedex finds it), TZDIR included.
//
//   zonedex-files ZONEDEX TZDUMP ZONEINFO-DIR

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string zonedex;
std::string tzdump;
std::string zoneinfo;
fs::path base;
int failures = 0;

void expect(bool ok, const std::string &what)
{
	if (!ok) {
		std::cout << "FAIL " << what << "\n";
		failures++;
	}
}

std::string read_file(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

void write_file(const fs::path &path, const std::string &content)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// The names in DIR, sorted.
std::vector<std::string> listing(const fs::path &dir)
{
	std::vector<std::string> names;
	for (const auto &e : fs::directory_iterator(dir)) {
		names.push_back(e.path().filename().string());
	}
	std::sort(names.begin(), names.end());
	return names;
}

struct result {
	std::string out;
	std::string err;
	int status = -1;	// exit status, or 128 plus the signal
};

struct options {
	std::string in;			// standard input
	bool in_pipe = false;		// through a pipe rather than a file
	rlim_t fsize = RLIM_INFINITY;	// largest file the program may write
	const char *tzdir = nullptr;	// TZDIR, unset when null
	const std::string *program = &zonedex;
};

// Runs zonedex (or another program) with ARGS in DIR.
result run(const std::vector<std::string> &args, const fs::path &dir, const options &o = {})
{
	std::vector<std::string> argv{*o.program};
	argv.insert(argv.end(), args.begin(), args.end());
	proc::options po;
	po.in = o.in;
	po.in_kind = o.in_pipe ? proc::input::pipe : proc::input::file;
	po.file_size = o.fsize;
	if (o.tzdir != nullptr) {
		po.env = {"TZDIR="s + o.tzdir};
	} else {
		po.unset = {"TZDIR"};
	}
	po.dir = dir.string();
	proc::outcome r = proc::run(argv, po);
	return {r.out, r.err, r.status()};
}

// A fresh empty directory for one test.
fs::path scratch(const std::string &name)
{
	fs::path dir = base / name;
	fs::remove_all(dir);
	fs::create_directories(dir);
	return dir;
}

const std::string example_text = "AB\tEurope/Berlin\nABCD\tEurope/Berlin\nABCDE\tAsia/Tokyo\n";
const std::string example_map = "ZDx1"s + "\0\0\0\x1c"s + std::string(8, '\0') +
				"Europe/Berlin\0"s + "Asia/Tokyo\0\0\0\0"s +
				"AB\0\0"s + "\0\0\0\0"s +
				"ABCD"s + "\0\0\0\0"s +
				"ABCDE\0\0\0"s + "\0\0\x0e\0"s;

void compiled_bytes()
{
	fs::path dir = scratch("bytes");
	result r = run({"cc"}, dir, {example_text});
	expect(r.status == 0 && r.err.empty(), "cc of the example succeeds quietly");
	expect(read_file(dir / "tzcc.zdx") == example_map, "cc writes the example map byte for byte");
	expect(listing(dir) == std::vector<std::string>{"tzcc.zdx"}, "cc leaves only its output");
	auto perms = fs::status(dir / "tzcc.zdx").permissions();
	expect(perms == (fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
			 fs::perms::others_read),
	       "a new map is created 0666 less the umask 022");

	std::string crlf_text;
	for (char c : example_text) {
		crlf_text += c == '\n' ? "\r\n" : std::string(1, c);
	}
	r = run({"cc", "-o", "crlf.zdx"}, dir, {crlf_text});
	expect(r.status == 0 && r.err.empty() && read_file(dir / "crlf.zdx") == example_map,
	       "cc of the example with CR LF line ends writes the same map");

	r = run({"cc", "-o", "empty.zdx"}, dir, {""});
	expect(r.status == 0 && read_file(dir / "empty.zdx") == "ZDx1"s + std::string(12, '\0'),
	       "cc of an empty input writes the 16-byte empty map");
	r = run({"show", "-f", "empty.zdx"}, dir);
	expect(r.status == 0 && r.out.empty(), "show of the empty map prints nothing");
}

void round_trips()
{
	struct {
		const char *what;
		std::string text;
		std::string shown;
	} cases[] = {
		{"a name that begins a longer one is stored too", "a\tEtc/GMT+10\nb\tEtc/GMT+1\n",
		 "a\tEtc/GMT+10\nb\tEtc/GMT+1\n"},
		{"a last line without newline keeps its last character", "k\tEurope/Berlin", "k\tEurope/Berlin\n"},
		{"malformed lines are skipped", "nosep\n\tno-code\ncode-only\t\n\n\nok\tUTC\n", "ok\tUTC\n"},
		{"255-byte codes are kept, 256-byte codes skipped",
		 std::string(255, 'c') + "\tUTC\n" + std::string(256, 'd') + "\tUTC\n",
		 std::string(255, 'c') + "\tUTC\n"},
		{"input order and duplicates are kept", "b\tX/One\na\tY/Two\nb\tZ/Three\n",
		 "b\tX/One\na\tY/Two\nb\tZ/Three\n"},
		{"tabs after the first belong to the zone name", "t\tA\tB\n", "t\tA\tB\n"},
		{"a NUL byte ends its line", "n\tUTC\0junk\nm\tGPS\n"s, "n\tUTC\nm\tGPS\n"},
		{"CR LF ends lines as LF does", "a\tEurope/Berlin\r\n\r\nb\tUTC\r\nc\tA\tB\r\n",
		 "a\tEurope/Berlin\nb\tUTC\nc\tA\tB\n"},
		{"a CR not before the LF stays in the zone name", "a\tX\rY\r\nb\tZ\r\r\nc\tUTC\r",
		 "a\tX\rY\nb\tZ\r\nc\tUTC\r\n"},
		{"codes of every length up to 8", "1\tA\n12\tA\n123\tA\n1234\tB\n12345\tB\n123456\tA\n1234567\tB\n12345678\tC\n",
		 "1\tA\n12\tA\n123\tA\n1234\tB\n12345\tB\n123456\tA\n1234567\tB\n12345678\tC\n"},
	};
	for (const auto &c : cases) {
		fs::path dir = scratch("round");
		result r = run({"cc"}, dir, {c.text});
		expect(r.status == 0 && r.err.empty(), std::string("cc: ") + c.what);
		r = run({"show"}, dir);
		expect(r.status == 0 && r.out == c.shown, std::string("show: ") + c.what + "\n got:\n" + r.out);
	}

	// Shared names are stored once: two codes for one zone cost one name.
	fs::path dir = scratch("shared");
	run({"cc", "-o", "one.zdx"}, dir, {"a\tEurope/Berlin\n"});
	run({"cc", "-o", "two.zdx"}, dir, {"a\tEurope/Berlin\nb\tEurope/Berlin\n"});
	expect(fs::file_size(dir / "two.zdx") == fs::file_size(dir / "one.zdx") + 8, "a shared zone name is stored once");
	result r = run({"show", "-f", "two.zdx", "b", "a"}, dir);
	expect(r.out == "b\tEurope/Berlin\na\tEurope/Berlin\n", "show finds both codes of a shared name");
}

// Zone names of 100 bytes (with their NUL) behind 4-byte codes: the last
// name that may start below byte 65536 of the pool is the 656th.
std::string many_zones(int n)
{
	std::string text;
	for (int i = 0; i < n; i++) {
		char code[16];
		std::snprintf(code, sizeof(code), "%04d", i);
		std::string zone = "Zone/" + std::to_string(i);
		text += code + "\t"s + zone + std::string(99 - zone.size(), 'x') + "\n";
	}
	return text;
}

void large_pools()
{
	fs::path dir = scratch("pool");
	result r = run({"cc"}, dir, {many_zones(656)});
	expect(r.status == 0, "656 names of 100 bytes fit the pool");
	r = run({"show", "0655", "0000"}, dir);
	expect(r.status == 0 && r.out == "0655\tZone/655" + std::string(91, 'x') + "\n0000\tZone/0" + std::string(93, 'x') + "\n",
	       "the name at pool offset 65500 is read back behind a 4-byte code:\n" + r.out + r.err);

	dir = scratch("pool-full");
	r = run({"cc"}, dir, {many_zones(700)});
	expect(r.status == 1 && !r.err.empty(), "a pool beyond 65536 bytes is refused with a message");
	expect(listing(dir).empty(), "a refused pool writes no map");
}

void failed_writes()
{
	// Running out of room: the old map stays as it was, no temporary file
	// is left behind.
	fs::path dir = scratch("fsize");
	write_file(dir / "tzcc.zdx", "old map");
	options o{example_text};
	for (rlim_t limit : {0U, 10U, 16U, 30U, 50U, 71U}) {
		o.fsize = limit;
		result r = run({"cc"}, dir, o);
		expect(r.status == 1, "cc fails when the file may hold " + std::to_string(limit) + " bytes");
		expect(read_file(dir / "tzcc.zdx") == "old map", "a failed cc leaves the old map");
		expect(listing(dir) == std::vector<std::string>{"tzcc.zdx"}, "a failed cc leaves no partial file");
	}
	o.fsize = 72;
	expect(run({"cc"}, dir, o).status == 0 && read_file(dir / "tzcc.zdx") == example_map,
	       "cc succeeds when the whole map fits");

	dir = scratch("nodir");
	expect(run({"cc", "-o", "missing/out.zdx"}, dir, {example_text}).status == 1 && listing(dir).empty(),
	       "an output in a missing directory fails and creates nothing");
	expect(run({"cc", "nope.txt"}, dir).status == 1 && listing(dir).empty(),
	       "an unreadable input creates no output");
}

void replaced_outputs()
{
	fs::path dir = scratch("replace");
	write_file(dir / "map.zdx", "old");
	fs::permissions(dir / "map.zdx", fs::perms::owner_read | fs::perms::owner_write);
	expect(run({"cc", "-o", "map.zdx"}, dir, {example_text}).status == 0 &&
		       read_file(dir / "map.zdx") == example_map,
	       "an existing map is replaced");
	expect(fs::status(dir / "map.zdx").permissions() == (fs::perms::owner_read | fs::perms::owner_write),
	       "a replaced map keeps its permissions");

	fs::create_directories(dir / "real");
	write_file(dir / "real/target.zdx", "old");
	fs::create_symlink("real/target.zdx", dir / "link.zdx");
	expect(run({"cc", "-o", "link.zdx"}, dir, {example_text}).status == 0, "cc through a symbolic link");
	expect(fs::is_symlink(dir / "link.zdx") && read_file(dir / "real/target.zdx") == example_map,
	       "the link stays and its target gets the map");
	expect(listing(dir / "real") == std::vector<std::string>{"target.zdx"}, "no temporary file beside the target");
}

// Starts a child that opens the FIFO for writing, writes TEXT and exits.
std::unique_ptr<proc::process> feed_fifo(const fs::path &fifo, const std::string &text)
{
	proc::options o;
	o.ignore_sigpipe = true;
	return std::make_unique<proc::process>(
		[fifo, text] {
			int fd = open(fifo.c_str(), O_WRONLY);
			return fd >= 0 && write(fd, text.data(), text.size()) < 0 ? 1 : 0;
		},
		o);
}

void fifos_and_pipes()
{
	fs::path dir = scratch("fifo");
	fs::path fifo = dir / "fifo";
	mkfifo(fifo.c_str(), 0600);

	// A FIFO as the map of show: refused at once, no writer needed.
	expect(run({"show", "-f", "fifo"}, dir).status == 1, "show refuses a FIFO without waiting");

	// A FIFO as a text map of check is read like any stream; with a
	// compiled map in it, it is refused (a map must be mappable).
	auto w = feed_fifo(fifo, "b\tUTC\na\tUTC\n");
	result r = run({"check", "fifo"}, dir);
	w->finish();
	expect(r.status == 1 && r.err == "zonedex: Error in fifo:2: non-ascending order `a' (after `b')\n",
	       "check reads a text map from a FIFO:\n" + r.err);
	w = feed_fifo(fifo, example_map);
	r = run({"check", "fifo"}, dir);
	w->finish();
	expect(r.status == 1 && r.err == "zonedex: cannot open zone map `fifo'\n",
	       "check refuses a compiled map in a FIFO, and says so:\n" + r.err);

	// A FIFO as output receives the map in place.
	int reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
	r = run({"cc", "-o", "fifo"}, dir, {example_text});
	char buf[256];
	ssize_t n = read(reader, buf, sizeof(buf));
	close(reader);
	expect(r.status == 0 && n == static_cast<ssize_t>(example_map.size()) &&
		       std::string(buf, static_cast<size_t>(n)) == example_map,
	       "cc writes into a FIFO");
	expect(fs::is_fifo(fifo), "the FIFO stays a FIFO");

	// Standard input: the first bytes decide, then a text is read whole
	// even from a pipe; a compiled map is checked when it is a file.
	for (bool in_pipe : {false, true}) {
		std::string how = in_pipe ? " through a pipe" : " from a file";
		r = run({"check"}, dir, {"ab\tUTC\naa\tUTC\n", in_pipe});
		expect(r.status == 1 && r.err == "zonedex: Error in -:2: non-ascending order `aa' (after `ab')\n",
		       "check reads a text map" + how + ":\n" + r.err);
		r = run({"check"}, dir, {"a\tU", in_pipe});
		expect(r.status == 1 && r.err == "zonedex: Error in -:1: cannot find zone `U' in TZDIR\n",
		       "check reads a text shorter than the magic" + how + ":\n" + r.err);
		r = run({"check"}, dir, {"\n\n\n", in_pipe});
		expect(r.status == 0 && r.err.empty(), "check accepts empty lines" + how);
	}
	expect(run({"check"}, dir, {example_map}).status == 0, "check reads a compiled map from standard input");
	r = run({"check"}, dir, {example_map, true});
	expect(r.status == 1 && r.err.rfind("zonedex: cannot open zone map `/dev/stdin'", 0) == 0,
	       "check refuses a compiled map through a pipe, and says so:\n" + r.err);
}

// A zone name of LEN bytes that names Europe/Berlin.
std::string berlin_name_of(size_t len)
{
	return "Europe" + std::string(len - 12, '/') + "Berlin";
}

// File names in messages show their control bytes escaped, as codes and
// zone names do.
void control_bytes_in_file_names()
{
	fs::path dir = scratch("names");
	write_file(dir / "map\r\x01.txt", "a\tNowhere\r\n");
	result r = run({"check", "map\r\x01.txt"}, dir);
	expect(r.status == 1 && r.err == "zonedex: Error in map\\r\\x01.txt:1: cannot find zone `Nowhere' in TZDIR\n",
	       "check names a file with control bytes:\n" + r.err);
	r = run({"cc", "no\tsuch\n"}, dir);
	expect(r.status == 1 && r.err == "zonedex: cannot read file `no\\tsuch\\n'\n",
	       "cc names a missing file with control bytes:\n" + r.err);
}

void existence_test()
{
	fs::path dir = scratch("exist");
	const std::string text = (dir / "text").string();
	write_file(text, "a text file, not a zone\n");
	const std::string tzdir = (dir / "tzdir").string();
	fs::create_directories(tzdir + "/Only");
	fs::copy_file(zoneinfo + "/Europe/Berlin", tzdir + "/Only/Here");
	struct {
		std::string zone;
		const char *tzdir;
		bool exists;
	} cases[] = {
		{"Europe/Berlin", nullptr, true},
		{berlin_name_of(256), nullptr, true},
		{berlin_name_of(1000), nullptr, true},
		{berlin_name_of(3070), nullptr, true},
		{berlin_name_of(3071), nullptr, false},
		{berlin_name_of(5000), nullptr, false},
		{zoneinfo + "/Europe/Berlin", nullptr, true},
		{zoneinfo + "/" + berlin_name_of(3069 - zoneinfo.size()), nullptr, true},
		{zoneinfo + "/" + berlin_name_of(3070 - zoneinfo.size()), nullptr, false},
		{zoneinfo + "/Europe/Nowhere", nullptr, false},
		{text, nullptr, false},
		{"Europe", nullptr, false},
		{"UTC", nullptr, true},
		{"TAI", nullptr, true},
		{"GPS", nullptr, true},
		{"utc", nullptr, false},
		{"Nowhere/Atlantis", nullptr, false},
		{"Europe/Berlin", "", true},
		{"Only/Here", nullptr, false},
		{"Only/Here", tzdir.c_str(), true},
		{"Europe/Berlin", tzdir.c_str(), false},
		{zoneinfo + "/Europe/Berlin", tzdir.c_str(), true},
		{"UTC", tzdir.c_str(), true},
	};
	for (const auto &c : cases) {
		std::string what = "zone `" + c.zone.substr(0, 60) + "' (" + std::to_string(c.zone.size()) + " bytes" +
				   (c.tzdir != nullptr ? ", TZDIR=" + std::string(c.tzdir) : "") + ")";
		result r = run({"check"}, dir, {"a\t" + c.zone + "\n", false, RLIM_INFINITY, c.tzdir});
		std::string missing = "zonedex: Error in -:1: cannot find zone `" + c.zone + "' in TZDIR\n";
		expect(c.exists ? r.status == 0 && r.err.empty() : r.status == 1 && r.err == missing,
		       "check: " + what + (c.exists ? " exists" : " is missing"));
		r = run({"cc", "-e"}, dir, {"a\t" + c.zone + "\n", false, RLIM_INFINITY, c.tzdir});
		r = run({"show"}, dir);
		expect(r.out == (c.exists ? "a\t" + c.zone + "\n" : ""), "cc -e: " + what);
		r = run({c.zone}, dir, {"", false, RLIM_INFINITY, c.tzdir, &tzdump});
		expect((r.status == 0) == c.exists, "tzdump agrees: " + what);
	}
}

} // namespace

int main(int argc, char *argv[])
{
	if (argc != 4) {
		std::cerr << "usage: zonedex-files ZONEDEX TZDUMP ZONEINFO-DIR\n";
		return 2;
	}
	zonedex = fs::absolute(argv[1]).string();
	tzdump = fs::absolute(argv[2]).string();
	zoneinfo = argv[3];
	char tmpl[] = "/tmp/kalvo-zonedex-files-XXXXXX";
	if (mkdtemp(tmpl) == nullptr) {
		return 2;
	}
	base = tmpl;
	umask(022);
	compiled_bytes();
	round_trips();
	large_pools();
	failed_writes();
	replaced_outputs();
	fifos_and_pipes();
	control_bytes_in_file_names();
	existence_test();
	fs::remove_all(base);
	std::cout << (failures == 0 ? "all passed\n" : std::to_string(failures) + " failed\n");
	return failures == 0 ? 0 : 1;
}
