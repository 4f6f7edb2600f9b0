// Fuzz target: the zone-map program's reader of text maps, through its
// commands: compiling a text map (whose result must open as a compiled
// map), listing the result, and checking the text.
//
// Input: the text map.
#include <string>

#include "fuzz-input.h"

#define main zonedex_main
#include "../src/zonedex/main.cpp"
#undef main

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz::quiet_stdout();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static std::string out = [] {
		std::string dir = fuzz::temp_template();
		FUZZ_CHECK(mkdtemp(dir.data()) != nullptr, "cannot create a temporary directory");
		return dir + "/map.zdx";
	}();
	fuzz::temp_file in(data, size);
	unlink(out.c_str());
	if (fuzz::run_program(zonedex_main, {"zonedex", "cc", "-o", out.c_str(), in.path()}) == 0) {
		zdx_t z = zdx_open(out.c_str());
		FUZZ_CHECK(z != nullptr, "a compiled map does not open");
		zdx_close(z);
		fuzz::run_program(zonedex_main, {"zonedex", "show", "-f", out.c_str()});
	}
	fuzz::run_program(zonedex_main, {"zonedex", "check", in.path()});
	return 0;
}
