// The chunked line reader: line ends, chunk limits, lines across reads and
// across fills, lines longer than the buffer, and the column split.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kalvo/prchunk.h>

namespace {

// A descriptor reading TEXT from an unlinked temporary file.
int input_of(const std::string &text)
{
	char name[] = "/tmp/prchunk-test-XXXXXX";
	int fd = mkstemp(name);
	EXPECT_GE(fd, 0);
	unlink(name);
	EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
	lseek(fd, 0, SEEK_SET);
	return fd;
}

struct chunk {
	std::vector<std::string> lines;
	bool cut = false;
};

// Every chunk of TEXT as the reader hands it out. Each line must be
// NUL-terminated in place.
std::vector<chunk> chunks_of(const std::string &text)
{
	int fd = input_of(text);
	prchunk_t *ctx = init_prchunk(fd);
	EXPECT_NE(ctx, nullptr);
	std::vector<chunk> res;
	while (ctx != nullptr && prchunk_fill(ctx) == 0) {
		chunk c;
		c.cut = prchunk_cut_p(ctx) != 0;
		EXPECT_GT(prchunk_get_nlines(ctx), 0U);
		while (prchunk_haslinep(ctx)) {
			char *line;
			size_t len = prchunk_getline(ctx, &line);
			EXPECT_EQ(line[len], '\0');
			c.lines.emplace_back(line, len);
		}
		char *past;
		EXPECT_EQ(prchunk_getline(ctx, &past), 0U);
		EXPECT_EQ(past, nullptr);
		res.push_back(std::move(c));
	}
	if (ctx != nullptr) {
		EXPECT_EQ(prchunk_fill(ctx), -1) << "an exhausted input stays exhausted";
	}
	free_prchunk(ctx);
	close(fd);
	return res;
}

std::vector<std::string> all_lines(const std::vector<chunk> &chunks)
{
	std::vector<std::string> lines;
	for (const chunk &c : chunks) {
		lines.insert(lines.end(), c.lines.begin(), c.lines.end());
	}
	return lines;
}

using lines_t = std::vector<std::string>;

TEST(Prchunk, LineEnds)
{
	struct {
		const char *what;
		std::string in;
		lines_t out;
	} cases[] = {
		{"two lines, the last without LF", "a\nb", {"a", "b"}},
		{"one line without LF", "b", {"b"}},
		{"CR LF ends", "a\r\nbc\r\n", {"a", "bc"}},
		{"a CR inside a line stays", "a\rb\n", {"a\rb"}},
		{"a CR ending the last line without LF stays", "a\r\nb\r", {"a", "b\r"}},
		{"a CR alone at the end stays", "\r", {"\r"}},
		{"empty lines", "\n\nx\n\r\n", {"", "", "x", ""}},
		{"empty input", "", {}},
		{"a NUL inside a line", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		auto chunks = chunks_of(c.in);
		EXPECT_EQ(all_lines(chunks), c.out);
		EXPECT_LE(chunks.size(), 1U);
	}
}

TEST(Prchunk, TwentyThousandLinesInTwoChunks)
{
	std::string in;
	lines_t want;
	for (int i = 0; i < 20000; i++) {
		want.push_back("line " + std::to_string(i));
		in += want.back() + "\n";
	}
	auto chunks = chunks_of(in);
	ASSERT_EQ(chunks.size(), 2U);
	EXPECT_EQ(chunks[0].lines.size(), 16384U);
	EXPECT_EQ(chunks[1].lines.size(), 3616U);
	EXPECT_EQ(all_lines(chunks), want);
}

// Short lines of every length from 0 to 40, so that line ends fall on
// every byte of the 16-byte blocks the LFs are searched in, several in one
// block and none in others; some end in CR LF, some hold a lone CR. And
// empty lines behind a short one, sixteen ends a block, whose chunk ends
// inside a block. Both take more lines than a chunk holds.
TEST(Prchunk, ShortLinesEndAnywhereInABlock)
{
	lines_t varied;
	std::string varied_in;
	for (int i = 0; i < 40000; i++) {
		const int len = i * 7 % 41;
		std::string line(static_cast<size_t>(len), static_cast<char>('a' + i % 26));
		if (len > 2 && i % 5 == 0) {
			line[static_cast<size_t>(len / 2)] = '\r';
		}
		varied.push_back(line);
		varied_in += line + (i % 3 == 0 ? "\r\n" : "\n");
	}
	lines_t empty(40000);
	empty[0] = "abcd";
	const std::string empty_in = "abcd" + std::string(40000, '\n');
	for (const auto &[in, want] : {std::pair{varied_in, varied}, std::pair{empty_in, empty}}) {
		auto chunks = chunks_of(in);
		ASSERT_EQ(chunks.size(), 3U);
		EXPECT_EQ(chunks[0].lines.size(), 16384U);
		EXPECT_EQ(chunks[1].lines.size(), 16384U);
		EXPECT_EQ(all_lines(chunks), want);
	}
}

TEST(Prchunk, LinesAcrossReadsAndFills)
{
	// lines longer than one read, and (with 1 MiB lines) a buffer that
	// fills up before the chunk's line count does, so the tail moves
	for (size_t width : {size_t{5000}, size_t{1} << 20}) {
		SCOPED_TRACE(width);
		std::string in;
		lines_t want;
		for (int i = 0; i < 20; i++) {
			want.push_back(std::string(width + static_cast<size_t>(i), static_cast<char>('a' + i)));
			in += want.back() + (i % 2 ? "\r\n" : "\n");
		}
		auto chunks = chunks_of(in);
		EXPECT_EQ(all_lines(chunks), want);
		if (width > 4096) {
			EXPECT_GE(chunks.size(), width > 100000 ? 2U : 1U);
		}
	}
}

TEST(Prchunk, LineLongerThanTheBufferIsCutAndItsRestSkipped)
{
	const size_t fits = PRCHUNK_BUFSZ - 1;
	std::string in = "before\n";
	in += std::string(PRCHUNK_BUFSZ + 100, 'x');
	in += "\nafter\n";
	in += std::string(fits + 5, 'y');	// the last line, without LF
	auto chunks = chunks_of(in);
	ASSERT_EQ(chunks.size(), 4U);
	EXPECT_EQ(chunks[0].lines, lines_t{"before"});
	EXPECT_FALSE(chunks[0].cut);
	ASSERT_EQ(chunks[1].lines.size(), 1U);
	EXPECT_TRUE(chunks[1].cut);
	EXPECT_EQ(chunks[1].lines[0].size(), fits);
	EXPECT_EQ(chunks[1].lines[0].find_first_not_of('x'), std::string::npos);
	EXPECT_EQ(chunks[2].lines, lines_t{"after"});
	EXPECT_FALSE(chunks[2].cut);
	EXPECT_TRUE(chunks[3].cut);
	EXPECT_EQ(chunks[3].lines[0].size(), fits);
}

// LINES with every line longer than 64 bytes in short: its length and
// where its first byte other than its first one is.
lines_t in_short(const lines_t &lines)
{
	lines_t res;
	for (const std::string &l : lines) {
		if (l.size() <= 64) {
			res.push_back(l);
			continue;
		}
		size_t other = l.find_first_not_of(l[0]);
		res.push_back(std::to_string(l.size()) + " bytes, first other byte " +
			      (other == std::string::npos ? "none" : std::to_string(static_cast<unsigned char>(l[other])) +
									     " at " + std::to_string(other)));
	}
	return res;
}

// The longest line that fits is read whole with either line end, also
// after a tail moved to the front of the buffer and as the last line; one
// byte more and it is cut to the buffer, and the rest of it skipped.
TEST(Prchunk, LongestLineFitsWithEitherLineEnd)
{
	const size_t longest = PRCHUNK_BUFSZ - 2;
	const struct {
		const char *what;
		std::string before;	// lines before the long one
		size_t len;		// its length without line end
		std::string rest;	// its line end and what follows
		lines_t after;		// the lines read after it
		bool cut;
	} cases[] = {
		{"LF", "", longest, "\nnext\n", {"next"}, false},
		{"CR LF", "", longest, "\r\nnext\n", {"next"}, false},
		{"CR LF after a moved tail", "first\r\n", longest, "\r\nnext\n", {"next"}, false},
		{"CR LF at the end of the input", "", longest, "\r\n", {}, false},
		{"one byte more, LF", "", longest + 1, "\nnext\n", {"next"}, true},
		{"one byte more, CR LF", "", longest + 1, "\r\nnext\n", {"next"}, true},
		{"a CR in the last place without LF after it", "", longest, "\rzz\nnext\n", {"next"}, true},
		{"a CR in the last place at the end of the input", "", longest, "\r", {}, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		std::string line = std::string(c.len, 'z') + c.rest;
		lines_t want;
		if (!c.before.empty()) {
			want.push_back("first");
		}
		// a cut line is the buffer's worth of the line's first bytes
		want.push_back(c.cut ? line.substr(0, PRCHUNK_BUFSZ - 1) : line.substr(0, c.len));
		want.insert(want.end(), c.after.begin(), c.after.end());
		auto chunks = chunks_of(c.before + line);
		EXPECT_EQ(in_short(all_lines(chunks)), in_short(want));
		size_t ncut = 0;
		for (const chunk &ch : chunks) {
			ncut += ch.cut ? 1U : 0U;
		}
		EXPECT_EQ(ncut, c.cut ? 1U : 0U);
	}
}

TEST(Prchunk, ReadsFromAPipe)
{
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	ASSERT_EQ(write(fds[1], "p\nq\n", 4), 4);
	close(fds[1]);
	prchunk_t *ctx = init_prchunk(fds[0]);
	ASSERT_NE(ctx, nullptr);
	ASSERT_EQ(prchunk_fill(ctx), 0);
	EXPECT_EQ(prchunk_get_nlines(ctx), 2U);
	EXPECT_EQ(prchunk_fill(ctx), -1);
	free_prchunk(ctx);
	close(fds[0]);
}

TEST(Prchunk, OneReaderAtATime)
{
	prchunk_t *ctx = init_prchunk(0);
	ASSERT_NE(ctx, nullptr);
	EXPECT_EQ(init_prchunk(0), nullptr);
	free_prchunk(ctx);
	ctx = init_prchunk(0);
	EXPECT_NE(ctx, nullptr);
	free_prchunk(ctx);
}

TEST(Prchunk, LinesByNumberAndReset)
{
	int fd = input_of("l0\nl1\nl2\n");
	prchunk_t *ctx = init_prchunk(fd);
	ASSERT_NE(ctx, nullptr);
	ASSERT_EQ(prchunk_fill(ctx), 0);
	char *line;
	EXPECT_EQ(prchunk_getlineno(ctx, &line, 2), 2U);
	EXPECT_STREQ(line, "l2");
	EXPECT_EQ(prchunk_getlineno(ctx, &line, -4), 2U);
	EXPECT_STREQ(line, "l0");
	EXPECT_EQ(prchunk_getlineno(ctx, &line, 3), 0U);
	EXPECT_EQ(line, nullptr);
	while (prchunk_haslinep(ctx)) {
		prchunk_getline(ctx, &line);
	}
	prchunk_reset(ctx);
	ASSERT_TRUE(prchunk_haslinep(ctx));
	prchunk_getline(ctx, &line);
	EXPECT_STREQ(line, "l0");
	free_prchunk(ctx);
	close(fd);
}

TEST(Prchunk, Columns)
{
	int fd = input_of("a,bb,c\nd\n,x,,y,z\n");
	prchunk_t *ctx = init_prchunk(fd);
	ASSERT_NE(ctx, nullptr);
	ASSERT_EQ(prchunk_fill(ctx), 0);
	prchunk_rechunk(ctx, ',', 3);
	EXPECT_EQ(prchunk_get_ncols(ctx), 3U);
	auto col = [ctx](size_t i, size_t j) {
		char *c;
		size_t n = prchunk_getcolno(ctx, &c, i, j);
		return c == nullptr ? std::string("<null>") : std::string(c, n);
	};
	const struct {
		size_t i, j;
		const char *want;
	} cases[] = {
		{0, 0, "a"}, {0, 1, "bb"}, {0, 2, "c"},
		{1, 0, "d"}, {1, 1, ""}, {1, 2, ""},
		// the last column keeps the delimiters beyond it
		{2, 0, ""}, {2, 1, "x"}, {2, 2, ",y,z"},
		{3, 0, "<null>"}, {0, 3, "<null>"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(col(c.i, c.j), c.want) << c.i << "," << c.j;
	}
	free_prchunk(ctx);
	close(fd);
}

} // namespace

// The batch call against the one-line call: the same lines, each
// NUL-terminated, for batch sizes below, at and above a chunk's lines,
// mixed with single lines taken between batches.
TEST(Prchunk, BatchesGiveTheLinesOneByOneGives)
{
	std::string in;
	for (int i = 0; i < 20000; i++) {
		// empty lines, CR LF and LF line ends, and an unterminated last line
		in += i % 7 == 0 && i != 19999 ? std::string() : "line " + std::to_string(i);
		in += i == 19999 ? "" : i % 3 == 0 ? "\r\n" : "\n";
	}
	const lines_t want = all_lines(chunks_of(in));
	ASSERT_EQ(want.size(), 20000U);
	for (size_t batch : {size_t{1}, size_t{3}, size_t{64}, size_t{16384}, size_t{20000}}) {
		for (bool mixed : {false, true}) {
			int fd = input_of(in);
			prchunk_t *ctx = init_prchunk(fd);
			ASSERT_NE(ctx, nullptr);
			lines_t got;
			std::vector<prchunk_line_t> lines(batch);
			while (prchunk_fill(ctx) == 0) {
				size_t n;
				while ((n = prchunk_getlines(ctx, lines.data(), batch)) > 0) {
					ASSERT_LE(n, batch);
					for (size_t i = 0; i < n; i++) {
						EXPECT_EQ(lines[i].line[lines[i].len], '\0');
						got.emplace_back(lines[i].line, lines[i].len);
					}
					char *line;
					if (mixed && prchunk_haslinep(ctx)) {
						size_t len = prchunk_getline(ctx, &line);
						got.emplace_back(line, len);
					}
				}
				EXPECT_EQ(prchunk_haslinep(ctx), 0);
				EXPECT_EQ(prchunk_getlines(ctx, lines.data(), batch), 0U);
			}
			free_prchunk(ctx);
			close(fd);
			EXPECT_EQ(got, want) << "batches of " << batch << (mixed ? " with single lines" : "");
		}
	}
}
