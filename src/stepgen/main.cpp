#include <cstdio>

#include "stepgen-args.h"

int main(int argc, char *argv[])
{
	stepgen_args args;
	if (stepgen_parse_args(argc, argv, &args) != 0) {
		return 1;
	}
	std::fputs("sgen: not implemented yet\n", stderr);
	stepgen_free_args(&args);
	return 1;
}
