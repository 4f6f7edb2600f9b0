#include <cstdio>

#include "bissgen-args.h"

int main(int argc, char *argv[])
{
	bissgen_args args;
	if (bissgen_parse_args(argc, argv, &args) != 0) {
		return 1;
	}
	std::fputs("bissgen: not implemented yet\n", stderr);
	bissgen_free_args(&args);
	return 1;
}
