// Fuzz target: the zone-map program's text maps: compiling one (the result
// must open as a compiled map whose every code is found again), and
// checking it.
//
// Input: the text map.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <kalvo/zonedex.h>

#include "fuzz-input.h"
#include "text-map.h"

namespace {

// Reads the file at PATH with a fresh line reader and hands it to F.
template <typename F>
void with_reader(const char *path, F f)
{
	FILE *in = std::fopen(path, "r");
	FUZZ_CHECK(in != nullptr, "cannot read the temporary file");
	zonedex::line_reader r{in};
	f(&r);
	zonedex::free_reader(&r);
	std::fclose(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static std::string out = [] {
		std::string dir = fuzz::temp_template();
		FUZZ_CHECK(mkdtemp(dir.data()) != nullptr, "cannot create a temporary directory");
		return dir + "/map.zdx";
	}();
	fuzz::temp_file in(data, size);
	with_reader(in.path(), [](zonedex::line_reader *r) {
		zonedex::map_builder m{};
		if (zonedex::compile_text(r, false, &m) && !r->failed) {
			const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
			FUZZ_CHECK(fd >= 0, "cannot create the compiled map");
			FUZZ_CHECK(zonedex::write_map(fd, m), "cannot write the compiled map");
			close(fd);
			zdx_t z = zdx_open(out.c_str());
			FUZZ_CHECK(z != nullptr, "a compiled map does not open");
			zdx_iter_t it{};
			while (zdx_next(z, &it)) {
				FUZZ_CHECK(zdx_find(z, it.code) != nullptr, "a code of the walk is not found");
			}
			zdx_close(z);
		}
		zonedex::free_builder(&m);
	});
	with_reader(in.path(), [](zonedex::line_reader *r) {
		if (!zonedex::starts_with_magic(r)) {
			(void)zonedex::check_text(r, "-");
		}
	});
	return 0;
}
