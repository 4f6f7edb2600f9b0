// Helpers shared by the fuzz targets: cutting an input into control bytes
// and NUL-separated texts, exact-size copies (so that the address sanitizer
// sees any read past a text's end), temporary files, and the checks every
// printer must pass at any buffer size.
#ifndef KALVO_FUZZ_INPUT_H
#define KALVO_FUZZ_INPUT_H

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <kalvo/token.h>

// Stops the run with MSG when COND fails; libFuzzer keeps the input.
#define FUZZ_CHECK(cond, msg)                                                                 \
	do {                                                                                  \
		if (!(cond)) {                                                                \
			std::fprintf(stderr, "fuzz check failed: %s (%s)\n", msg, #cond);   \
			std::abort();                                                         \
		}                                                                             \
	} while (0)

namespace fuzz {

// A NUL-terminated copy in a heap block of exactly its size.
class text {
public:
	text(const uint8_t *p, size_t n) : buf_(new char[n + 1]), len_(n)
	{
		if (n > 0) {
			std::memcpy(buf_.get(), p, n);
		}
		buf_[n] = '\0';
	}
	explicit text(const std::string &s) : text(reinterpret_cast<const uint8_t *>(s.data()), s.size()) {}
	char *get() const { return buf_.get(); }
	const char *c_str() const { return buf_.get(); }
	size_t size() const { return len_; }

private:
	std::unique_ptr<char[]> buf_;
	size_t len_;
};

// An input as CONTROL leading bytes (zero when the input is shorter) and
// the rest cut at NUL bytes into texts; missing texts are empty.
class input {
public:
	input(const uint8_t *data, size_t size, size_t ncontrol)
	{
		for (size_t i = 0; i < ncontrol; i++) {
			control_.push_back(i < size ? data[i] : 0);
		}
		data_ = data;
		size_ = size;
		size_t pos = ncontrol < size ? ncontrol : size;
		while (pos <= size) {
			starts_.push_back(pos);
			const void *nul = pos < size ? std::memchr(data + pos, 0, size - pos) : nullptr;
			size_t end = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - data) : size;
			texts_.emplace_back(data + pos, end - pos);
			pos = end + 1;
		}
	}
	uint8_t control(size_t i) const { return control_[i]; }
	// Everything after the first N texts and their NULs, NULs included.
	std::string tail(size_t n) const
	{
		return n < starts_.size() ? std::string(reinterpret_cast<const char *>(data_) + starts_[n],
							size_ - starts_[n])
					  : std::string();
	}
	// The I-th text, or an empty one.
	const text &at(size_t i) const { return i < texts_.size() ? texts_[i] : empty_; }

private:
	const uint8_t *data_;
	size_t size_;
	std::vector<uint8_t> control_;
	std::vector<size_t> starts_;
	std::vector<text> texts_;
	text empty_{nullptr, 0};
};

// The names that a format may be replaced by.
inline const char *const format_names[] = {
	"ymd", "ymcw", "bizda", "ywd", "yd", "daisy", "bizsi", "jdn",
	"julian", "ldn", "lilian", "mdn", "matlab", "sexy", "hms", "YMD",
};
constexpr size_t nformat_names = sizeof(format_names) / sizeof(*format_names);

// A format chosen by two control bits and a name index: null, the given
// text, or one of the format names.
inline const char *pick_format(unsigned choice, unsigned name, const text &given)
{
	switch (choice & 3U) {
	case 0: return nullptr;
	case 1: return given.c_str();
	default: return format_names[name % nformat_names];
	}
}

// Whether FMT has a "%T" with more to print behind it: the clock printers
// leave out a "%T" that does not fit whole and go on with what follows, so
// their cut output need not be a leading part of the whole.
inline bool skips_inside(const char *fmt)
{
	for (const char *fp = fmt; fp != nullptr && *fp;) {
		if (dt_spec_kind(__tok_spec(fp, &fp)) == DT_SPEC_HMS && *fp) {
			return true;
		}
	}
	return false;
}

// Checks PRINT (a printer of the shape size_t(char *, size_t)) at buffer
// size BSZ against a buffer large enough for anything FMT can ask for: it
// writes nothing past BSZ bytes, returns at most BSZ, terminates its output
// when room is left, prints the same as the large buffer when that fits and
// otherwise a leading part of it (unless FMT skips a field inside).
template <typename Printer>
void check_printer(Printer print, size_t bsz, const char *fmt)
{
	size_t fmt_len = fmt != nullptr ? std::strlen(fmt) : 0;
	size_t big = 64U * fmt_len + 1024U;
	std::unique_ptr<char[]> full(new char[big]);
	size_t nfull = print(full.get(), big);
	FUZZ_CHECK(nfull < big, "printer filled the large buffer");
	FUZZ_CHECK(full[nfull] == '\0', "printer did not terminate its output");

	std::unique_ptr<char[]> buf(new char[bsz]);
	size_t n = print(buf.get(), bsz);
	FUZZ_CHECK(n <= bsz, "printer counted more than its buffer");
	if (n < bsz) {
		FUZZ_CHECK(buf[n] == '\0', "printer did not terminate its output");
	}
	if (bsz > nfull) {
		FUZZ_CHECK(n == nfull, "printer printed differently into a larger buffer");
	}
	FUZZ_CHECK(n <= nfull, "printer printed more into a smaller buffer");
	if (!skips_inside(fmt)) {
		FUZZ_CHECK(std::memcmp(buf.get(), full.get(), n) == 0,
			   "printer's cut output is not a leading part of the whole");
	}
	FUZZ_CHECK(print(nullptr, bsz) == 0 && print(buf.get(), 0) == 0, "printer wrote with no room");
}

// A fresh name template for mkstemp or mkdtemp in TMPDIR (or /tmp).
inline std::string temp_template()
{
	const char *dir = std::getenv("TMPDIR");
	return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/kalvo-fuzz-XXXXXX";
}

// A temporary file holding given bytes, removed when done.
class temp_file {
public:
	temp_file(const void *data, size_t size) : path_(temp_template())
	{
		int fd = mkstemp(path_.data());
		FUZZ_CHECK(fd >= 0, "cannot create a temporary file");
		const auto *p = static_cast<const char *>(data);
		while (size > 0) {
			ssize_t k = write(fd, p, size);
			FUZZ_CHECK(k > 0, "cannot write a temporary file");
			p += k;
			size -= static_cast<size_t>(k);
		}
		close(fd);
	}
	~temp_file() { unlink(path_.c_str()); }
	temp_file(const temp_file &) = delete;
	temp_file &operator=(const temp_file &) = delete;
	const char *path() const { return path_.c_str(); }

private:
	std::string path_;
};

// Runs a program's entry point MAIN with ARGS (the program's name first).
inline int run_program(int (*main)(int, char **), std::vector<const char *> args)
{
	int argc = static_cast<int>(args.size());
	args.push_back(nullptr);
	return main(argc, const_cast<char **>(args.data()));
}

// Sends what a program under test writes to standard output nowhere.
inline void quiet_stdout()
{
	std::fflush(stdout);
	if (std::freopen("/dev/null", "w", stdout) == nullptr) {
		std::abort();
	}
}

} // namespace fuzz

#endif
