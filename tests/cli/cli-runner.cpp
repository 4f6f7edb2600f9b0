// Runs the command-line cases of one case file and compares each program's
// standard output, standard error and exit status with the expected ones.
//
//   cli-runner [--case NAME] [--bless] CASES-FILE PROGRAM=PATH... @NAME@=VALUE...
//
// --case NAME   runs only the case whose title (the text after "===") is
//               NAME, or which starts on line NAME of the file.
// --bless       rewrites the expected output, error and status of every
//               failing case in CASES-FILE with what the program did, for
//               review with git diff; command, environment and input lines
//               stay as they are.
// The environment variables KALVO_CASE=NAME and KALVO_BLESS=1 do the same,
// so that a run through ctest can use them:
//
//   KALVO_CASE='help' ctest --preset release -R cli.stepgen --output-on-failure
//   KALVO_BLESS=1 ctest --preset release -R cli.stepgen
//
// Each failure is reported as "FAIL FILE:LINE: === TITLE" with the command
// line and the differences; the summary lists the failed cases again.
//
// A case file holds cases, one block each:
//
//   === what the case shows
//   $ stepgen --format '%d %b' 2012-01-01 2012-01-02
//   $ stepgen -f '%d %b' 2012-01-01 2012-01-02   more command lines: a table
//   % NAME=value          environment variable for the program
//   < a line of standard input
//   > a line of expected standard output
//   >$ stepgen --help     the standard output of this command line, in place
//   ! a line of expected standard error
//   ? 1                   expected exit status (default 0)
//
// A marker alone on its line stands for an empty line; ">|" and "!|" give a
// last line without its newline; a marker followed by a backslash (">\ ")
// reads its text with the escapes \t, \n, \\ and \xHH. Lines starting
// with "#" outside a block are comments.
//
// The command line is split into words like a shell does, with single and
// double quotes and backslash escapes; its first word names a program given
// on the runner's command line. Several "$" lines make a table of command
// lines that each run on the same input and must give the same expected
// output, error and status; in its expected texts "@ARG1@", "@ARG2@", ...
// stand for the words of the command line that runs. Neither a table nor
// a case with a ">$" line is blessed. "@DATA@" stands for the directory of the
// case file, and each @NAME@ given on the runner's command line for its
// value, in command lines, environment and expected texts (blessing writes
// the names back in place of their values). Each case runs in a fresh
// empty directory with TZ=UTC and LC_ALL=C.

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace fs = std::filesystem;

namespace {

struct cli_case {
	std::string name;
	int line = 0;		// line of its "===", counted from 1
	int end = 0;		// line behind its last line
	std::vector<std::string> commands;	// one, or a table of them
	std::vector<std::string> env;
	std::string in;
	std::string out;
	std::string err;
	int status = 0;
	bool from_command = false;	// out holds ">$" lines
};

struct result {
	std::string out;
	std::string err;
	int status = -1;
};

bool split_words(const std::string &text, std::vector<std::string> *words)
{
	std::string word;
	bool in_word = false;
	for (size_t i = 0; i < text.size(); i++) {
		char c = text[i];
		if (c == ' ' || c == '\t') {
			if (in_word) {
				words->push_back(word);
				word.clear();
				in_word = false;
			}
			continue;
		}
		in_word = true;
		if (c == '\'') {
			size_t end = text.find('\'', i + 1);
			if (end == std::string::npos) {
				return false;
			}
			word += text.substr(i + 1, end - i - 1);
			i = end;
		} else if (c == '"') {
			for (i++; i < text.size() && text[i] != '"'; i++) {
				if (text[i] == '\\' && i + 1 < text.size() && std::strchr("\"\\$`", text[i + 1])) {
					i++;
				}
				word += text[i];
			}
			if (i >= text.size()) {
				return false;
			}
		} else if (c == '\\' && i + 1 < text.size()) {
			word += text[++i];
		} else {
			word += c;
		}
	}
	if (in_word) {
		words->push_back(word);
	}
	return true;
}

std::string replace_all(std::string text, const std::string &from, const std::string &to)
{
	for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
		text.replace(at, from.size(), to);
	}
	return text;
}

std::string unescape(const std::string &text)
{
	std::string out;
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] != '\\' || i + 1 >= text.size()) {
			out += text[i];
			continue;
		}
		char c = text[++i];
		if (c == 't') {
			out += '\t';
		} else if (c == 'n') {
			out += '\n';
		} else if (c == 'x' && i + 2 < text.size()) {
			out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
			i += 2;
		} else {
			out += c;
		}
	}
	return out;
}

