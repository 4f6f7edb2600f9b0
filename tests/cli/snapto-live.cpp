// snapto on live streams: a pipe whose next line is written only after the
// result of the previous one has been read, with --line-buffered and with
// a terminal as standard output. A result that does not come within a
// generous timeout fails the case (snapto waiting for more input before it
// writes would never send it). Then the line reader of live streams on
// whole inputs: line ends, a last line without LF, and a line longer than
// the reader takes, against what the bulk reader gives.
//
//   snapto-live SNAPTO

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int timeout_ms = 20000;
// The longest line the bulk reader takes (its buffer less two bytes).
constexpr size_t max_line = (16u << 20) - 2;

struct child {
	pid_t pid = -1;
	int in = -1;	// snapto's standard input
	int out = -1;	// snapto's standard output
	int err = -1;	// snapto's standard error
	std::string pending;	// output read but not yet taken
};

void die(const char *what)
{
	std::perror(what);
	std::exit(2);
}

// A pseudo-terminal in raw mode (no CR added to line ends): the master in
// *MASTER, the terminal's name returned.
std::string open_terminal(int *master)
{
	*master = posix_openpt(O_RDWR | O_NOCTTY);
	if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) {
		die("posix_openpt");
	}
	const char *name = ptsname(*master);
	if (name == nullptr) {
		die("ptsname");
	}
	return name;
}

// snapto with ARGS, its input and error on pipes, its output on a pipe
// or, with TERMINAL, on a pseudo-terminal.
child start(const char *snapto, const std::vector<std::string> &args, bool terminal)
{
	int in[2], out[2], err[2];
	if (pipe(in) != 0 || pipe(err) != 0) {
		die("pipe");
	}
	std::string tty;
	if (terminal) {
		tty = open_terminal(&out[0]);
		out[1] = -1;
	} else if (pipe(out) != 0) {
		die("pipe");
	}
	child c;
	c.pid = fork();
	if (c.pid < 0) {
		die("fork");
	}
	if (c.pid == 0) {
		if (terminal) {
			out[1] = open(tty.c_str(), O_RDWR | O_NOCTTY);
			termios t{};
			if (out[1] < 0 || tcgetattr(out[1], &t) != 0) {
				_exit(126);
			}
			cfmakeraw(&t);
			tcsetattr(out[1], TCSANOW, &t);
		}
		dup2(in[0], 0);
		dup2(out[1], 1);
		dup2(err[1], 2);
		for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
			if (fd > 2) {
				close(fd);
			}
		}
		std::vector<char *> argv{const_cast<char *>(snapto)};
		for (const auto &a : args) {
			argv.push_back(const_cast<char *>(a.c_str()));
		}
		argv.push_back(nullptr);
		execv(snapto, argv.data());
		_exit(127);
	}
	close(in[0]);
	close(err[1]);
	if (!terminal) {
		close(out[1]);
	}
	c.in = in[1];
	c.out = out[0];
	c.err = err[0];
	return c;
}

// The next line snapto writes, without its LF; false when none comes
// within the timeout or the output ends first.
bool next_line(child &c, std::string *line)
{
	for (;;) {
		size_t lf = c.pending.find('\n');
		if (lf != std::string::npos) {
			*line = c.pending.substr(0, lf);
			c.pending.erase(0, lf + 1);
			return true;
		}
		pollfd p{c.out, POLLIN, 0};
		if (poll(&p, 1, timeout_ms) <= 0) {
			return false;
		}
		char buf[4096];
		ssize_t n = read(c.out, buf, sizeof(buf));
		if (n <= 0) {
			return false;
		}
		c.pending.append(buf, static_cast<size_t>(n));
	}
}

// False when snapto no longer reads.
bool send(const child &c, const std::string &text)
{
	for (size_t off = 0; off < text.size();) {
		ssize_t n = write(c.in, text.data() + off, text.size() - off);
		if (n <= 0) {
			return false;
		}
		off += static_cast<size_t>(n);
	}
	return true;
}

std::string slurp(int fd)
{
	std::string s;
	char buf[65536];
	for (ssize_t n; (n = read(fd, buf, sizeof(buf))) > 0;) {
		s.append(buf, static_cast<size_t>(n));
	}
	return s;
}

// Ends the input and collects the exit status and standard error.
int finish(child &c, std::string *err)
{
	close(c.in);
	int wstatus = 0;
	*err = slurp(c.err);
	close(c.err);
	waitpid(c.pid, &wstatus, 0);
	close(c.out);
	return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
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
	child c = start(snapto, d.args, d.terminal);
	bool ok = true;
	for (const exchange &x : d.steps) {
		std::string got;
		if (!send(c, x.send) || !next_line(c, &got)) {
			std::printf("FAIL: %s: no result for `%.*s' (snapto ended, or %d s passed)\n", d.what,
				    static_cast<int>(std::strcspn(x.send, "\r\n")), x.send, timeout_ms / 1000);
			kill(c.pid, SIGKILL);
			ok = false;
			break;
		}
		if (got != x.want) {
			std::printf("FAIL: %s: for `%.*s' expected `%s', got `%s'\n", d.what,
				    static_cast<int>(std::strcspn(x.send, "\r\n")), x.send, x.want, got.c_str());
			ok = false;
		}
	}
	std::string err;
	int status = finish(c, &err);
	if (ok && (status != d.status || err != d.err)) {
		std::printf("FAIL: %s: status %d (expected %d), stderr %s\n", d.what, status, d.status, err.c_str());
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

// ARGS on the whole input IN, written by another process so that a
// reader that waits for more never blocks this one: output, error, status.
struct result {
	std::string out;
	std::string err;
	int status = -1;
};

result run_all(const char *snapto, const std::vector<std::string> &args, const std::string &in)
{
	child c = start(snapto, args, false);
	pid_t writer = fork();
	if (writer == 0) {
		close(c.out);
		close(c.err);
		_exit(send(c, in) ? 0 : 1);
	}
	close(c.in);
	result r;
	// the output and the error, read in turn as they come
	pollfd p[2] = {{c.out, POLLIN, 0}, {c.err, POLLIN, 0}};
	int open_fds = 2;
	while (open_fds > 0 && poll(p, 2, timeout_ms) > 0) {
		for (int i = 0; i < 2; i++) {
			if (p[i].fd >= 0 && p[i].revents != 0) {
				char buf[65536];
				ssize_t n = read(p[i].fd, buf, sizeof(buf));
				if (n <= 0) {
					p[i].fd = -1;
					open_fds--;
				} else {
					(i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
				}
			}
		}
	}
	waitpid(writer, nullptr, 0);
	int wstatus = 0;
	waitpid(c.pid, &wstatus, 0);
	close(c.out);
	close(c.err);
	r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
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
			result bulk = run_all(snapto, mode, in.text);
			std::vector<std::string> args = mode;
			args.insert(args.begin(), "--line-buffered");
			result live = run_all(snapto, args, in.text);
			bool ok = live.out == bulk.out && live.err == bulk.err && live.status == bulk.status;
			std::printf("%s: %s, %s\n", ok ? "ok" : "FAIL", in.what, mode.front().c_str());
			if (!ok) {
				std::printf("  bulk: status %d, %zu bytes out, stderr %.200s\n", bulk.status, bulk.out.size(),
					    bulk.err.c_str());
				std::printf("  live: status %d, %zu bytes out, stderr %.200s\n", live.status, live.out.size(),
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
