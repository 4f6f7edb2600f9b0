// Fuzz target: the reader of usage texts of the usage-text translator.
//
// Input: the usage text.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz-input.h"
#include "usage-reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static FILE *out = [] {
		FILE *f = std::fopen("/dev/null", "w");
		FUZZ_CHECK(f != nullptr, "cannot open /dev/null");
		return f;
	}();
	// The lines as the program reads them: each with its newline.
	const std::string_view text(reinterpret_cast<const char *>(data), size);
	clopt::usage_reader reader(out);
	bool ok = true;
	for (size_t at = 0; ok && at < text.size();) {
		size_t nl = text.find('\n', at);
		const size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
		ok = reader.line(text.substr(at, end - at));
		at = end;
	}
	if (ok) {
		reader.finish();
	}
	FUZZ_CHECK(reader.lineno() <= size, "more lines than bytes");
	return 0;
}
