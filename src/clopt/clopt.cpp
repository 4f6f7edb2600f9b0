// clopt: translates a program's usage text (written the way its help output
// looks) into a stream of m4 macro calls describing the umbrella usage, the
// sub-commands, the options and the free text between them.
//
// The translator is a line-oriented state machine. It never fails on odd
// input; it only classifies lines differently.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include <kalvo/std-streams.h>

const char *prog = "clopt";

namespace {

bool is_space(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_blank_line(std::string_view line)
{
	for (char c : line) {
		if (!is_space(c)) {
			return false;
		}
	}
	return true;
}

char lower(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether s begins with the keyword, ignoring letter case.
bool starts_with_ci(std::string_view s, std::string_view keyword)
{
	if (s.size() < keyword.size()) {
		return false;
	}
	for (size_t i = 0; i < keyword.size(); i++) {
		if (lower(s[i]) != lower(keyword[i])) {
			return false;
		}
	}
	return true;
}

// Bytes allowed in option and argument names.
bool is_name_byte(char c)
{
	auto u = static_cast<unsigned char>(c);
	return u > 32 && c != '.' && c != '=' && c != '[' && c != ']';
}

std::string identifier(std::string_view name)
{
	std::string id(name);
	for (char &c : id) {
		bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
		if (!alnum) {
			c = '_';
		}
	}
	return id;
}

// Descriptions and free texts travel inside m4 quotes and argument lists, so
// parentheses and brackets are replaced by control bytes that the template
// turns back; one trailing newline is dropped.
std::string protect(std::string_view text)
{
	if (!text.empty() && text.back() == '\n') {
		text.remove_suffix(1);
	}
	std::string out(text);
	for (char &c : out) {
		switch (c) {
		case '(': c = '\x0e'; break;
		case ')': c = '\x0f'; break;
		case '[': c = '\x02'; break;
		case ']': c = '\x03'; break;
		default: break;
		}
	}
	return out;
}

// Names and positional texts travel as they are, inside m4 quotes and then
// inside the generated header's raw strings. That is safe for a text whose
// brackets pair up (so the quotes end where the stream ends them), which
// holds no NUL byte (so it is written whole) and never ends a raw string;
// an argument name, which stands in a comma-separated list, also needs to
// be free of commas.
bool carriable(std::string_view text, bool in_list = false)
{
	size_t depth = 0;
	for (char c : text) {
		if (c == '\0' || (in_list && c == ',')) {
			return false;
		}
		if (c == '[') {
			depth++;
		} else if (c == ']') {
			if (depth == 0) {
				return false;
			}
			depth--;
		}
	}
	return depth == 0 && text.find(")clopt\"") == std::string_view::npos;
}

// Appending never aborts the run: a text that cannot grow is emptied.
void append(std::string &text, std::string_view more)
{
	try {
		text.append(more);
	} catch (const std::bad_alloc &) {
		text.clear();
		text.shrink_to_fit();
	}
}

// Maximum number of positional arguments a usage's positional text allows,
// 0 meaning unlimited.
size_t count_posargs(std::string_view text)
{
	size_t count = 0;
	size_t i = 0;
	while (true) {
		while (i < text.size() && is_space(text[i])) {
			i++;
		}
		if (i >= text.size()) {
			return 0;
		}
		size_t end = i;
		while (end < text.size() && !is_space(text[end])) {
			end++;
		}
		std::string_view word = text.substr(i, end - i);
		std::string_view bare = word[0] == '[' ? word.substr(1) : word;
		if (!bare.empty() && bare[0] == '-') {
			bool ends_walk = bare.size() >= 2 && bare[1] == '-' &&
				(bare.size() == 2 || bare[2] == ']' || is_space(bare[2]));
			if (ends_walk) {
				return count;
			}
		} else if (word.find("...") != std::string_view::npos) {
			return 0;
		} else {
			count++;
		}
		i = end;
	}
}

class translator {
public:
	explicit translator(FILE *out) : out_(out)
	{
		std::fputs("changequote([,])dnl\ndivert([-1])\n", out_);
	}

	// False when the line holds a name or positional text that cannot be
	// carried into the stream; the run must then stop.
	bool line(std::string_view line)
	{
		lineno_++;
		if (!line.empty() && line[0] == '#') {
			return true;
		}
		switch (mode_) {
		case mode::idle:
		case mode::usage:
			dispatch(line);
			break;
		case mode::option:
			option_step(line);
			break;
		case mode::inter:
			free_text_step(line);
			break;
		}
		return !refused_;
	}

	size_t lineno() const
	{
		return lineno_;
	}

	void finish()
	{
		write_usage();
		write_option();
		write_inter();
		std::fputs("\nchangecom([//])\ndivert[]dnl\n", out_);
	}

private:
	enum class mode { idle, usage, option, inter };

	struct pending_usage {
		bool pending = false;
		bool has_command = false;
		std::string command;
		std::string posargs;
		std::string desc;
	};

	struct pending_option {
		bool pending = false;
		char short_name = 0;
		std::string long_name;
		bool has_arg = false;
		std::string arg;
		bool optional = false;
		bool multiple = false;
		std::string desc;
	};

	static size_t indentation(std::string_view line, size_t *first)
	{
		size_t width = 0;
		size_t i = 0;
		for (; i < line.size() && is_space(line[i]); i++) {
			width += line[i] == '\t' ? 8U : 1U;
		}
		*first = i;
		return width;
	}

	// Lines read while idle or while a usage is being collected.
	void dispatch(std::string_view line)
	{
		size_t first;
		size_t indent = indentation(line, &first);

		if (starts_with_ci(line, "setopt")) {
			option_step(line);
		} else if (starts_with_ci(line, "usage:")) {
			write_usage();
			read_usage_line(line.substr(6));
			mode_ = mode::usage;
		} else if (is_blank_line(line)) {
			if (usage_.desc.empty()) {
				mode_ = mode::usage;
			} else {
				write_usage();
				option_step(line);
			}
		} else if (indent > 0) {
			write_usage();
			option_step(line);
		} else if (usage_.pending) {
			append(usage_.desc, line);
			mode_ = mode::usage;
		} else {
			option_step(line);
		}
	}

	void read_usage_line(std::string_view rest)
	{
		size_t i = 0;
		auto skip_space = [&] {
			while (i < rest.size() && is_space(rest[i])) {
				i++;
			}
		};
		auto word_end = [&] {
			size_t end = i;
			while (end < rest.size() && !is_space(rest[end])) {
				end++;
			}
			return end;
		};

		skip_space();
		size_t end = word_end();
		std::string_view name = rest.substr(i, end - i);
		if (!has_umbrella_ || !starts_with_ci(umbrella_, name)) {
			umbrella_ = name;
			has_umbrella_ = true;
			repeated_name_ = false;
		}
		i = end;

		// option placeholders: [OPTION]... and [-x]
		skip_space();
		while (i + 1 < rest.size() && rest[i] == '[' &&
		       (rest[i + 1] == '-' || starts_with_ci(rest.substr(i + 1), "OPTION"))) {
			size_t close = rest.find(']', i);
			i = close == std::string_view::npos ? rest.size() : close + 1;
			while (i < rest.size() && rest[i] == '.') {
				i++;
			}
			skip_space();
		}

		end = word_end();
		std::string_view word = rest.substr(i, end - i);
		std::string_view inner = word;
		if (inner.size() >= 2 && inner.front() == '<' && inner.back() == '>') {
			inner = inner.substr(1, inner.size() - 2);
		}
		usage_.has_command = false;
		usage_.command.clear();
		if (!inner.empty() && starts_with_ci("command", inner)) {
			i = end;
		} else if (!word.empty() && word[0] >= 'a' && word[0] <= 'z' && repeated_name_) {
			usage_.has_command = true;
			usage_.command = word;
			i = end;
		}

		skip_space();
		std::string_view posargs = rest.substr(i);
		if (!posargs.empty() && posargs.back() == '\n') {
			posargs.remove_suffix(1);
		}
		usage_.posargs = posargs;
		usage_.pending = true;
		if (!carriable(umbrella_) || !carriable(usage_.command) || !carriable(usage_.posargs)) {
			refused_ = true;
		}
	}

	void option_step(std::string_view line)
	{
		size_t first;
		size_t indent = indentation(line, &first);
		bool dash = first < line.size() && line[first] == '-';
		bool dash_line = indent >= 1 && indent <= 7 && dash;

		if (option_.pending && indent >= 1 && !dash_line) {
			append(option_.desc, line.substr(first));
			mode_ = mode::option;
			return;
		}
		if (dash_line || indent == 0) {
			write_option();
		}
		if (indent >= 2 && dash && read_option_line(line.substr(first))) {
			mode_ = mode::option;
			return;
		}
		if (mode_ == mode::option) {
			mode_ = mode::idle;
			dispatch(line);
		} else {
			free_text_step(line);
		}
	}

	// Reads an argument name at text[i]: "NAME", "=NAME", "[NAME]" or
	// "[=NAME]", then any run of three or more dots.
	static size_t read_arg(std::string_view text, size_t i, pending_option &opt)
	{
		bool bracket = i < text.size() && text[i] == '[';
		if (bracket) {
			i++;
		}
		if (i < text.size() && text[i] == '=') {
			i++;
		}
		size_t end = i;
		while (end < text.size() && is_name_byte(text[end])) {
			end++;
		}
		if (end == i) {
			return std::string_view::npos;
		}
		opt.has_arg = true;
		opt.arg = text.substr(i, end - i);
		opt.optional = bracket;
		i = end;
		if (bracket && i < text.size() && text[i] == ']') {
			i++;
		}
		size_t dots = 0;
		while (i + dots < text.size() && text[i + dots] == '.') {
			dots++;
		}
		if (dots >= 3) {
			opt.multiple = true;
		}
		return i + dots;
	}

	// Reads "--long[=ARG]" at text[i].
	static size_t read_long(std::string_view text, size_t i, pending_option &opt)
	{
		i += 2;
		size_t end = i;
		while (end < text.size() && is_name_byte(text[end])) {
			end++;
		}
		if (end == i) {
			return std::string_view::npos;
		}
		opt.long_name = text.substr(i, end - i);
		i = end;
		if (i < text.size() && (text[i] == '=' || (text[i] == '[' && i + 1 < text.size() && text[i + 1] == '='))) {
			return read_arg(text, i, opt);
		}
		return i;
	}

	// text starts at the line's first non-blank character, a dash.
	bool read_option_line(std::string_view text)
	{
		pending_option opt;
		size_t i;
		if (text.size() >= 2 && text[1] == '-') {
			i = read_long(text, 0, opt);
		} else if (text.size() >= 2 && static_cast<unsigned char>(text[1]) >= '0') {
			opt.short_name = text[1];
			i = 2;
			if (i < text.size() && text[i] == ',') {
				i++;
			}
			if (i < text.size() && !is_space(text[i])) {
				return false;
			}
			// one blank, then a long option, an argument name, or (after
			// more blanks) the description
			if (i + 1 < text.size() && !is_space(text[i + 1])) {
				i++;
				i = text.compare(i, 2, "--") == 0 ? read_long(text, i, opt) : read_arg(text, i, opt);
			}
		} else {
			return false;
		}
		if (i == std::string_view::npos) {
			return false;
		}
		while (i < text.size() && is_space(text[i])) {
			i++;
		}
		opt.desc = text.substr(i);
		opt.pending = true;
		if (!carriable(std::string_view(&opt.short_name, opt.short_name ? 1 : 0)) ||
		    !carriable(opt.long_name) || !carriable(opt.arg, true)) {
			refused_ = true;
		}
		option_ = std::move(opt);
		return true;
	}

	void free_text_step(std::string_view line)
	{
		if (is_blank_line(line)) {
			write_inter();
			mode_ = mode::idle;
		} else if (!starts_with_ci(line, "setopt")) {
			append(inter_, line);
			mode_ = mode::inter;
		} else {
			setopt_step(line);
		}
	}

	void setopt_step(std::string_view line)
	{
		std::string_view value = line.size() > 7 ? line.substr(7) : std::string_view{};
		if (starts_with_ci(value, "allow-unknown-dash-options")) {
			std::fputs("clopt_setopt_allow_unknown_dash\n", out_);
		} else if (starts_with_ci(value, "allow-unknown-dashdash-options")) {
			std::fputs("clopt_setopt_allow_unknown_dashdash\n", out_);
		}
		mode_ = mode::idle;
	}

	void write_usage()
	{
		if (!usage_.pending) {
			return;
		}
		size_t max_posargs = count_posargs(usage_.posargs);
		if (usage_.has_command) {
			std::string id = identifier(usage_.command);
			std::fprintf(out_, "\nclopt_add_command([%s], [%s], [%s])\n", id.c_str(),
				     usage_.command.c_str(), usage_.posargs.c_str());
			if (max_posargs) {
				std::fprintf(out_, "clopt_set_command_max_posargs([%s], [%zu])\n", id.c_str(), max_posargs);
			}
			if (!usage_.desc.empty()) {
				std::fprintf(out_, "clopt_set_command_desc([%s], [%s])\n", id.c_str(),
					     protect(usage_.desc).c_str());
			}
		} else if (has_umbrella_) {
			std::string id = identifier(umbrella_);
			std::fprintf(out_, "\nclopt_set_umbrella([%s], [%s], [%s])\n", id.c_str(), umbrella_.c_str(),
				     usage_.posargs.c_str());
			if (max_posargs) {
				std::fprintf(out_, "clopt_set_umbrella_max_posargs([%s], [%zu])\n", id.c_str(), max_posargs);
			}
			if (!usage_.desc.empty()) {
				std::fprintf(out_, "clopt_set_umbrella_desc([%s], [%s])\n", id.c_str(),
					     protect(usage_.desc).c_str());
			}
			std::fputs("clopt_add_option([help], [h], [help], [auto])\n"
				   "clopt_set_option_desc([help], [display this help and exit])\n"
				   "clopt_add_option([version], [V], [version], [auto])\n"
				   "clopt_set_option_desc([version], [output version information and exit])\n",
				   out_);
		}
		usage_ = pending_usage{};
		repeated_name_ = true;
	}

	void write_option()
	{
		if (!option_.pending) {
			return;
		}
		std::string id = option_.long_name.empty() ? identifier(std::string("dash") + option_.short_name)
							    : identifier(option_.long_name);
		std::string short_name = option_.short_name ? std::string(1, option_.short_name) : std::string();
		if (option_.has_arg) {
			const char *suffix = option_.multiple ? (option_.optional ? ", mul, opt" : ", mul")
							      : (option_.optional ? ", opt" : "");
			std::fprintf(out_, "clopt_add_option([%s], [%s], [%s], [arg, %s%s]);\n", id.c_str(),
				     short_name.c_str(), option_.long_name.c_str(), option_.arg.c_str(), suffix);
		} else {
			std::fprintf(out_, "clopt_add_option([%s], [%s], [%s], [flag]);\n", id.c_str(),
				     short_name.c_str(), option_.long_name.c_str());
		}
		if (!option_.desc.empty()) {
			std::fprintf(out_, "clopt_set_option_desc([%s], [%s])\n", id.c_str(), protect(option_.desc).c_str());
		}
		option_ = pending_option{};
	}

	void write_inter()
	{
		if (!inter_.empty()) {
			std::fprintf(out_, "clopt_add_inter([%s])\n", protect(inter_).c_str());
			inter_.clear();
		}
	}

	FILE *out_;
	size_t lineno_ = 0;
	bool refused_ = false;
	mode mode_ = mode::idle;
	std::string umbrella_;
	bool has_umbrella_ = false;
	bool repeated_name_ = false;
	pending_usage usage_;
	pending_option option_;
	std::string inter_;
};

} // namespace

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

	translator t(stdout);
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
