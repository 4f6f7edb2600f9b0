// whenq: parses date expressions and prints each one's tree, its rewrite
// into disjunctive normal form and that form on one line.

#include <kalvo/dt-io.h>
#include <kalvo/std-streams.h>
#include <kalvo/whenq.h>
#include "whenq-args.h"

const char *prog = "whenq";

int main(int argc, char *argv[])
{
	if (dt_std_guard() != 0) {
		return 1;
	}
	whenq_args args;
	if (whenq_parse_args(argc, argv, &args) != 0) {
		return 1;
	}
	// The expressions go to the library's entry point behind the program
	// name; they keep their order, so they fit into argv itself.
	int n = 1;
	for (size_t i = 0; i < args.nposargs; i++) {
		argv[n++] = args.posargs[i];
	}
	argv[n] = nullptr;
	whenq_free_args(&args);
	return whenq_main(n, argv);
}