// Brackets a ">$" line's command in a case's expected output until it runs.
const std::string command_mark = "\x01$";

bool parse_cases(const fs::path &path, std::vector<cli_case> *cases)
{
	std::ifstream in(path);
	if (!in) {
		std::cerr << "cannot read " << path << "\n";
		return false;
	}
	std::string line;
	int lineno = 0;
	while (std::getline(in, line)) {
		lineno++;
		if (line.rfind("===", 0) == 0) {
			if (!cases->empty()) {
				cases->back().end = lineno;
			}
			cases->push_back(cli_case{});
			cases->back().name = line.size() > 4 ? line.substr(4) : "";
			cases->back().line = lineno;
			continue;
		}
		if (line.empty() || (line[0] == '#' && cases->empty())) {
			continue;
		}
		if (cases->empty()) {
			std::cerr << path << ":" << lineno << ": text before the first case\n";
			return false;
		}
		cli_case &c = cases->back();
		if (line.rfind(">$ ", 0) == 0) {
			// the output of another command line, run when the case runs
			cases->back().out += command_mark + line.substr(3) + command_mark;
			cases->back().from_command = true;
			continue;
		}
		bool bare = line.size() >= 2 && line[1] == '|';
		bool escaped = line.size() >= 2 && line[1] == '\\';
		std::string text = line.size() > 2 ? line.substr(bare || escaped ? 3 : 2) : "";
		if (escaped) {
			text = unescape(text);
		}
		std::string nl = bare ? "" : "\n";
		switch (line[0]) {
		case '#': break;
		case '$': c.commands.push_back(text); break;
		case '%': c.env.push_back(text); break;
		case '<': c.in += text + nl; break;
		case '>': c.out += text + nl; break;
		case '!': c.err += text + nl; break;
		case '?': c.status = std::atoi(text.c_str()); break;
		default:
			std::cerr << path << ":" << lineno << ": unknown marker\n";
			return false;
		}
	}
	if (!cases->empty()) {
		cases->back().end = lineno + 1;
	}
	return true;
}

result run(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &in)
{
	result res;
	fs::path dir = fs::temp_directory_path() / ("kalvo-cli-XXXXXX");
	std::string templ = dir.string();
	if (mkdtemp(templ.data()) == nullptr) {
		res.err = "mkdtemp failed";
		return res;
	}
	proc::options o;
	o.dir = templ;
	// a file, as a shell's "<" gives it: some programs map their input
	o.in = in;
	o.in_kind = proc::input::file;
	o.unset = {"LOCALE_FILE", "ZONEDEX_DIR"};
	o.env = {"TZ=UTC", "LC_ALL=C"};
	o.env.insert(o.env.end(), env.begin(), env.end());
	proc::outcome got = proc::run(argv, o);
	res.out = got.out;
	res.err = got.err;
	res.status = got.status();
	if (got.timed_out) {
		res.err += "[killed after " + std::to_string(o.timeout.count() / 1000) + " s]\n";
	}
	std::error_code ec;
	fs::remove_all(templ, ec);
	return res;
}

// Replaces each ">$" command in OUT with its standard output, run like a
// case's command line with the case's environment.
bool expand_commands(std::string *out, const std::map<std::string, std::string> &programs,
		     const std::vector<std::string> &env)
{
	for (size_t at = out->find(command_mark); at != std::string::npos; at = out->find(command_mark, at)) {
		size_t end = out->find(command_mark, at + command_mark.size());
		std::string command = out->substr(at + command_mark.size(), end - at - command_mark.size());
		std::vector<std::string> words;
		if (!split_words(command, &words) || words.empty() || programs.count(words[0]) == 0) {
			return false;
		}
		words[0] = programs.at(words[0]);
		std::string text = run(words, env, "").out;
		out->replace(at, end + command_mark.size() - at, text);
		at += text.size();
	}
	return true;
}

void show_difference(const char *what, const std::string &want, const std::string &got)
{
	std::cout << "  " << what << " expected:\n" << want << (want.empty() || want.back() != '\n' ? "\n" : "")
		  << "  " << what << " got:\n" << got << (got.empty() || got.back() != '\n' ? "\n" : "");
}

