// Fuzz target: the usage-text translator, through the program.
//
// Input: the usage text.
#include "fuzz-input.h"

#define main clopt_main
#include "../src/clopt/clopt.cpp"
#undef main

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz::quiet_stdout();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::temp_file usage(data, size);
	fuzz::run_program(clopt_main, {"clopt", usage.path()});
	return 0;
}
