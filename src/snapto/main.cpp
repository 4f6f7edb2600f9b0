#include <cstdio>

#include "snapto-args.h"

int main(int argc, char *argv[])
{
	snapto_args args;
	if (snapto_parse_args(argc, argv, &args) != 0) {
		return 1;
	}
	std::fputs("snap: not implemented yet\n", stderr);
	snapto_free_args(&args);
	return 1;
}