// One expected text as case-file lines of MARKER. Lines with control
// characters other than tabs, or with trailing blanks, are written in the
// escaped form, which survives editors; false when the text cannot be written (a last line
// without newline that needs escapes).
bool expected_lines(char marker, const std::string &text, std::vector<std::string> *lines)
{
	size_t start = 0;
	while (start < text.size()) {
		size_t nl = text.find('\n', start);
		bool bare = nl == std::string::npos;
		std::string line = text.substr(start, bare ? std::string::npos : nl - start);
		start = bare ? text.size() : nl + 1;
		size_t plain_end = line.find_last_not_of(" \t") + 1;
		bool escape = plain_end < line.size();
		for (char ch : line) {
			const auto c = static_cast<unsigned char>(ch);
			escape = escape || (c < 0x20U && c != '\t') || c == 0x7FU;
		}
		if (bare && escape) {
			return false;
		}
		std::string out(1, marker);
		if (escape) {
			out += "\\ ";
			for (size_t i = 0; i < line.size(); i++) {
				auto c = static_cast<unsigned char>(line[i]);
				char hex[5];
				if (c == '\\') {
					out += "\\\\";
				} else if (c == '\t') {
					out += "\\t";
				} else if (c < 0x20U || c == 0x7FU || i >= plain_end) {
					std::snprintf(hex, sizeof(hex), "\\x%02x", c);
					out += hex;
				} else {
					out += static_cast<char>(c);
				}
			}
		} else if (bare) {
			out += "| " + line;
		} else if (!line.empty()) {
			out += " " + line;
		}
		lines->push_back(out);
	}
	return true;
}

// Rewrite the expected lines of case C in LINES (the case file) with GOT:
// its ">", "!" and "?" lines give way to the new ones, written where the
// first of them stood (or behind the last command, environment or input
// line). The case's lines before and after stay.
bool bless_case(std::vector<std::string> *lines, const cli_case &c, const result &got)
{
	std::vector<std::string> fresh;
	if (!expected_lines('>', got.out, &fresh) || !expected_lines('!', got.err, &fresh)) {
		return false;
	}
	if (got.status != 0) {
		fresh.push_back("? " + std::to_string(got.status));
	}
	std::vector<std::string> block;
	size_t at = std::string::npos, behind_input = 1;
	for (int i = c.line - 1; i < c.end - 1 && i < static_cast<int>(lines->size()); i++) {
		const std::string &line = (*lines)[static_cast<size_t>(i)];
		char marker = line.empty() ? '\0' : line[0];
		if (marker == '>' || marker == '!' || marker == '?') {
			if (at == std::string::npos) {
				at = block.size();
			}
			continue;
		}
		block.push_back(line);
		if (marker == '$' || marker == '%' || marker == '<') {
			behind_input = block.size();
		}
	}
	if (at == std::string::npos) {
		at = behind_input;
	}
	block.insert(block.begin() + static_cast<std::ptrdiff_t>(at), fresh.begin(), fresh.end());
	lines->erase(lines->begin() + (c.line - 1), lines->begin() + std::min<std::ptrdiff_t>(c.end - 1, std::ssize(*lines)));
	lines->insert(lines->begin() + (c.line - 1), block.begin(), block.end());
	return true;
}

bool write_lines(const fs::path &path, const std::vector<std::string> &lines)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	for (const auto &line : lines) {
		out << line << "\n";
	}
	return static_cast<bool>(out);
}

} // namespace

