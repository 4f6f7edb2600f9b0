// Fuzz target: date expressions: parsing, copying and freeing trees, and
// the expression program's printing of each tree, its negation-free form
// and its disjunctive normal form.
//
// Input: one control byte, then the expression (NULs included). Control:
// bit 0 runs the program's printing as well.
#include <kalvo/whenq.h>

#include "fuzz-input.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	fuzz::quiet_stdout();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0) {
		return 0;
	}
	unsigned ctl = data[0];
	fuzz::text expr(data + 1, size - 1);
	whenq_t tree = nullptr;
	if (whenq_parse(&tree, expr.c_str(), expr.size()) == 0) {
		FUZZ_CHECK(tree != nullptr, "a parse succeeded without a tree");
		whenq_t copy = whenq_copy(tree);
		free_whenq(copy);
		std::free(copy);
		free_whenq(tree);
		std::free(tree);
	}
	if (ctl & 1U) {
		char *args[] = {const_cast<char *>("whenq"), expr.get(), nullptr};
		whenq_main(2, args);
	}
	return 0;
}
