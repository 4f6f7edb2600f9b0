// snapto's reader for live streams: each line is handed out as soon as it
// is complete, so that a result can follow every line of a pipe that is
// still being written. Lines are as the chunked reader gives them: without
// their LF and a CR before it, NUL-terminated in place, the last one also
// without an LF, and a line longer than the chunked reader's buffer cut.
#pragma once

#include <cstddef>

struct live_lines {
	int fd;
	char *buf;
	size_t cap;	// bytes of buf
	size_t start;	// first byte not handed out
	size_t len;	// bytes of data in buf
	size_t scan;	// where the search for the next LF goes on
	bool eof;	// the input has ended
	bool skip;	// the rest of a line too long is still to be dropped
	int err;	// errno of a read that failed and so ended the input
};

enum class live_line { line, cut, end };

// A reader on FD, holding no memory yet.
live_lines live_lines_on(int fd);
// The next line in *LINE (*LEN bytes); cut for a line too long, whose
// rest up to its LF is then dropped; end at the end of the input or after
// a read error (err tells it). Reads only when no whole line is waiting.
live_line live_getline(live_lines *lr, char **line, size_t *len);
// Releases the reader's memory.
void live_lines_free(live_lines *lr);
