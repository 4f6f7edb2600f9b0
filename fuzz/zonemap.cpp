// Fuzz target: opening a compiled zone map, walking its records and
// looking codes up.
//
// Input: the map file.
#include <kalvo/zonedex.h>

#include "fuzz-input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::temp_file tmp(data, size);
	zdx_t z = zdx_open(tmp.path());
	if (z == nullptr) {
		return 0;
	}
	zdx_iter_t it{};
	size_t nrecs = 0;
	while (zdx_next(z, &it)) {
		FUZZ_CHECK(++nrecs <= size / 8U, "more records than the map can hold");
		FUZZ_CHECK(std::strlen(it.code) > 0, "a record without a code");
		const char *zone = zdx_find(z, it.code);
		FUZZ_CHECK(zone != nullptr, "a code of the walk is not found");
		(void)std::strlen(zone);
	}
	(void)zdx_find(z, "");
	(void)zdx_find(z, "XX");
	zdx_close(z);
	return 0;
}
