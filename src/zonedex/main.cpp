#include <cstdio>

#include "zonedex-args.h"

int main(int argc, char *argv[])
{
	zonedex_args args;
	if (zonedex_parse_args(argc, argv, &args) != 0) {
		return 1;
	}
	int status = 1;
	if (args.command != 0) {
		std::fputs("zonedex: not implemented yet\n", stderr);
	}
	zonedex_free_args(&args);
	return status;
}
