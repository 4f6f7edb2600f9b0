// clopt: translates a program's usage text (written the way its help output
// looks) into a stream of m4 macro calls describing the umbrella usage, the
// sub-commands, the options and the free text between them (the reader is
// usage-reader.cpp).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <kalvo/std-streams.h>
#include "usage-reader.h"

const char *prog = "clopt";

int main(int argc, char *argv[])
{
	if (dt_std_guard() != 0) {
		return 1;
	}
	FILE *in = stdin;
	if (argc > 1) {
		errno = 0;
		in = std::fopen(argv[1], "r");
		if (in == nullptr) {
			int err = errno;
			std::fprintf(stderr, "cannot open file `%s'", argv[1]);
			if (err != 0) {
				std::fprintf(stderr, ": %s", std::strerror(err));
			}
			std::fputc('\n', stderr);
			return 1;
		}
	}

	clopt::usage_reader t(stdout);
	char *buf = nullptr;
	size_t cap = 0;
	ssize_t len;
	bool ok = true;
	while (ok && (len = getline(&buf, &cap, in)) >= 0) {
		ok = t.line(std::string_view(buf, static_cast<size_t>(len)));
	}
	std::free(buf);
	// A directory opens but does not read: that is no usage text.
	int read_err = std::ferror(in) ? errno : 0;
	if (in != stdin) {
		std::fclose(in);
	}
	if (ok && read_err != 0) {
		std::fprintf(stderr, "cannot read file `%s': %s\n", argc > 1 ? argv[1] : "-", std::strerror(read_err));
		return 1;
	}
	if (!ok) {
		std::fprintf(stderr, "line %zu: cannot protect a name or positional text with unpaired brackets, "
				     "a NUL byte, `)clopt\"' or a comma in an argument name\n", t.lineno());
		return 1;
	}
	t.finish();
	return 0;
}
