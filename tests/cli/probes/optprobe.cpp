// Prints the record the generated parser filled, one field a line.
#include <cstdio>

#include "optprobe-args.h"

// Exits 1 without printing when parsing fails; otherwise prints the positional arguments, the
// given counts, the string options ("-" when unset) and each input value, in that order, then
// frees the record.
int main(int argc, char *argv[])
{
	optprobe_args a;
	if (optprobe_parse_args(argc, argv, &a) != 0) {
		return 1;
	}
	for (size_t i = 0; i < a.nposargs; i++) {
		std::printf("arg %s\n", a.posargs[i]);
	}
	std::printf("quiet %u\nlong-only %u\n", a.quiet_given, a.long_only_given);
	std::printf("format %s\nzone %s\n", a.format_arg ? a.format_arg : "-", a.zone_arg ? a.zone_arg : "-");
	for (size_t i = 0; i < a.input_nargs; i++) {
		std::printf("input %s\n", a.input_args[i]);
	}
	optprobe_free_args(&a);
	return 0;
}
