// Fuzz target: the chunked line reader: the lines it hands out must be the
// input's lines (without LF and a CR before it), in order, and splitting
// them into columns must stay inside them.
//
// Input: two control bytes (the column delimiter; the column count in the
// low four bits of the second, and in its high four bits the size of the
// batches lines are taken in, 0 for one at a time), then the stream.
#include <fcntl.h>

#include <kalvo/prchunk.h>

#include "fuzz-input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2) {
		return 0;
	}
	char delim = static_cast<char>(data[0]);
	size_t ncols = data[1] % 16U;
	const size_t batch_size = data[1] / 16U;
	std::string stream(reinterpret_cast<const char *>(data + 2), size - 2);
	fuzz::temp_file tmp(stream.data(), stream.size());
	int fd = open(tmp.path(), O_RDONLY);
	FUZZ_CHECK(fd >= 0, "cannot open the temporary file");
	prchunk_t *ctx = init_prchunk(fd);
	FUZZ_CHECK(ctx != nullptr, "no reader");

	size_t pos = 0;
	while (prchunk_fill(ctx) == 0) {
		FUZZ_CHECK(prchunk_cut_p(ctx) == 0, "a short line was cut");
		size_t nlines = prchunk_get_nlines(ctx);
		prchunk_line_t batch[15];
		size_t nbatch = 0;
		size_t next = 0;
		for (size_t i = 0; i < nlines; i++) {
			char *line;
			size_t len;
			if (batch_size == 0) {
				len = prchunk_getline(ctx, &line);
			} else {
				if (next == nbatch) {
					nbatch = prchunk_getlines(ctx, batch, batch_size);
					next = 0;
					FUZZ_CHECK(nbatch > 0 && nbatch <= batch_size, "a batch of a wrong size");
				}
				line = batch[next].line;
				len = batch[next++].len;
			}
			FUZZ_CHECK(line != nullptr && line[len] == '\0', "a line is not terminated");
			size_t nl = stream.find('\n', pos);
			size_t end = nl == std::string::npos ? stream.size() : nl;
			size_t want = end - pos;
			if (nl != std::string::npos && want > 0 && stream[end - 1] == '\r') {
				want--;
			}
			FUZZ_CHECK(pos < stream.size() && len == want && std::memcmp(line, stream.data() + pos, len) == 0,
				   "a line differs from the input's");
			pos = nl == std::string::npos ? stream.size() : nl + 1;
		}
		FUZZ_CHECK(prchunk_haslinep(ctx) == 0, "lines left after the last");
		if (ncols > 0) {
			prchunk_rechunk(ctx, delim, ncols);
			for (size_t i = 0; i < nlines; i++) {
				char *line;
				size_t len = prchunk_getlineno(ctx, &line, static_cast<int>(i));
				for (size_t j = 0; j <= ncols; j++) {
					char *col;
					size_t clen = prchunk_getcolno(ctx, &col, i, j);
					FUZZ_CHECK(clen == 0 || (col >= line && col + clen <= line + len),
						   "a column outside its line");
				}
			}
		}
	}
	FUZZ_CHECK(pos == stream.size(), "input left unread");
	free_prchunk(ctx);
	close(fd);
	return 0;
}
