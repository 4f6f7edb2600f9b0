// Runs the command-line cases of one case file and compares each program's
// standard output, standard error and exit status with the expected ones.
//
//   cli-runner CASES-FILE PROGRAM=PATH... @NAME@=VALUE...
//
// A case file holds cases, one block each:
//
//   === what the case shows
//   $ stepgen --format '%d %b' 2012-01-01 2012-01-02
//   % NAME=value          environment variable for the program
//   < a line of standard input
//   > a line of expected standard output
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
// on the runner's command line. "@DATA@" stands for the directory of the
// case file, and each @NAME@ given on the runner's command line for its
// value, in command lines, environment and expected texts. Each case runs
// in a fresh empty directory with TZ=UTC and LC_ALL=C.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

namespace fs = std::filesystem;

namespace {

struct cli_case {
	std::string name;
	int line = 0;
	std::string command;
	std::vector<std::string> env;
	std::string in;
	std::string out;
	std::string err;
	int status = 0;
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

std::string read_file(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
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
		bool bare = line.size() >= 2 && line[1] == '|';
		bool escaped = line.size() >= 2 && line[1] == '\\';
		std::string text = line.size() > 2 ? line.substr(bare || escaped ? 3 : 2) : "";
		if (escaped) {
			text = unescape(text);
		}
		std::string nl = bare ? "" : "\n";
		switch (line[0]) {
		case '#': break;
		case '$': c.command = text; break;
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
	dir = templ;
	fs::path in_path = dir / ".stdin", out_path = dir / ".stdout", err_path = dir / ".stderr";
	std::ofstream(in_path, std::ios::binary) << in;

	pid_t pid = fork();
	if (pid == 0) {
		int fd_in = open(in_path.c_str(), O_RDONLY);
		int fd_out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		int fd_err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		if (fd_in < 0 || fd_out < 0 || fd_err < 0 || chdir(dir.c_str()) != 0) {
			_exit(127);
		}
		dup2(fd_in, 0);
		dup2(fd_out, 1);
		dup2(fd_err, 2);
		unsetenv("LOCALE_FILE");
		unsetenv("ZONEDEX_DIR");
		setenv("TZ", "UTC", 1);
		setenv("LC_ALL", "C", 1);
		for (const auto &kv : env) {
			putenv(const_cast<char *>(kv.c_str()));
		}
		std::vector<char *> args;
		for (const auto &a : argv) {
			args.push_back(const_cast<char *>(a.c_str()));
		}
		args.push_back(nullptr);
		execv(args[0], args.data());
		_exit(127);
	}
	int wstatus = 0;
	while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
	}
	res.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
	res.out = read_file(out_path);
	res.err = read_file(err_path);
	std::error_code ec;
	fs::remove_all(dir, ec);
	return res;
}

void show_difference(const char *what, const std::string &want, const std::string &got)
{
	std::cout << "  " << what << " expected:\n" << want << (want.empty() || want.back() != '\n' ? "\n" : "")
		  << "  " << what << " got:\n" << got << (got.empty() || got.back() != '\n' ? "\n" : "");
}

} // namespace

int main(int argc, char *argv[])
{
	if (argc < 2) {
		std::cerr << "usage: cli-runner CASES-FILE PROGRAM=PATH...\n";
		return 2;
	}
	fs::path case_file = argv[1];
	std::map<std::string, std::string> programs;
	std::map<std::string, std::string> substitutions;
	substitutions["@DATA@"] = fs::absolute(case_file).parent_path().string();
	for (int i = 2; i < argc; i++) {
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

	std::vector<cli_case> cases;
	if (!parse_cases(case_file, &cases)) {
		return 2;
	}
	for (auto &c : cases) {
		c.command = substitute(c.command);
		for (auto &kv : c.env) {
			kv = substitute(kv);
		}
		c.out = substitute(c.out);
		c.err = substitute(c.err);
	}

	int passed = 0, failed = 0;
	for (const auto &c : cases) {
		std::vector<std::string> words;
		std::string where = case_file.filename().string() + ":" + std::to_string(c.line);
		if (!split_words(c.command, &words) || words.empty() ||
		    programs.count(words[0]) == 0) {
			std::cout << "FAIL " << where << " " << c.name << ": bad command line `" << c.command << "'\n";
			failed++;
			continue;
		}
		words[0] = programs[words[0]];
		result got = run(words, c.env, c.in);
		bool ok = got.out == c.out && got.err == c.err && got.status == c.status;
		if (ok) {
			passed++;
			continue;
		}
		failed++;
		std::cout << "FAIL " << where << " " << c.name << "\n  $ " << c.command << "\n";
		if (got.out != c.out) {
			show_difference("stdout", c.out, got.out);
		}
		if (got.err != c.err) {
			show_difference("stderr", c.err, got.err);
		}
		if (got.status != c.status) {
			std::cout << "  status expected " << c.status << ", got " << got.status << "\n";
		}
	}
	std::cout << passed << " passed, " << failed << " failed\n";
	return failed == 0 ? 0 : 1;
}
