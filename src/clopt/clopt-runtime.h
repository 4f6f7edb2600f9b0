// The part of every generated command-line parser that is the same for all
// programs: option matching, value collection and the help output.
//
// The m4 template turns each program's usage text into a parse function that
// first describes the program to a clopt::parser (one call per macro of the
// clopt stream) and then runs parse(). Values land directly in the fields of
// the program's generated record.

#ifndef KALVO_CLOPT_RUNTIME_H
#define KALVO_CLOPT_RUNTIME_H

#include <cstddef>
#include <vector>

namespace clopt {

class parser {
public:
	parser(const char *version_line, char ***posargs, size_t *nposargs, unsigned *command);
	~parser();
	parser(const parser &) = delete;
	parser &operator=(const parser &) = delete;

	// Usages: the umbrella first, then each sub-command in order. Descriptions,
	// free-text paragraphs and options attach to the latest usage.
	void umbrella(const char *name, const char *posargs);
	void command(const char *name, const char *posargs);
	void desc(const char *text);
	void inter(const char *text);

	// help and version
	void option(const char *id, const char *short_name, const char *long_name);
	// a flag: each occurrence counts one
	void option(const char *id, const char *short_name, const char *long_name, unsigned *count);
	// an option with one value: the last one given wins
	void option(const char *id, const char *short_name, const char *long_name, const char *arg_name,
		    bool optional, const char **value);
	// a repeatable option: every value is kept, in order
	void option(const char *id, const char *short_name, const char *long_name, const char *arg_name,
		    bool optional, const char ***values, size_t *nvalues);
	void option_desc(const char *id, const char *text);

	void allow_unknown_dash();
	void allow_unknown_dashdash();

	// 0 on success, 1 when an array could not be allocated (everything
	// allocated is freed again). Help, version and command-line errors end
	// the process.
	int parse(int argc, char **argv);

	// The help text of the selected command (the general help when none is
	// selected), on standard output.
	void print_help() const;

	struct option_spec;
	struct usage_spec;

private:
	enum class outcome { ok, no_memory };

	usage_spec &current();
	option_spec &add(const char *id, const char *short_name, const char *long_name);
	const option_spec *find_long(const char *name) const;
	const option_spec *find_short(char letter) const;
	outcome take_value(const option_spec &opt, const char *value);
	outcome positional(char *arg);
	[[noreturn]] void fail(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
	[[noreturn]] void help();
	[[noreturn]] void version();
	[[noreturn]] void finish(int status);
	void release();

	const char *version_line_;
	char ***posargs_;
	size_t *nposargs_;
	unsigned *command_;
	std::vector<usage_spec> usages_;
	bool allow_unknown_dash_ = false;
	bool allow_unknown_dashdash_ = false;
};

} // namespace clopt

#endif
