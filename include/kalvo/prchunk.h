/* prchunk: a fast line reader over one large buffer.
 *
 * The buffer (16 MiB) is filled with block reads; every complete line in it
 * is indexed at once and NUL-terminated in place (the LF, and a CR before
 * it, become NUL), so lines are handed out without copying.  A fill moves
 * the unconsumed tail to the front and reads on until the chunk holds
 * 16,384 lines or the input ends; line pointers stay valid until the next
 * fill.  A line that does not fit the buffer is handed out cut to the
 * buffer's size (prchunk_cut_p tells so) and the rest of it, up to its line
 * end, is skipped.  There is one reader per process.
 *
 * Threads: there is one reader per process, to be used by one thread. */
#ifndef KALVO_PRCHUNK_H
#define KALVO_PRCHUNK_H

#include <stddef.h>

#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

typedef struct prchunk_s prchunk_t;

/* A line handed out by prchunk_getlines: its start and its length
 * (without LF and a CR before it). */
typedef struct {
	char *line;
	size_t len;
} prchunk_line_t;

/* Size of the chunk buffer; a line of up to this size less two bytes fits,
 * ended by LF or by CR LF. */
#define PRCHUNK_BUFSZ ((size_t)16 * 1024 * 1024)
/* Lines per chunk at most. */
#define PRCHUNK_MAXLINES 16384U

/* The process's reader on FD, or null when its memory cannot be had. */
DT_EXPORT prchunk_t *init_prchunk(int fd);
/* Releases the reader. */
DT_EXPORT void free_prchunk(prchunk_t *ctx);

/* Reads the next chunk: 0 when it holds lines, -1 when the input is
 * exhausted (a read error ends the input like its end; prchunk_error
 * tells it apart). */
DT_EXPORT int prchunk_fill(prchunk_t *ctx);
/* Non-zero while a line of the chunk is left to take. */
DT_EXPORT int prchunk_haslinep(const prchunk_t *ctx);
/* The next line: its length (without LF and a CR before it) and its start
 * in *LINE; past the last line 0 and null. */
DT_EXPORT size_t prchunk_getline(prchunk_t *ctx, char **line);
/* Up to N of the chunk's next lines into LINES, in order, the cursor moved
 * past them: the same lines as N calls of prchunk_getline, in one call.
 * Returns how many were handed out, 0 past the last line.  Example: on a
 * chunk of the lines "a" and "b", a call with N = 64 gives 2, LINES[1]
 * being "b" of length 1, and the next call 0. */
DT_EXPORT size_t prchunk_getlines(prchunk_t *ctx, prchunk_line_t *lines, size_t n);
/* Line I of the chunk (a non-positive I: line 0) without moving the
 * cursor; 0 and null when there is no such line. */
DT_EXPORT size_t prchunk_getlineno(const prchunk_t *ctx, char **line, int i);
/* Starts handing out the chunk's lines again. */
DT_EXPORT void prchunk_reset(prchunk_t *ctx);
DT_EXPORT size_t prchunk_get_nlines(const prchunk_t *ctx);
DT_EXPORT size_t prchunk_get_ncols(const prchunk_t *ctx);
/* The error (an errno value) of a read that failed and so ended the
 * input, or 0 while reads succeed and at a plain end.  Example: on a
 * directory, prchunk_fill returns -1 and prchunk_error gives EISDIR. */
DT_EXPORT int prchunk_error(const prchunk_t *ctx);
/* Non-zero when the chunk's line was longer than the buffer and has been
 * cut; such a chunk holds that one line only. */
DT_EXPORT int prchunk_cut_p(const prchunk_t *ctx);

/* Splits every line of the chunk at the byte DELIM into at most NCOLS
 * columns (the last column keeps any further delimiters); offsets within a
 * line are 16-bit, so the columns of a line beyond 65,535 bytes come back
 * empty. */
DT_EXPORT void prchunk_rechunk(prchunk_t *ctx, char delim, size_t ncols);
/* Column J of line I after prchunk_rechunk: its length and start in *COL;
 * 0 and null when out of range. */
DT_EXPORT size_t prchunk_getcolno(const prchunk_t *ctx, char **col, size_t i, size_t j);

DT_END_DECLS

#endif
