// The reader of usage texts: a program's usage text (written the way its
// help output looks), line by line, translated into the stream of m4 macro
// calls that describes the umbrella usage, the sub-commands, the options and
// the free text between them.  A unit of its own, linked by clopt and by its
// fuzz target.
#ifndef KALVO_CLOPT_USAGE_READER_H
#define KALVO_CLOPT_USAGE_READER_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

namespace clopt {

// A line-oriented state machine: it never fails on odd input, it only
// classifies lines differently.  The stream goes to OUT as the lines come.
class usage_reader {
public:
	explicit usage_reader(FILE *out);
	~usage_reader();
	usage_reader(const usage_reader &) = delete;
	usage_reader &operator=(const usage_reader &) = delete;

	// Reads the next LINE (with its newline, if it has one).  False when the
	// line holds a name or positional text that cannot be carried into the
	// stream; the reading must then stop.
	bool line(std::string_view line);

	// The number of lines read.
	size_t lineno() const;

	// Writes what the last lines left pending and ends the stream.
	void finish();

private:
	class translator;
	std::unique_ptr<translator> t_;
};

} // namespace clopt

#endif
