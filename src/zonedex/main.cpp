// zonedex: compiles text zone maps (a code, a tab, a zone name per line)
// into the compiled form the library maps at run time, lists compiled maps,
// and checks both forms against the zone database.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <kalvo/std-streams.h>
#include <kalvo/zonedex.h>
#include "text-map.h"
#include "zonedex-args.h"

const char *prog = "zonedex";

namespace {

using namespace zonedex;

constexpr const char *default_map = "tzcc.zdx";

enum command { CMD_NONE, CMD_CC, CMD_SHOW, CMD_CHECK };

// Writes the map to PATH. A regular file (or a new one) is written to a
// temporary file beside it and renamed over it only when complete, so a
// failed write leaves no partial map and the old one untouched; a symbolic
// link is followed to its target. Anything else that exists (a FIFO, a
// device) is written in place. False with errno set when the map could not
// be written.
bool write_output(const char *path, const map_builder &m)
{
	struct stat st;
	bool exists = stat(path, &st) == 0;
	if (exists && !S_ISREG(st.st_mode)) {
		int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
		if (fd < 0) {
			return false;
		}
		bool ok = write_map(fd, m);
		return close(fd) == 0 && ok;
	}
	char *target = exists ? realpath(path, nullptr) : strdup(path);
	if (target == nullptr) {
		return false;
	}
	const char *slash = std::strrchr(target, '/');
	int dirlen = slash != nullptr ? static_cast<int>(slash + 1 - target) : 0;
	char *tmp = nullptr;
	if (asprintf(&tmp, "%.*s.zonedex-XXXXXX", dirlen, target) < 0) {
		std::free(target);
		return false;
	}
	bool ok = false;
	int fd = mkstemp(tmp);
	if (fd >= 0) {
		mode_t mode = 0666;
		if (exists) {
			mode = st.st_mode & 07777;
		} else {
			mode_t mask = umask(0);
			umask(mask);
			mode &= ~mask;
		}
		ok = fchmod(fd, mode) == 0 && write_map(fd, m);
		ok = close(fd) == 0 && ok && rename(tmp, target) == 0;
		if (!ok) {
			int err = errno;
			unlink(tmp);
			errno = err;
		}
	}
	std::free(tmp);
	std::free(target);
	return ok;
}

int cmd_cc(const zonedex_args &a)
{
	const char *name = a.nposargs > 0 ? a.posargs[0] : "-";
	FILE *in = a.nposargs > 0 ? std::fopen(name, "r") : stdin;
	if (in == nullptr) {
		error("cannot read file `%s'", visible(name).c_str());
		return 1;
	}
	map_builder m{};
	line_reader r{in};
	bool ok = compile_text(&r, a.cc.existing_only_given != 0, &m);
	if (ok && r.failed) {
		error("cannot read file `%s'", visible(name).c_str());
		ok = false;
	}
	free_reader(&r);
	if (in != stdin) {
		std::fclose(in);
	}
	const char *out = a.cc.output_arg != nullptr ? a.cc.output_arg : default_map;
	if (ok && !write_output(out, m)) {
		serror("cannot write file `%s'", visible(out).c_str());
		ok = false;
	}
	free_builder(&m);
	return ok ? 0 : 1;
}

int cmd_show(const zonedex_args &a)
{
	const char *path = a.show.zonedex_arg != nullptr ? a.show.zonedex_arg : default_map;
	// a file that opens but is no map leaves errno 0: no reason is shown
	errno = 0;
	zdx_t z = zdx_open(path);
	if (z == nullptr) {
		serror("cannot open zone map `%s'", visible(path).c_str());
		return 1;
	}
	int status = 0;
	if (a.nposargs == 0) {
		zdx_iter_t it{};
		while (zdx_next(z, &it)) {
			std::printf("%s\t%s\n", it.code, it.zone);
		}
	}
	for (size_t i = 0; i < a.nposargs; i++) {
		const char *zone = zdx_find(z, a.posargs[i]);
		if (zone != nullptr) {
			std::printf("%s\t%s\n", a.posargs[i], zone);
		} else {
			error("no zone mapped to `%s'", visible(a.posargs[i]).c_str());
			status = 1;
		}
	}
	zdx_close(z);
	return status;
}

bool check_compiled(const char *path)
{
	// a file that opens but is no map leaves errno 0: no reason is shown
	errno = 0;
	zdx_t z = zdx_open(path);
	if (z == nullptr) {
		serror("cannot open zone map `%s'", visible(path).c_str());
		return false;
	}
	bool ok = true;
	zdx_iter_t it{};
	while (zdx_next(z, &it)) {
		if (!zone_exists(it.zone)) {
			error("cannot find zone `%s' in TZDIR", visible(it.zone).c_str());
			ok = false;
		}
	}
	zdx_close(z);
	return ok;
}


// Checks one map, compiled or text as its first four bytes tell; PATH null
// stands for standard input.
bool check_file(const char *path)
{
	FILE *f = path != nullptr ? std::fopen(path, "r") : stdin;
	if (f == nullptr) {
		error("cannot read file `%s'", visible(path).c_str());
		return false;
	}
	line_reader r{f};
	bool ok;
	if (starts_with_magic(&r)) {
		if (f != stdin) {
			std::fclose(f);
			f = nullptr;
		}
		// A compiled map on standard input is opened again through the
		// descriptor's name; only a regular file can be mapped.
		ok = check_compiled(path != nullptr ? path : "/dev/stdin");
	} else {
		ok = check_text(&r, path != nullptr ? path : "-");
	}
	if (r.failed) {
		error("cannot read file `%s'", visible(path != nullptr ? path : "-").c_str());
	}
	free_reader(&r);
	if (f != nullptr && f != stdin) {
		std::fclose(f);
	}
	return ok;
}

int cmd_check(const zonedex_args &a)
{
	bool ok = true;
	if (a.nposargs == 0) {
		ok = check_file(nullptr);
	}
	for (size_t i = 0; i < a.nposargs; i++) {
		ok = check_file(a.posargs[i]) && ok;
	}
	return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
	if (dt_std_guard() != 0) {
		return 1;
	}
	zonedex_args args;
	if (zonedex_parse_args(argc, argv, &args) != 0) {
		return 1;
	}
	int status = 1;
	switch (args.command) {
	case CMD_CC: status = cmd_cc(args); break;
	case CMD_SHOW: status = cmd_show(args); break;
	case CMD_CHECK: status = cmd_check(args); break;
	default: break;
	}
	zonedex_free_args(&args);
	return status;
}
