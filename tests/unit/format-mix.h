// Random formats and texts for checking that the readers' walk of plain
// formats reads exactly what their general walk reads.
#ifndef KALVO_TESTS_FORMAT_MIX_H
#define KALVO_TESTS_FORMAT_MIX_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

// TEXT as printed, or damaged: a character replaced by a digit, a
// separator, a letter or a byte above 127, dropped or doubled, or the text
// cut short. PICK(N) gives a random number below N.
template <typename Pick>
std::string damaged(std::string text, Pick &&pick)
{
	static const char noise[] = "0123456789:-T /bB9thx\xff";
	if (text.empty() || pick(3U) == 0) {
		return text;
	}
	const size_t at = pick((unsigned)text.size());
	switch (pick(4U)) {
	case 0:
		text[at] = noise[pick(sizeof noise - 1)];
		break;
	case 1:
		text.erase(at, 1);
		break;
	case 2:
		text.insert(at, 1, text[at]);
		break;
	default:
		text.resize(at);
		break;
	}
	return text;
}

class FormatMix {
public:
	explicit FormatMix(unsigned seed) : rng_(seed) {}

	// One to four tokens of POOL, joined.
	std::string format(const std::vector<const char *> &pool)
	{
		std::string f;
		for (int n = pick(4) + 1; n > 0; n--) {
			f += pool[(size_t)pick((int)pool.size())];
		}
		return f;
	}

	// TEXT as printed, or damaged (see damaged below).
	std::string damage(std::string text)
	{
		return damaged(std::move(text), [this](unsigned n) { return (unsigned)pick((int)n); });
	}

	int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
	std::mt19937 rng_;
};

// Over N formats from POOL and texts TEXT_OF(format), damaged: READ(text,
// format, plain) must give the same record whether or not it may take the
// walk of plain formats (PLAIN 1 or 0).  A record lists what was read and
// where reading ended, and is empty when reading failed.  Returns how many
// texts read, so that callers can check that both outcomes came up.
template <typename TextOf, typename Read>
int same_as_general_walk(FormatMix &mix, const std::vector<const char *> &pool, int n,
			 TextOf text_of, Read read)
{
	int ok = 0;
	for (int i = 0; i < n; i++) {
		const std::string fmt = mix.format(pool);
		const std::string text = mix.damage(text_of(fmt.c_str()));
		const std::vector<int64_t> fast = read(text.c_str(), fmt.c_str(), 1);
		const std::vector<int64_t> general = read(text.c_str(), fmt.c_str(), 0);
		if (fast != general) {
			ADD_FAILURE() << "\"" << text << "\" with \"" << fmt << "\"";
			return ok;
		}
		ok += !fast.empty();
	}
	return ok;
}

#endif
