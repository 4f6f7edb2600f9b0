// Text zone maps (a code, a tab, a zone name per line): the reader of their
// lines, their check against the zone database, and their compilation into
// the compiled form of zonedex-format.h.  A unit of its own, linked by the
// zonedex program and by its fuzz target.
#ifndef KALVO_ZONEDEX_TEXT_MAP_H
#define KALVO_ZONEDEX_TEXT_MAP_H

#include <cstddef>
#include <cstdio>
#include <sys/types.h>
#include <string>

namespace zonedex {

// The lines of a stream, each handed out without its newline (and a CR
// before it: a map written with CR LF line ends reads as one with LF) and
// ended by a NUL (a NUL byte inside a line ends it there too). The first
// bytes can be looked at before the lines are read.
struct line_reader {
	FILE *f;
	char *buf = nullptr;  // getline's buffer
	size_t cap = 0;
	ssize_t pending = -1;  // length of a line read but not handed out
	bool failed = false;  // a read error, or no memory for a line
};

// Whether the stream starts with the magic of a compiled map.
bool starts_with_magic(line_reader *r);

// The next line into *LINE; *BLANK tells a line that was only a newline.
// False at the end of the stream or on failure.
bool next_line(line_reader *r, char **line, bool *blank);

// Releases the reader's buffer (not its stream).
void free_reader(line_reader *r);

// TEXT as a message shows it: the control bytes that a map line may carry
// (a stray CR, a tab inside a zone name) are written as \t, \n, \r and
// \xHH for the others and DEL, so that none of them hides or garbles the
// message line. Other bytes, a backslash among them, stay as they are.
std::string visible(const char *text);

// Whether ZONE can be opened as a zone: the zone reader decides, so a name
// passes here exactly when the programs can use it.
bool zone_exists(const char *zone);

// A zero-filled byte area that doubles as it fills.
struct area {
	unsigned char *data = nullptr;
	size_t cap = 0;
	size_t used = 0;
};

// A map being compiled: the pool of zone names and the records.
struct map_builder {
	area pool;
	area recs;
};

// Releases the areas of M.
void free_builder(map_builder *m);

// Adds the records of the text map read by R to M: lines with a code of 1
// to ZDX_MAX_CODE bytes, a tab and a zone name; other lines are left out,
// and with EXISTING_ONLY also zones the zone reader cannot open (each
// reported). False when a record cannot be added (reported); the reader's
// own failure is left to the caller (R->failed).
bool compile_text(line_reader *r, bool existing_only, map_builder *m);

// Writes the compiled map M to the descriptor FD: false on a failed write.
bool write_map(int fd, const map_builder &m);

// Checks the lines of a text map: separator, code, zone name, the order of
// the codes within each block, and that each zone exists.
// PATH is the name shown in messages. False when a line fails or the
// reader failed.
bool check_text(line_reader *r, const char *path);

} // namespace zonedex

#endif
