// tzdump: prints what the zone reader keeps of each zone named on the
// command line: the counts, every transition kept and every type's offset.

#include <cstdio>

#include <kalvo/std-streams.h>
#include <kalvo/tzraw.h>
#include "tzdump-args.h"

const char *prog = "tzdump";

namespace {

// The exit status counts the zones that failed, held below the statuses
// that shells give their own meanings (126 and up), so it never wraps to 0.
constexpr int max_status = 125;

void dump(const char *name, zif_t z)
{
	const size_t ntr = zif_ntrans(z);
	const size_t nty = zif_ntypes(z);
	std::printf("%s\n", name);
	std::printf("  ntr\t%zu\n", ntr);
	std::printf("  nty\t%zu\n", nty);
	std::printf("  nlp\t%zu\n", zif_nleaps(z));
	for (size_t j = 0; j < ntr; j++) {
		std::printf("    tr[%zu]\t%ld\t%hhu\n", j, (long)zif_trans_time(z, j),
			    static_cast<unsigned char>(zif_trans_type(z, j)));
	}
	for (size_t j = 0; j < nty; j++) {
		std::printf("    of[%zu]\t%d\n", j, zif_type_offs(z, j));
	}
}

} // namespace

int main(int argc, char *argv[])
{
	if (dt_std_guard() != 0) {
		return 1;
	}
	tzdump_args args;
	if (tzdump_parse_args(argc, argv, &args) != 0) {
		return 1;
	}
	int failed = 0;
	for (size_t i = 0; i < args.nposargs; i++) {
		zif_t z = zif_open(args.posargs[i]);
		if (z == nullptr) {
			failed += failed < max_status;
			continue;
		}
		dump(args.posargs[i], z);
		zif_close(z);
	}
	tzdump_free_args(&args);
	return failed;
}
