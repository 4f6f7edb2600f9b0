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
	const char *rows[] = {"bissgen", list.path(), nullptr};
	const char *columns[] = {"bissgen", "-C", list.path(), nullptr};
	FUZZ_CHECK(bissgen_main(2, const_cast<char **>(rows)) == 0, "a readable list was refused");
	FUZZ_CHECK(bissgen_main(3, const_cast<char **>(columns)) == 0, "a readable list was refused");
	return 0;
}
