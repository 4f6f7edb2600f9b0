// Parses its command line with a parser generated from a usage text full of
// words and brackets that m4 and C++ would take for their own; prints the
// values of its options.
#include <cstdio>

#include "quoteprobe-args.h"

int main(int argc, char *argv[])
{
	quoteprobe_args a;
	if (quoteprobe_parse_args(argc, argv, &a) != 0) {
		return 1;
	}
	std::printf("alpha %s\ngamma %s\n", a.alpha_arg ? a.alpha_arg : "-", a.gamma_arg ? a.gamma_arg : "-");
	for (size_t i = 0; i < a.beta_nargs; i++) {
		std::printf("beta %s\n", a.beta_args[i]);
	}
	quoteprobe_free_args(&a);
	return 0;
}
