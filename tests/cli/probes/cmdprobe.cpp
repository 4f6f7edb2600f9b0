// Prints the record the generated parser filled, one field a line.
#include <cstdio>

#include "cmdprobe-args.h"

int main(int argc, char *argv[])
{
	cmdprobe_args a;
	if (cmdprobe_parse_args(argc, argv, &a) != 0) {
		return 1;
	}
	std::printf("command %u\n", a.command);
	for (size_t i = 0; i < a.nposargs; i++) {
		std::printf("arg %s\n", a.posargs[i]);
	}
	std::printf("output %s\neach %u\n", a.one.output_arg ? a.one.output_arg : "-", a.one.each_given);
	cmdprobe_free_args(&a);
	return 0;
}
