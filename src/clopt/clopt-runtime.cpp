/*
 * Parses a command line against option descriptions registered beforehand, and prints help and
 * version text from those descriptions. The registration calls build a list of usages: the first
 * holds the program-wide options, and each later one holds a sub-command's options. Each call
 * applies to the usage added last, so a command's options must be registered after its command()
 * call. parse then walks argv once and stores results through the pointers given at construction
 * and registration: counts for flags, strings for values, a growing array for multi-valued
 * options, and operands in an array it allocates. Help, version and usage errors exit the process
 * through finish, which first frees what parse allocated.
 */
#include "clopt-runtime.h"
#include "m4-protect.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if !defined KALVO_BUGREPORT
// Printed as the last line of the help text.
# define KALVO_BUGREPORT "the project's issue tracker"
#endif

namespace clopt {

// help and version act and exit as soon as they are met; flag counts its occurrences; value keeps
// the last argument given; multi keeps every argument in order.
enum class kind { help, version, flag, value, multi };

struct parser::option_spec {
	const char *id;
	// Holds '\0' when there is no short form, because add stores the first byte of the string it
	// is given; long_name is "" when there is no long form.
	char short_name;
	const char *long_name;
	const char *arg_name = nullptr;
	bool optional = false;
	// Selects which target below parse writes: count for flag, value for value, and values with
	// nvalues for multi.
	kind what = kind::flag;
	const char *desc = nullptr;
	unsigned *count = nullptr;
	const char **value = nullptr;
	const char ***values = nullptr;
	size_t *nvalues = nullptr;
};

struct parser::usage_spec {
	const char *name; // the command word; the program's name for the umbrella
	const char *posargs;
	const char *desc = nullptr;
	// Paragraphs printed after desc in the help text.
	std::vector<const char *> inter;
	std::vector<option_spec> options;
};

namespace {

// Help texts travel through m4 with parentheses and brackets replaced by
// control bytes; this restores them.
std::string unprotect(const char *text)
{
	std::string out(text);
	for (char &c : out) {
		c = unprotect_byte(c);
	}
	return out;
}

void put_text(const std::string &text)
{
	std::fputs(text.c_str(), stdout);
	std::fputc('\n', stdout);
}

constexpr size_t desc_column = 24;

// "  -f, --format=STRING   Output format.  ...": the option part, then the
// description at column 24; an option part too long to leave room puts the
// description on the next line. Continuation lines are indented to column 24.
std::string option_lines(const parser::option_spec &opt)
{
	std::string line = "  ";
	if (opt.short_name) {
		line += '-';
		line += opt.short_name;
		// The comma appears only when a long form follows.
		line += opt.long_name[0] ? ", " : "";
	} else {
		// Four blanks keep long names aligned with the lines that have a short form.
		line += "    ";
	}
	if (opt.long_name[0]) {
		line += "--";
		line += opt.long_name;
	}
	if (opt.arg_name) {
		// A long form joins its argument with "=", and a short-only form with a blank; an optional
		// argument is bracketed, as in "[=ARG]".
		const char *open = opt.long_name[0] ? (opt.optional ? "[=" : "=") : (opt.optional ? " [" : " ");
		line += open;
		line += opt.arg_name;
		line += opt.optional ? "]" : "";
		line += opt.what == kind::multi ? "..." : "";
	}
	if (opt.desc == nullptr) {
		return line + "\n";
	}
	std::string desc = unprotect(opt.desc);
	// For example, "  -f, --format=STRING" is 21 bytes, so 3 blanks put the description at column
	// 24; a 23-byte part gets the 2-blank minimum and starts at 25; from 24 bytes on, the
	// description moves to the next line.
	if (line.size() < desc_column) {
		line.append(desc_column > line.size() + 2 ? desc_column - line.size() : 2, ' ');
	} else {
		line += '\n';
		line.append(desc_column, ' ');
	}
	// Each newline inside the description is followed by 24 blanks, so continuation lines align
	// under the first.
	for (char c : desc) {
		line += c;
		if (c == '\n') {
			line.append(desc_column, ' ');
		}
	}
	return line + "\n";
}

std::string options_text(const std::vector<parser::option_spec> &options)
{
	std::string text;
	for (const auto &opt : options) {
		text += option_lines(opt);
	}
	return text;
}

bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

} // namespace

parser::parser(const char *version_line, char ***posargs, size_t *nposargs, unsigned *command)
	: version_line_(version_line), posargs_(posargs), nposargs_(nposargs), command_(command)
{
}

parser::~parser() = default;

void parser::umbrella(const char *name, const char *posargs)
{
	// current() creates the umbrella entry if it does not exist yet, so this works as the first
	// registration call.
	current();
	usages_[0].name = name;
	usages_[0].posargs = posargs;
}

void parser::command(const char *name, const char *posargs)
{
	// Descriptions and options registered after this call attach to this command, since current()
	// returns the last usage.
	usages_.push_back(usage_spec{name, posargs, nullptr, {}, {}});
}

parser::usage_spec &parser::current()
{
	if (usages_.empty()) {
		// The umbrella is created on demand with an empty name and empty operand text.
		usages_.push_back(usage_spec{"", "", nullptr, {}, {}});
	}
	return usages_.back();
}

void parser::desc(const char *text)
{
	current().desc = text;
}

void parser::inter(const char *text)
{
	current().inter.push_back(text);
}

// A second description of the same option (an explicit "-h, --help" after the
// automatic one) replaces the first in place.
parser::option_spec &parser::add(const char *id, const char *short_name, const char *long_name)
{
	auto &options = current().options;
	for (auto &opt : options) {
		if (std::strcmp(opt.id, id) == 0) {
			// Keeps the earlier kind and description; the argument name and targets are cleared
			// for the caller to set again.
			opt = option_spec{id, short_name[0], long_name, nullptr, false, opt.what, opt.desc};
			return opt;
		}
	}
	options.push_back(option_spec{id, short_name[0], long_name});
	return options.back();
}

void parser::option(const char *id, const char *short_name, const char *long_name)
{
	// Options registered without a target are help or version; only the id "version" selects
	// version.
	add(id, short_name, long_name).what = std::strcmp(id, "version") == 0 ? kind::version : kind::help;
}

void parser::option(const char *id, const char *short_name, const char *long_name, unsigned *count)
{
	option_spec &opt = add(id, short_name, long_name);
	opt.what = kind::flag;
	opt.count = count;
}

void parser::option(const char *id, const char *short_name, const char *long_name, const char *arg_name,
		    bool optional, const char **value)
{
	option_spec &opt = add(id, short_name, long_name);
	opt.what = kind::value;
	opt.arg_name = arg_name;
	opt.optional = optional;
	opt.value = value;
}

void parser::option(const char *id, const char *short_name, const char *long_name, const char *arg_name,
		    bool optional, const char ***values, size_t *nvalues)
{
	option_spec &opt = add(id, short_name, long_name);
	opt.what = kind::multi;
	opt.arg_name = arg_name;
	opt.optional = optional;
	opt.values = values;
	opt.nvalues = nvalues;
}

void parser::option_desc(const char *id, const char *text)
{
	for (auto &opt : current().options) {
		if (std::strcmp(opt.id, id) == 0) {
			opt.desc = text;
		}
	}
}

void parser::allow_unknown_dash()
{
	allow_unknown_dash_ = true;
}

void parser::allow_unknown_dashdash()
{
	allow_unknown_dashdash_ = true;
}

// Options of the selected command first, then the common ones.
const parser::option_spec *parser::find_long(const char *name) const
{
	// *command_ stays 0 until a command word is read, so before that only the umbrella's options
	// are searched.
	for (unsigned u : {*command_, 0U}) {
		for (const auto &opt : usages_[u].options) {
			if (opt.long_name[0] && std::strcmp(opt.long_name, name) == 0) {
				return &opt;
			}
		}
	}
	return nullptr;
}

const parser::option_spec *parser::find_short(char letter) const
{
	for (unsigned u : {*command_, 0U}) {
		for (const auto &opt : usages_[u].options) {
			if (opt.short_name == letter) {
				return &opt;
			}
		}
	}
	return nullptr;
}

parser::outcome parser::take_value(const option_spec &opt, const char *value)
{
	if (opt.what == kind::value) {
		*opt.value = value;
		return outcome::ok;
	}
	size_t n = *opt.nvalues;
	// The array grows in blocks of 16: at n = 0 it gets 16 slots, at n = 16 it gets 32, so slot n
	// exists for the store below.
	if (n % 16 == 0) {
		void *grown = std::realloc(static_cast<void *>(*opt.values), (n + 16) * sizeof(**opt.values));
		if (grown == nullptr) {
			// parse then releases everything and returns 1.
			return outcome::no_memory;
		}
		*opt.values = static_cast<const char **>(grown);
	}
	(*opt.values)[n] = value;
	*opt.nvalues = n + 1;
	return outcome::ok;
}

// The first positional word of a program with sub-commands selects the
// command; every other one is appended.
parser::outcome parser::positional(char *arg)
{
	// Applies only while no command is chosen; after that, and in a program without commands,
	// words go to the operand array.
	if (usages_.size() > 1 && *command_ == 0) {
		for (unsigned u = 1; u < usages_.size(); u++) {
			if (std::strcmp(usages_[u].name, arg) == 0) {
				*command_ = u;
				return outcome::ok;
			}
		}
		std::fprintf(stderr, "%s: invalid command `%s'\nTry `--help' for a list of commands.\n",
			     usages_[0].name, arg);
		finish(1);
	}
	(*posargs_)[(*nposargs_)++] = arg;
	return outcome::ok;
}

int parser::parse(int argc, char **argv)
{
	// Ensures usages_[0] exists, so fail and the help text can name the program.
	current();
	*command_ = 0;
	*nposargs_ = 0;
	*posargs_ = static_cast<char **>(std::calloc(argc > 0 ? static_cast<size_t>(argc) : 1, sizeof(char *)));
	if (*posargs_ == nullptr) {
		return 1;
	}

	outcome res = outcome::ok;
	bool options_done = false;
	for (int i = 1; i < argc && res == outcome::ok; i++) {
		char *arg = argv[i];
		// A lone "-" and every word after "--" are operands.
		if (options_done || arg[0] != '-' || arg[1] == '\0') {
			res = positional(arg);
		} else if (arg[1] == '-' && arg[2] == '\0') {
			options_done = true;
		} else if (arg[1] == '-') {
			char *name = arg + 2;
			// "--name=value" is split in place by overwriting "=" with a NUL; the unknown-option
			// path below restores it, so the word passes on unchanged.
			char *value = std::strchr(name, '=');
			if (value != nullptr) {
				*value++ = '\0';
			}
			const option_spec *opt = find_long(name);
			if (opt == nullptr) {
				if (allow_unknown_dashdash_) {
					if (value != nullptr) {
						value[-1] = '=';
					}
					res = positional(arg);
					continue;
				}
				fail("unrecognized option `--%s'", name);
			}
			// help and version exit inside their calls, so neither case continues into the next.
			switch (opt->what) {
			case kind::help:
				help();
			case kind::version:
				version();
			case kind::flag:
				if (value != nullptr) {
					fail("option `--%s' doesn't allow an argument", name);
				}
				++*opt->count;
				break;
			case kind::value:
			case kind::multi:
				// Without "=", a required argument is the next word, as in "--format %F"; an
				// optional one takes nothing and stores "".
				if (value == nullptr && !opt->optional) {
					if (i + 1 >= argc) {
						fail("option `--%s' requires an argument", name);
					}
					value = argv[++i];
				}
				res = take_value(*opt, value != nullptr ? value : "");
				break;
			}
		} else if (is_digit(arg[1])) {
			// negative numbers and durations such as -1d are operands
			res = positional(arg);
		} else {
			// Flags in a cluster each count, so "-vv" adds 2; the first value option takes the
			// rest of the word as its argument, so "-fX" stores "X".
			for (char *p = arg + 1; *p != '\0' && res == outcome::ok; p++) {
				const option_spec *opt = find_short(*p);
				if (opt == nullptr) {
					// The whole word goes to the operands, even though letters before the unknown
					// one have already been counted.
					if (allow_unknown_dash_) {
						res = positional(arg);
						break;
					}
					char letter[2] = {*p, '\0'};
					fail("unrecognized option -%s", letter);
				}
				if (opt->what == kind::help) {
					help();
				} else if (opt->what == kind::version) {
					version();
				} else if (opt->what == kind::flag) {
					++*opt->count;
					continue;
				}
				// an option with a value ends the cluster
				const char *value = p + 1;
				if (*value == '\0' && !opt->optional) {
					if (i + 1 >= argc) {
						fail("option `--%s' requires an argument", p);
					}
					value = argv[++i];
				}
				res = take_value(*opt, value);
				break;
			}
		}
	}
	// Only an allocation failure in take_value reaches here; usage errors have already exited.
	if (res != outcome::ok) {
		release();
		return 1;
	}
	return 0;
}

void parser::fail(const char *fmt, ...)
{
	std::fprintf(stderr, "%s: ", usages_[0].name);
	va_list args;
	va_start(args, fmt);
	std::vfprintf(stderr, fmt, args);
	va_end(args);
	std::fputc('\n', stderr);
	finish(1);
}

void parser::help()
{
	print_help();
	finish(0);
}

void parser::print_help() const
{
	const usage_spec &umbrella = usages_[0];
	const usage_spec &usage = usages_[*command_];
	bool has_commands = usages_.size() > 1;

	std::string text = "Usage: ";
	text += umbrella.name;
	// Produces, for example, "Usage: prog [OPTION]... COMMAND" before a command is chosen and
	// "Usage: prog cmd" after, each followed by that usage's operand text.
	if (*command_ == 0) {
		text += " [OPTION]...";
		text += has_commands ? " COMMAND" : "";
	} else {
		text += ' ';
		text += usage.name;
	}
	if (usage.posargs[0]) {
		text += ' ';
		text += usage.posargs;
	}
	text += '\n';
	if (usage.desc != nullptr) {
		text += '\n' + unprotect(usage.desc) + '\n';
	}
	for (const char *para : usage.inter) {
		text += '\n' + unprotect(para) + '\n';
	}
	put_text(text);

	if (!has_commands) {
		put_text(options_text(umbrella.options));
	} else if (*command_ == 0) {
		text = "COMMAND may be one of:\n";
		for (size_t u = 1; u < usages_.size(); u++) {
			std::string line = "  ";
			line += usages_[u].name;
			// Command names are padded to column 14 with at least 2 blanks, and only the first
			// line of each description is shown.
			line.append(line.size() + 2 < 14 ? 14 - line.size() : 2, ' ');
			std::string desc = usages_[u].desc ? unprotect(usages_[u].desc) : "";
			text += line + desc.substr(0, desc.find('\n')) + '\n';
		}
		text += "\nOptions accepted by all commands:\n" + options_text(umbrella.options);
		put_text(text);
	} else {
		text = "Common options:\n" + options_text(umbrella.options) + '\n';
		if (!usage.options.empty()) {
			text += "Command-specific options:\n" + options_text(usage.options);
		}
		put_text(text);
	}
	put_text("\nReport bugs to " KALVO_BUGREPORT);
}

void parser::version()
{
	put_text(version_line_);
	finish(0);
}

void parser::release()
{
	// Leaves the caller's pointers null and counts zero, so nothing still points at the freed
	// arrays.
	std::free(*posargs_);
	*posargs_ = nullptr;
	*nposargs_ = 0;
	for (const auto &usage : usages_) {
		for (const auto &opt : usage.options) {
			if (opt.what == kind::multi) {
				std::free(static_cast<void *>(*opt.values));
				*opt.values = nullptr;
				*opt.nvalues = 0;
			}
		}
	}
}

void parser::finish(int status)
{
	// Releases first, so the operand and value arrays are freed on help, version and error exits
	// as well.
	release();
	// exit flushes standard output, where a program's exit check sees
	// (and reports) a failed write with its reason
	std::exit(status);
}

} // namespace clopt
