/* std-streams: a program's standard streams.
 *
 * The program's tag and its diagnostics on standard error; the three
 * standard descriptors made safe at start; and standard output guarded, so
 * that a write that fails (a full device, a closed descriptor, a reader
 * that has gone) is reported once and ends the program with a failure
 * status instead of being lost.
 *
 * Threads: a program's main thread sets up and checks its streams (the
 * guard, the exit check, dt_stdout_fail and dt_stdout_ok); error and serror
 * may be called from any thread, but print a message in several stdio
 * writes, so messages of threads printing at once may interleave. */
#ifndef KALVO_STD_STREAMS_H
#define KALVO_STD_STREAMS_H

#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

/* The program's tag that every diagnostic starts with. Each program defines
 * it; the library's own definition ("kalvo", weak) only stands in for
 * callers that do not. */
DT_EXPORT extern const char *prog;

/* "PROG: message\n" on standard error, the message formatted as by
 * printf.  Example: error("cannot parse %s", "x") prints "sgen: cannot
 * parse x" in stepgen. */
DT_EXPORT void error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* The same with ": " and the text of errno before the newline when errno
 * is set.  Example: with errno ENOENT, serror("f") prints "PROG: f: No
 * such file or directory". */
DT_EXPORT void serror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* Called first in a program's main.  Makes sure descriptors 0, 1 and 2 are
 * open, so that no file the program opens later takes one of them: a
 * closed one gets /dev/null opened the wrong way round (write-only for 0,
 * read-only for 1 and 2), so that the program's own reads and writes on it
 * still fail, with EBADF, as they would have on the closed descriptor.
 * Registers the exit check dt_stdout_close (once, however often this is
 * called).  0, or -1 (after a message) when a descriptor could not be
 * opened.  Example: run
 * with standard input closed, dt_std_guard() == 0 and read(0, ...) then
 * fails with EBADF. */
DT_EXPORT int dt_std_guard(void);

/* Non-zero while every write to standard output has succeeded.  The first
 * call that finds stdio's error flag of stdout set reports the failure
 * (as dt_stdout_fail, with the reason in errno) and returns 0, as do all
 * later calls.  Programs that write much check it to stop at once.
 * Example: after a printf to a full device and fflush(stdout),
 * dt_stdout_ok() == 0 and "PROG: cannot write to standard output: No
 * space left on device" is on standard error. */
DT_EXPORT int dt_stdout_ok(void);

/* Records that a write to standard output made past stdio failed with the
 * error ERR (an errno value; 0 stands for EIO) and reports it, the first
 * time only: "PROG: cannot write to standard output: REASON".  Example:
 * dt_stdout_fail(EPIPE) prints "PROG: cannot write to standard output:
 * Broken pipe", then dt_stdout_ok() == 0. */
DT_EXPORT void dt_stdout_fail(int err);

/* The exit check: flushes and closes standard output and reports a failed
 * write not reported yet.  0 when everything written reached the output,
 * else 1; later calls give the same result without doing anything.
 * dt_std_guard registers it to run at exit, where a failure ends the
 * process with status 1 (EXIT_FAILURE).  Example: after a printf to a
 * closed descriptor, dt_stdout_close() == 1 and "PROG: cannot write to
 * standard output: Bad file descriptor" is on standard error. */
DT_EXPORT int dt_stdout_close(void);

DT_END_DECLS

#endif
