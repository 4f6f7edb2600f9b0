// snapto on live streams: a pipe whose next line is written only after the
// result of the previous one has been read, with --line-buffered and with
// a terminal as standard output. A result that does not come within a
// generous timeout fails the case (snapto waiting for more input before it
// writes would never send it). Then the line reader of live streams on
// whole inputs: line ends, a last line without LF, and a line longer than
// the reader takes, against what the bulk reader gives.
//
//   snapto-live SNAPTO

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "process.h"

namespace {

constexpr int timeout_ms = 20000;
// The longest line the bulk reader takes (its buffer less two bytes).
constexpr size_t max_line = (16u << 20) - 2;

// snapto's output on a pipe or, with TERMINAL, on a pseudo-terminal; a
// wait for a line that takes longer than the timeout kills it.
proc::options live_options(bool terminal)
{
	proc::options o;
	o.out_kind = terminal ? proc::output::terminal : proc::output::pipe;
	o.timeout = std::chrono::milliseconds(timeout_ms);
	return o;
}

std::vector<std::string> command(const char *snapto, const std::vector<std::string> &args)
{
	std::vector<std::string> argv{snapto};
	argv.insert(argv.end(), args.begin(), args.end());
	return argv;
}

struct exchange {
	const char *send;	// written at once, LF included
	const char *want;	// the line expected before anything more is sent
};

struct dialogue {
	const char *what;
	std::vector<std::string> args;
	bool terminal;
	std::vector<exchange> steps;
	int status;
	const char *err;	// expected standard error
};

int talk(const char *snapto, const dialogue &d)
{
	proc::process c(command(snapto, d.args), live_options(d.terminal));
	bool ok = true;
	for (const exchange &x : d.steps) {
		std::string got;
		if (!c.write(x.send) || !c.next_line(&got)) {
			std::printf("FAIL: %s: no result for `%.*s' (snapto ended, or %d s passed)\n", d.what,
				    static_cast<int>(std::strcspn(x.send, "\r\n")), x.send, timeout_ms / 1000);
			kill(c.pid(), SIGKILL);
			ok = false;
			break;
		}
		if (got != x.want) {
			std::printf("FAIL: %s: for `%.*s' expected `%s', got `%s'\n", d.what,
				    static_cast<int>(std::strcspn(x.send, "\r\n")), x.send, x.want, got.c_str());
			ok = false;
		}
	}
	proc::outcome end = c.finish();
	int status = end.signal == 0 ? end.exit_status : -1;
	if (ok && (status != d.status || end.err != d.err)) {
		std::printf("FAIL: %s: status %d (expected %d), stderr %s\n", d.what, status, d.status, end.err.c_str());
		ok = false;
	}
	if (ok) {
		std::printf("ok: %s\n", d.what);
	}
	return ok ? 0 : 1;
}

int dialogues(const char *snapto)
{
	const std::vector<dialogue> all = {
		{"line mode, --line-buffered",
		 {"--line-buffered", "/1h"},
		 false,
		 {{"2012-03-01T10:29:59\n", "2012-03-01T11:00:00"}, {"2012-03-01T11:00:00\n", "2012-03-01T11:00:00"}},
		 0,
		 ""},
		{"sed mode, --line-buffered",
		 {"-S", "--line-buffered", "Mon"},
		 false,
		 {{"from 2012-03-01 to 2012-03-02\n", "from 2012-03-05 to 2012-03-05"},
		  {"no date here\n", "no date here"},
		  {"\n", ""}},
		 0,
		 ""},
		{"empty mode, --line-buffered",
		 {"-E", "--line-buffered", "/1d"},
		 false,
		 {{"2012-03-01 and more\n", ""}, {"2012-03-01T10:00:00\n", "2012-03-02T00:00:00"}},
		 0,
		 ""},
		{"line mode, an unreadable line between two, CR LF line ends",
		 {"--line-buffered", "-N", "/1h"},
		 false,
		 {{"2012-03-01T10:29:59\r\n", "2012-03-01T10:00:00"},
		  {"nothing\r\n2012-03-01T10:30:00\r\n", "2012-03-01T11:00:00"}},
		 2,
		 "snap: cannot make sense of `nothing' using the given input formats\n"},
		{"line mode, a terminal as standard output",
		 {"/1h"},
		 true,
		 {{"2012-03-01T10:29:59\n", "2012-03-01T11:00:00"}, {"2012-03-01T23:10:00\n", "2012-03-02T00:00:00"}},
		 0,
		 ""},
		{"sed mode, a terminal as standard output",
		 {"-S", "Mon"},
		 true,
		 {{"on 2012-03-01.\n", "on 2012-03-05."}, {"on 2012-03-06.\n", "on 2012-03-12."}},
		 0,
		 ""},
	};
	int failed = 0;
	for (const dialogue &d : all) {
		failed += talk(snapto, d);
	}
	return failed;
}

// ARGS on the whole input IN: output, error, status (-1 when a signal
// ended it).
proc::outcome run_all(const char *snapto, const std::vector<std::string> &args, const std::string &in)
{
	proc::options o;
	o.in = in;
	proc::outcome r = proc::run(command(snapto, args), o);
	if (r.signal != 0) {
		r.exit_status = -1;
	}
	return r;
}

int same_as_bulk(const char *snapto)
{
	const std::string huge = "2012-03-01 " + std::string(16u << 20, 'x');
	struct input {
		const char *what;
		std::string text;
	};
	const std::vector<input> inputs = {
		{"line ends", "2012-03-01\n\n2012-03-02\r\nx\r\r\n2012-03-03\r"},
		{"a last line without LF", "2012-03-01\n2012-03-02"},
		{"a line longer than the reader takes", "2012-03-01\n" + huge + "\n2012-03-02\n"},
		{"a long line at the end without LF", "2012-03-01\n" + huge},
		{"no input", ""},
		// the longest line the bulk reader takes, and one byte more
		{"the longest line, LF", std::string(max_line, 'x') + "\n2012-03-02\n"},
		{"the longest line, CR LF", std::string(max_line, 'x') + "\r\n2012-03-02\n"},
		{"one byte more, LF", std::string(max_line + 1, 'x') + "\n2012-03-02\n"},
		{"one byte more, CR LF", std::string(max_line + 1, 'x') + "\r\n2012-03-02\n"},
	};
	const std::vector<std::vector<std::string>> modes = {{"Mon"}, {"-S", "Mon"}, {"-E", "Mon"}, {"-q", "Mon"}};
	int failed = 0;
	for (const input &in : inputs) {
		for (const auto &mode : modes) {
			proc::outcome bulk = run_all(snapto, mode, in.text);
			std::vector<std::string> args = mode;
			args.insert(args.begin(), "--line-buffered");
			proc::outcome live = run_all(snapto, args, in.text);
			bool ok = live.out == bulk.out && live.err == bulk.err && live.exit_status == bulk.exit_status;
			std::printf("%s: %s, %s\n", ok ? "ok" : "FAIL", in.what, mode.front().c_str());
			if (!ok) {
				std::printf("  bulk: status %d, %zu bytes out, stderr %.200s\n", bulk.exit_status, bulk.out.size(),
					    bulk.err.c_str());
				std::printf("  live: status %d, %zu bytes out, stderr %.200s\n", live.exit_status, live.out.size(),
					    live.err.c_str());
				failed++;
			}
		}
	}
	return failed;
}

} // namespace

int main(int argc, char *argv[])
{
	if (argc < 2) {
		std::fputs("usage: snapto-live SNAPTO\n", stderr);
		return 2;
	}
	signal(SIGPIPE, SIG_IGN);
	int failed = dialogues(argv[1]) + same_as_bulk(argv[1]);
	return failed == 0 ? 0 : 1;
}
