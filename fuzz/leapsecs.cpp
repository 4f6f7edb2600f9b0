// Fuzz target: the leap-second table compiler's reader of leap-seconds
// lists, through the program in both output forms.
//
// Input: the list.
#include "fuzz-input.h"

#define main bissgen_main
#include "../src/bissgen/main.cpp"
#undef main

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz::quiet_stdout();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::temp_file list(data, size);
	FUZZ_CHECK(fuzz::run_program(bissgen_main, {"bissgen", list.path()}) == 0, "a readable list was refused");
	FUZZ_CHECK(fuzz::run_program(bissgen_main, {"bissgen", "-C", list.path()}) == 0, "a readable list was refused");
	return 0;
}
