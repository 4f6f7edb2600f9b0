// A program's help against its usage text: "PROGRAM --help" (and "-h")
// must print what the usage text says, exit with status 0 and write no
// error; for a program with commands, so must "PROGRAM COMMAND --help".
//
//   help-text PROGRAM USAGE-FILE BUGREPORT
//
// What a usage text says the help is:
// - lines starting with "#" are comments and "setopt" lines settings of
//   the parser: neither is shown;
// - each "Usage:" line starts the usage of the program (the first) or of
//   one of its commands ("Usage: PROG COMMAND ..."), running to the next;
// - the parser describes -h/--help and -V/--version itself, with the two
//   lines in standard_options, unless the usage text does;
// - the help ends with an empty line, an empty line and "Report bugs to"
//   with the bug-report address.
// A program without commands prints its usage as written, the standard
// option lines put before its first option line (or behind an empty line
// when it has none). A program with commands prints its own usage, then
// the list of commands (each with the first line of its description) and
// the options of all commands; a command prints its usage line and
// description, the options of all commands and its own.

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

const std::vector<std::string> standard_options = {
	"  -h, --help            display this help and exit",
	"  -V, --version         output version information and exit",
};

bool starts_with_ci(const std::string &line, const std::string &word)
{
	if (line.size() < word.size()) {
		return false;
	}
	for (size_t i = 0; i < word.size(); i++) {
		if (std::tolower(static_cast<unsigned char>(line[i])) != word[i]) {
			return false;
		}
	}
	return true;
}

// "  -f, --format=STRING ..." or "      --locale=LOCALE ...", not a list
// item such as "  - `now' ..."
bool option_line(const std::string &line)
{
	size_t first = line.find_first_not_of(" \t");
	return first > 0 && first + 1 < line.size() && line[first] == '-' && line[first + 1] != ' ';
}

struct usage {
	std::string command;			// empty for the program's own usage
	std::vector<std::string> lines;		// as shown
};

std::vector<std::string> words_of(const std::string &text)
{
	std::istringstream in(text);
	std::vector<std::string> words;
	for (std::string w; in >> w;) {
		words.push_back(w);
	}
	return words;
}

std::vector<usage> read_usages(const std::string &path)
{
	std::ifstream in(path);
	std::vector<usage> usages;
	std::string program;
	for (std::string line; std::getline(in, line);) {
		if (line.rfind('#', 0) == 0 || starts_with_ci(line, "setopt")) {
			continue;
		}
		if (starts_with_ci(line, "usage:")) {
			// "Usage: PROG COMMAND [OPTION]..." names a command
			std::vector<std::string> words = words_of(line.substr(6));
			usage u;
			if (usages.empty()) {
				program = words.empty() ? "" : words[0];
			} else if (words.size() > 1 && words[0] == program && words[1][0] != '[' && words[1][0] != '-') {
				u.command = words[1];
			}
			usages.push_back(u);
		}
		if (!usages.empty()) {
			usages.back().lines.push_back(line);
		}
	}
	return usages;
}

std::string joined(const std::vector<std::string> &lines)
{
	std::string text;
	for (const auto &line : lines) {
		text += line + "\n";
	}
	return text;
}

// The usage text's own lines before its options, and its option lines.
void split(const usage &u, std::vector<std::string> *text, std::vector<std::string> *options)
{
	size_t first = 0;
	while (first < u.lines.size() && !option_line(u.lines[first])) {
		first++;
	}
	text->assign(u.lines.begin(), u.lines.begin() + static_cast<std::ptrdiff_t>(first));
	options->assign(u.lines.begin() + static_cast<std::ptrdiff_t>(first), u.lines.end());
	for (auto *part : {text, options}) {
		while (!part->empty() && part->back().empty()) {
			part->pop_back();
		}
	}
}

// The first line of the description of usage U.
std::string first_line(const usage &u)
{
	for (size_t i = 1; i < u.lines.size(); i++) {
		if (!u.lines[i].empty()) {
			return option_line(u.lines[i]) ? "" : u.lines[i];
		}
	}
	return "";
}

// The help of the program alone (all usages) or of the command of usage I.
std::string expected_help(const std::vector<usage> &usages, size_t i, const std::string &bugreport)
{
	std::vector<std::string> text, options;
	split(usages[i], &text, &options);
	bool own_standard = false;
	for (const auto &line : options) {
		own_standard = own_standard || line.find("-h, --help") != std::string::npos;
	}
	std::vector<std::string> common = own_standard ? std::vector<std::string>{} : standard_options;
	std::string help;
	if (usages.size() == 1) {
		help = joined(text) + "\n" + joined(common) + joined(options);
	} else if (i == 0) {
		help = joined(text) + "\nCOMMAND may be one of:\n";
		for (size_t c = 1; c < usages.size(); c++) {
			std::string line = "  " + usages[c].command;
			line.append(line.size() + 2 < 14 ? 14 - line.size() : 2, ' ');
			help += line + first_line(usages[c]) + "\n";
		}
		help += "\nOptions accepted by all commands:\n" + joined(common) + joined(options);
	} else {
		help = joined(text) + "\nCommon options:\n" + joined(common) + "\n";
		if (!options.empty()) {
			help += "Command-specific options:\n" + joined(options);
		}
	}
	return help + "\n\nReport bugs to " + bugreport + "\n";
}

// The first line where WANT and GOT differ, counted from 1.
size_t first_difference(const std::string &want, const std::string &got)
{
	size_t line = 1;
	for (size_t i = 0; i < want.size() && i < got.size() && want[i] == got[i]; i++) {
		line += want[i] == '\n';
	}
	return line;
}

} // namespace

int main(int argc, char *argv[])
{
	if (argc != 4) {
		std::fputs("usage: help-text PROGRAM USAGE-FILE BUGREPORT\n", stderr);
		return 2;
	}
	const std::string program = argv[1];
	std::vector<usage> usages = read_usages(argv[2]);
	if (usages.empty()) {
		std::printf("FAIL: no usage in %s\n", argv[2]);
		return 1;
	}
	std::string name = words_of(usages[0].lines[0].substr(6))[0];
	int failed = 0;
	for (size_t i = 0; i < usages.size(); i++) {
		std::string want = expected_help(usages, i, argv[3]);
		for (const char *flag : {"--help", "-h"}) {
			std::vector<std::string> args{program};
			if (!usages[i].command.empty()) {
				args.push_back(usages[i].command);
			}
			args.push_back(flag);
			std::string shown = name;
			for (size_t a = 1; a < args.size(); a++) {
				shown += " " + args[a];
			}
			proc::outcome r = proc::run(args);
			if (r.exited(0) && r.err.empty() && r.out == want) {
				std::printf("ok: %s\n", shown.c_str());
				continue;
			}
			failed++;
			std::printf("FAIL %s: status %d, stderr \"%s\"\n", shown.c_str(), r.status(), r.err.c_str());
			if (r.out != want) {
				std::printf("  differs from %s from line %zu on\n  expected:\n%s  got:\n%s", argv[2],
					    first_difference(want, r.out), want.c_str(), r.out.c_str());
			}
		}
	}
	return failed == 0 ? 0 : 1;
}
