/*
 * Runs a program or a function as a child process for the tests. start turns the options into the
 * child's standard streams, forks, and in the child moves them onto descriptors 0 to 2 and sets
 * its process group, signals, environment and directory before running the body. The parent keeps
 * the other ends, with the input end non-blocking. pump is the one polling step shared by write,
 * next_line and finish: it feeds options::in, appends what it reads to out_text_ and err_text_,
 * and kills the group at the deadline. finish pumps until nothing is left, reaps the child and
 * builds the outcome; the destructor kills and reaps a child that finish never waited for.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace std::chrono;

namespace proc {

namespace {

// Marks the field -1 after closing, so a later call on the same field does nothing.
void close_fd(int *fd)
{
	if (*fd >= 0) {
		close(*fd);
		*fd = -1;
	}
}

// An unlinked regular file holding TEXT, at its start; -1 on failure.
int file_of(const std::string &text)
{
	const char *tmp = std::getenv("TMPDIR");
	std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kalvo-test-in-XXXXXX";
	int fd = mkstemp(name.data());
	if (fd < 0) {
		return -1;
	}
	// Unlinking at once leaves the file reachable only through FD, so nothing remains in the
	// directory once it is closed.
	unlink(name.c_str());
	// write may take fewer bytes than asked. The loop resumes at OFF, and a result of 0 or an
	// error gives up instead of spinning.
	for (size_t off = 0; off < text.size();) {
		ssize_t n = ::write(fd, text.data() + off, text.size() - off);
		if (n <= 0) {
			close(fd);
			return -1;
		}
		off += static_cast<size_t>(n);
	}
	// The child shares this offset through dup2, so without rewinding it would start reading at
	// the end and see no input.
	lseek(fd, 0, SEEK_SET);
	return fd;
}

// A pseudo-terminal in raw mode (no CR added to line ends): its master,
// and its terminal opened in *SLAVE.
int open_terminal(int *slave)
{
	int master = posix_openpt(O_RDWR | O_NOCTTY);
	if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
		return -1;
	}
	const char *name = ptsname(master);
	*slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
	termios t{};
	if (*slave < 0 || tcgetattr(*slave, &t) != 0) {
		return -1;
	}
	// Raw mode turns off output processing, so an LF the child writes is captured as LF alone, not
	// CR LF.
	cfmakeraw(&t);
	tcsetattr(*slave, TCSANOW, &t);
	return master;
}

// This process writes into a pipe that its reader may have left, or
// closes a pipe that a child writes into: it must not be ended by that.
void survive_sigpipe()
{
	// With SIGPIPE ignored, such writes fail with EPIPE instead, which write and pump treat as the
	// child no longer reading.
	signal(SIGPIPE, SIG_IGN);
}

[[noreturn]] void fail(const char *what)
{
	std::perror(what);
	std::exit(2);
}

} // namespace

process::process(const std::vector<std::string> &argv, const options &o) : o_(o)
{
	// execv needs a null-terminated array of char pointers. The strings of ARGV outlive it, since
	// the child runs the lambda inside start, before this constructor returns.
	std::vector<char *> args;
	for (const auto &a : argv) {
		args.push_back(const_cast<char *>(a.c_str()));
	}
	args.push_back(nullptr);
	start([&args] {
		execv(args[0], args.data());
		// Reached only when execv fails. _exit skips the atexit handlers and stdio buffers copied
		// from the parent.
		_exit(127);
	});
}

process::process(const std::function<int()> &body, const options &o) : o_(o)
{
	start([&body] { std::exit(body()); });
}

process::~process()
{
	if (pid_ > 0 && !waited_) {
		kill_group();
		close_fd(&in_);
		close_fd(&out_);
		close_fd(&err_);
		while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
		}
	}
}

void process::start(const std::function<void()> &in_child)
{
	// With repeat, pump takes written_ modulo the input's size, so empty input is run as a plain
	// pipe instead, which finish closes at once.
	if (o_.in_kind == input::repeat && o_.in.empty()) {
		o_.in_kind = input::pipe;
	}
	// SIGPIPE is ignored here only when this process will write input or drop the output early.
	if (((o_.in_kind == input::pipe || o_.in_kind == input::repeat) && !o_.in.empty()) || o_.enough) {
		survive_sigpipe();
	}

	int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
	switch (o_.in_kind) {
	case input::pipe:
	case input::repeat:
		if (pipe(in) != 0) {
			fail("pipe");
		}
		break;
	case input::file:
		if ((in[0] = file_of(o_.in)) < 0) {
			fail("input file");
		}
		break;
	case input::closed:
	case input::fd: break;
	}
	switch (o_.out_kind) {
	case output::pipe:
	case output::gone:
		if (pipe(out) != 0) {
			fail("pipe");
		}
		// For gone, the read end is closed before the fork, so the child's first write already
		// meets a pipe with no reader.
		if (o_.out_kind == output::gone) {
			close_fd(&out[0]);
		}
		break;
	case output::terminal:
		// The master is read like a pipe's read end; the terminal in out[1] becomes the child's
		// descriptor 1.
		if ((out[0] = open_terminal(&out[1])) < 0) {
			fail("pseudo-terminal");
		}
		break;
	case output::closed:
	case output::fd: break;
	}
	if (o_.err_kind == error::pipe && pipe(err) != 0) {
		fail("pipe");
	}

	// Flushing before fork keeps the child from writing out a second copy of the parent's pending
	// stdio output.
	std::fflush(nullptr);
	pid_ = fork();
	if (pid_ < 0) {
		fail("fork");
	}
	if (pid_ == 0) {
		// A group of its own lets kill_group end the child together with anything it starts.
		setpgid(0, 0);
		// Set explicitly because the child inherits SIG_IGN once survive_sigpipe has run in the
		// parent.
		signal(SIGPIPE, o_.ignore_sigpipe ? SIG_IGN : SIG_DFL);
		if (o_.file_size != RLIM_INFINITY) {
			// With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
			// child.
			signal(SIGXFSZ, SIG_IGN);
			struct rlimit lim = {o_.file_size, o_.file_size};
			setrlimit(RLIMIT_FSIZE, &lim);
		}
		if (o_.in_kind == input::closed) {
			close(0);
		} else if (dup2(o_.in_kind == input::fd ? o_.in_fd : in[0], 0) < 0) {
			_exit(127);
		}
		if (o_.out_kind == output::closed) {
			close(1);
		} else if (dup2(o_.out_kind == output::fd ? o_.out_fd : out[1], 1) < 0) {
			_exit(127);
		}
		// with_output copies whatever descriptor 1 now is; if 1 was closed, 2 is closed too.
		if (o_.err_kind == error::pipe) {
			dup2(err[1], 2);
		} else if (dup2(1, 2) < 0) {
			close(2);
		}
		// Ends numbered 0 to 2 are already in place after the dup2 calls above, and closing them
		// would undo that.
		for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
			if (fd > 2) {
				close(fd);
			}
		}
		// unset runs first, so a name given in both ends up set. An env entry without '=' removes
		// that name.
		for (const auto &name : o_.unset) {
			unsetenv(name.c_str());
		}
		for (const auto &kv : o_.env) {
			size_t eq = kv.find('=');
			if (eq == std::string::npos) {
				unsetenv(kv.c_str());
			} else {
				setenv(kv.substr(0, eq).c_str(), kv.c_str() + eq + 1, 1);
			}
		}
		if (!o_.dir.empty() && chdir(o_.dir.c_str()) != 0) {
			_exit(127);
		}
		in_child();
		_exit(127);
	}
	// the child's own call may come too late for a kill at once
	setpgid(pid_, pid_);
	// The parent drops the child's ends, so the child's exit reads as end of file on out_ and
	// err_.
	close_fd(&in[0]);
	close_fd(&out[1]);
	close_fd(&err[1]);
	in_ = in[1];
	out_ = out[0];
	err_ = err[0];
	if (in_ >= 0) {
		// Non-blocking, a full pipe gives EAGAIN, so the caller can read output instead of
		// deadlocking with a child blocked on its own full output.
		fcntl(in_, F_SETFL, fcntl(in_, F_GETFL) | O_NONBLOCK);
	}
}

void process::kill_group()
{
	// The negative pid signals the whole group; the second call reaches the child itself should
	// the group signal fail.
	kill(-pid_, SIGKILL);
	kill(pid_, SIGKILL);
}

bool process::pump(steady_clock::time_point deadline, bool to_write)
{
	// Input under repeat never runs out, so more_input stays true until the end is closed.
	bool more_input = in_ >= 0 && (o_.in_kind == input::repeat || written_ < o_.in.size());
	// poll skips entries with a negative descriptor. With TO_WRITE the input is polled even after
	// o_.in is fully written, so write can wait for room.
	pollfd fds[3] = {{more_input || (to_write && in_ >= 0) ? in_ : -1, POLLOUT, 0}, {out_, POLLIN, 0}, {err_, POLLIN, 0}};
	if (fds[0].fd < 0 && out_ < 0 && err_ < 0) {
		return false;
	}
	// Rounded down to whole milliseconds: with 0.4 ms left, poll is skipped and the round counts
	// as a timeout.
	auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
	int ready = left > 0 ? poll(fds, 3, static_cast<int>(left)) : 0;
	if (ready < 0) {
		// An interrupted poll is not an end; the caller polls again with the time that is left.
		return errno == EINTR;
	}
	if (ready == 0) {
		timed_out_ = true;
		kill_group();
		return false;
	}
	if (more_input && fds[0].revents != 0) {
		// written_ counts bytes over every round, so the modulo finds the place in o_.in. Example:
		// 10 bytes written of a 4-byte input resume at offset 2, and each write stops at the end
		// of o_.in.
		size_t at = o_.in_kind == input::repeat ? written_ % o_.in.size() : written_;
		ssize_t n = ::write(in_, o_.in.data() + at, o_.in.size() - at);
		if (n > 0) {
			written_ += static_cast<size_t>(n);
		} else if (n < 0 && errno != EAGAIN && errno != EINTR) {
			close_fd(&in_);
		}
	}
	char buf[65536];
	int *ends[2] = {&out_, &err_};
	std::string *texts[2] = {&out_text_, &err_text_};
	for (int i = 0; i < 2; i++) {
		if (*ends[i] < 0 || fds[i + 1].revents == 0) {
			continue;
		}
		ssize_t n = read(*ends[i], buf, sizeof buf);
		if (n > 0) {
			texts[i]->append(buf, static_cast<size_t>(n));
		} else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
			// a terminal whose last user has gone reads as EIO
			close_fd(ends[i]);
		}
		// Checked only when new output arrives. Closing out_ ends the capture, so text read after
		// that is lost.
		if (i == 0 && n > 0 && o_.enough && o_.enough(out_text_)) {
			if (o_.kill_when_enough) {
				kill_group();
			}
			close_fd(&out_);
		}
	}
	return true;
}

bool process::write(std::string_view text)
{
	// Needed here too because write can come before start ignored SIGPIPE, for example when
	// options::in is empty.
	survive_sigpipe();
	auto deadline = steady_clock::now() + o_.timeout;
	for (size_t off = 0; off < text.size();) {
		if (in_ < 0) {
			return false;
		}
		ssize_t n = ::write(in_, text.data() + off, text.size() - off);
		if (n > 0) {
			off += static_cast<size_t>(n);
		} else if (n < 0 && errno != EAGAIN && errno != EINTR) {
			return false;
		} else if (!pump(deadline, true)) {
			// the pipe is full: output is taken in while the child reads
			return false;
		}
	}
	return true;
}

bool process::next_line(std::string *line)
{
	auto deadline = steady_clock::now() + o_.timeout;
	for (;;) {
		// The search starts at taken_, so lines already handed out are not scanned again.
		size_t lf = out_text_.find('\n', taken_);
		if (lf != std::string::npos) {
			*line = out_text_.substr(taken_, lf - taken_);
			taken_ = lf + 1;
			return true;
		}
		// A last line without LF is never returned here; it stays in out_text_ for finish.
		if (out_ < 0 || !pump(deadline)) {
			return false;
		}
	}
}

outcome process::finish()
{
	auto deadline = steady_clock::now() + o_.timeout;
	for (;;) {
		// Closing the input once all of o_.in is written gives the child end of file. repeat input
		// is closed only by pump, when the child stops reading.
		if (in_ >= 0 && o_.in_kind != input::repeat && written_ >= o_.in.size()) {
			close_fd(&in_);
		}
		if (!pump(deadline)) {
			break;
		}
	}
	// The loop can end on a timeout with ends still open.
	close_fd(&in_);
	close_fd(&out_);
	close_fd(&err_);

	int ws = 0;
	for (;;) {
		// Until a timeout, WNOHANG with a 1 ms pause keeps the deadline in force for a child that
		// closed its output but has not exited. After the kill, the wait blocks.
		pid_t r = waitpid(pid_, &ws, timed_out_ ? 0 : WNOHANG);
		if (r == pid_ || (r < 0 && errno != EINTR)) {
			break;
		}
		if (r == 0 && steady_clock::now() >= deadline) {
			timed_out_ = true;
			kill_group();
		} else if (r == 0) {
			const timespec pause = {0, 1000000};
			nanosleep(&pause, nullptr);
		}
	}
	// Tells the destructor that the child is already reaped, so its pid is not signalled again.
	waited_ = true;

	outcome r;
	// Only output after the lines taken by next_line goes into the outcome.
	r.out = out_text_.substr(taken_);
	r.err = err_text_;
	r.timed_out = timed_out_;
	if (WIFEXITED(ws)) {
		r.exit_status = WEXITSTATUS(ws);
	} else if (WIFSIGNALED(ws)) {
		r.signal = WTERMSIG(ws);
	}
	return r;
}

outcome run(const std::vector<std::string> &argv, const options &o)
{
	// finish sets waited_, so the destructor of the temporary does nothing more.
	return process(argv, o).finish();
}

outcome run(const std::function<int()> &body, const options &o)
{
	return process(body, o).finish();
}

} // namespace proc