int main(int argc, char *argv[])
{
	const char *usage = "usage: cli-runner [--case NAME] [--bless] CASES-FILE PROGRAM=PATH... @NAME@=VALUE...\n";
	const char *env_case = std::getenv("KALVO_CASE");
	const char *env_bless = std::getenv("KALVO_BLESS");
	std::string only = env_case != nullptr ? env_case : "";
	bool bless = env_bless != nullptr && *env_bless != '\0' && std::strcmp(env_bless, "0") != 0;
	int arg = 1;
	for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; arg++) {
		if (std::strcmp(argv[arg], "--bless") == 0) {
			bless = true;
		} else if (std::strcmp(argv[arg], "--case") == 0 && arg + 1 < argc) {
			only = argv[++arg];
		} else {
			std::cerr << usage;
			return 2;
		}
	}
	if (arg >= argc) {
		std::cerr << usage;
		return 2;
	}
	fs::path case_file = argv[arg];
	std::map<std::string, std::string> programs;
	std::map<std::string, std::string> substitutions;
	substitutions["@DATA@"] = fs::absolute(case_file).parent_path().string();
	for (int i = arg + 1; i < argc; i++) {
		std::string spec = argv[i];
		size_t eq = spec.find('=');
		if (eq != std::string::npos) {
			auto &table = spec[0] == '@' ? substitutions : programs;
			table[spec.substr(0, eq)] = spec.substr(eq + 1);
		}
	}
	auto substitute = [&](std::string text) {
		for (const auto &[name, value] : substitutions) {
			text = replace_all(text, name, value);
		}
		return text;
	};
	// back from values to names, longest values first so that a value
	// inside another is not replaced in it
	auto unsubstitute = [&](std::string text) {
		std::vector<std::pair<std::string, std::string>> by_length;
		for (const auto &[name, value] : substitutions) {
			if (!value.empty()) {
				by_length.emplace_back(value, name);
			}
		}
		std::sort(by_length.begin(), by_length.end(),
			  [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
		for (const auto &[value, name] : by_length) {
			text = replace_all(text, value, name);
		}
		return text;
	};

	std::vector<cli_case> cases;
	if (!parse_cases(case_file, &cases)) {
		return 2;
	}
	for (auto &c : cases) {
		for (auto &command : c.commands) {
			command = substitute(command);
		}
		for (auto &kv : c.env) {
			kv = substitute(kv);
		}
		c.out = substitute(c.out);
		c.err = substitute(c.err);
	}
	auto selected = [&](const cli_case &c) {
		return only.empty() || c.name == only || std::to_string(c.line) == only;
	};
	if (std::none_of(cases.begin(), cases.end(), selected)) {
		std::cerr << case_file.string() << ": no case named `" << only << "'\n";
		return 2;
	}

	int passed = 0;
	std::vector<std::string> failures;
	std::vector<std::pair<const cli_case *, result>> to_bless;
	for (const auto &c : cases) {
		if (!selected(c)) {
			continue;
		}
		std::string where = case_file.string() + ":" + std::to_string(c.line) + ": === " + c.name;
		bool case_ok = !c.commands.empty();
		if (!case_ok) {
			std::cout << "FAIL " << where << "\n  no command line\n";
		}
		for (const auto &command : c.commands) {
			std::vector<std::string> words;
			if (!split_words(command, &words) || words.empty() || programs.count(words[0]) == 0) {
				std::cout << "FAIL " << where << "\n  bad command line `" << command << "'\n";
				case_ok = false;
				continue;
			}
			// @ARG1@, @ARG2@, ... stand for the words of this command line
			std::string out = c.out, err = c.err;
			if (!expand_commands(&out, programs, c.env)) {
				std::cout << "FAIL " << where << "\n  bad command line in a \">$\" line\n";
				case_ok = false;
				continue;
			}
			for (size_t i = 1; i < words.size(); i++) {
				std::string name = "@ARG" + std::to_string(i) + "@";
				out = replace_all(out, name, words[i]);
				err = replace_all(err, name, words[i]);
			}
			words[0] = programs[words[0]];
			result got = run(words, c.env, c.in);
			if (got.out == out && got.err == err && got.status == c.status) {
				continue;
			}
			case_ok = false;
			std::cout << "FAIL " << where << "\n  $ " << command << "\n";
			if (got.out != out) {
				show_difference("stdout", out, got.out);
			}
			if (got.err != err) {
				show_difference("stderr", err, got.err);
			}
			if (got.status != c.status) {
				std::cout << "  status expected " << c.status << ", got " << got.status << "\n";
			}
			if (bless && (c.commands.size() > 1 || c.from_command)) {
				std::cout << "not blessed: a table of command lines, or output of a \">$\" line\n";
			} else if (bless) {
				got.out = unsubstitute(got.out);
				got.err = unsubstitute(got.err);
				to_bless.emplace_back(&c, got);
			}
		}
		if (case_ok) {
			passed++;
		} else {
			failures.push_back(where);
		}
	}
	std::cout << passed << " passed, " << failures.size() << " failed\n";
	for (const auto &where : failures) {
		std::cout << "  failed: " << where << "\n";
	}
	if (!to_bless.empty()) {
		std::vector<std::string> lines;
		std::ifstream in(case_file, std::ios::binary);
		for (std::string line; std::getline(in, line);) {
			lines.push_back(line);
		}
		in.close();
		size_t blessed = 0;
		// from the last case up, so that the earlier cases' lines stay put
		for (auto it = to_bless.rbegin(); it != to_bless.rend(); ++it) {
			if (bless_case(&lines, *it->first, it->second)) {
				blessed++;
			} else {
				std::cout << "not blessed: " << case_file.string() << ":" << it->first->line
					  << ": a last line without newline that needs escapes\n";
			}
		}
		if (!write_lines(case_file, lines)) {
			std::cerr << "cannot write " << case_file.string() << "\n";
			return 2;
		}
		std::cout << "blessed " << blessed << " case(s) in " << case_file.string()
			  << "; review the change with git diff\n";
	}
	return failures.empty() ? 0 : 1;
}
