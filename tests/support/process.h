// Starting a program (or a function in a child process) for the tests: its
// standard input from given bytes, its output and error captured, its end
// as an exit status or a signal, and a timeout that kills its whole process
// group, so that a program which hangs fails its test instead of the run.
//
//   proc::outcome r = proc::run({"/path/to/snapto", "Mon"}, {.in = "2012-03-01\n"});
//   if (r.exited(0) && r.out == "2012-03-05\n") ...
//
// The child runs in a process group of its own, with SIGPIPE at its default
// unless the options say otherwise. The calling process ignores SIGPIPE
// from the first child on whose input it writes or whose output it stops
// reading early, so that neither can end it.
#ifndef KALVO_TEST_PROCESS_H
#define KALVO_TEST_PROCESS_H

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace proc {

// Where the child's standard input comes from.
enum class input {
	pipe,	// the bytes of options::in through a pipe, then its end
	file,	// the bytes of options::in in a regular file (which can be mapped)
	repeat,	// the bytes of options::in through a pipe, again and again until the child stops reading
	closed,	// descriptor 0 closed
	fd,	// options::in_fd
};

// Where the child's standard output goes.
enum class output {
	pipe,		// captured
	terminal,	// captured from a pseudo-terminal in raw mode
	closed,		// descriptor 1 closed
	fd,		// options::out_fd
	gone,		// a pipe whose reader has already gone
};

// Where the child's standard error goes.
enum class error {
	pipe,		// captured
	with_output,	// wherever standard output goes
};

struct options {
	std::string in;
	input in_kind = input::pipe;
	int in_fd = -1;
	output out_kind = output::pipe;
	int out_fd = -1;
	error err_kind = error::pipe;
	std::vector<std::string> env;	// NAME=value, set in the child
	std::vector<std::string> unset;	// NAMEs removed from the child's environment, before env is set
	std::string dir;		// the child's working directory, when not empty
	bool ignore_sigpipe = false;	// the child starts with SIGPIPE ignored
	rlim_t file_size = RLIM_INFINITY; // largest file the child may write (SIGXFSZ ignored when limited)
	// A wait (for a line, for the end) that takes longer than this kills
	// the child's process group.
	std::chrono::milliseconds timeout{120000};
	// Called with the output captured so far: once it returns true, the
	// output's reader goes away (the child meets a closed pipe when it
	// writes on), or with kill_when_enough the child is killed.
	std::function<bool(const std::string &)> enough;
	bool kill_when_enough = false;
};

struct outcome {
	std::string out;	// captured standard output
	std::string err;	// captured standard error
	int exit_status = -1;	// -1 when a signal ended the child
	int signal = 0;		// the signal that ended the child, 0 when it exited
	bool timed_out = false;	// killed at the timeout

	bool exited(int status) const
	{
		return signal == 0 && exit_status == status;
	}
	// as a shell gives it: the exit status, or 128 plus the signal
	int status() const
	{
		return signal != 0 ? 128 + signal : exit_status;
	}
};

// A running child. The destructor kills a child that has not been waited for.
class process {
public:
	// ARGV[0] is the path of the program.
	process(const std::vector<std::string> &argv, const options &o);
	// BODY runs in the child, which exits (through exit, so that exit
	// handlers run) with its result.
	process(const std::function<int()> &body, const options &o);
	~process();
	process(const process &) = delete;
	process &operator=(const process &) = delete;

	// Writes TEXT to the child's standard input (input::pipe) at once,
	// before the bytes of options::in; false when the child no longer reads.
	bool write(std::string_view text);
	// The next line of standard output, without its LF; false when none
	// comes within the timeout (the child is then killed) or the output
	// ends first.
	bool next_line(std::string *line);
	// Writes what is left of the input and closes it, captures the rest
	// of the output and error, and waits for the end.
	outcome finish();

	pid_t pid() const
	{
		return pid_;
	}

private:
	void start(const std::function<void()> &in_child);
	void kill_group();
	// One round of writing the input and reading the output and error,
	// waiting up to DEADLINE (with TO_WRITE until the input takes more
	// too); false when there is nothing left to wait for or the time is up.
	bool pump(std::chrono::steady_clock::time_point deadline, bool to_write = false);

	options o_;
	pid_t pid_ = -1;
	int in_ = -1;		// the write end of the input pipe
	int out_ = -1;
	int err_ = -1;
	size_t written_ = 0;	// bytes of o_.in written
	std::string out_text_;
	std::string err_text_;
	size_t taken_ = 0;	// bytes of out_text_ handed out by next_line
	bool timed_out_ = false;
	bool waited_ = false;
};

outcome run(const std::vector<std::string> &argv, const options &o = {});
outcome run(const std::function<int()> &body, const options &o = {});

} // namespace proc

#endif
