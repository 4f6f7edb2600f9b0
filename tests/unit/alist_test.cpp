// The association list: layout of its buffer, look-ups, replacement,
// iteration and release.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kalvo/alist.h>

namespace {

// Eight distinct addresses used only as value words; layout maps a stored pointer back to its
// index.
int values[8];

void *val(int i)
{
	return &values[i];
}

// The bytes of the list in use, with the value words as their index into
// values (or 'x' for anything else).
std::string layout(const alist_t &l)
{
	std::string s;
	// An entry is its key padded with NULs up to the next multiple of eight, then an 8-byte value
	// word. For "Europe" (6 bytes) at 0, the value is at 8 and the next entry starts at 16. For
	// "abcdefgh" (8 bytes), eight NULs follow and the value sits at 16.
	for (size_t pos = 0; pos < l.dend;) {
		size_t n = std::strlen(l.data + pos);
		s.append(l.data + pos, n);
		size_t word = pos + n / 8 * 8 + 8;
		// The key's NUL and its padding show as dots, so a test can see where each value word
		// starts.
		s.append(word - pos - n, '.');
		void *v;
		// memcpy reads the word without assuming the buffer is aligned for pointers.
		std::memcpy(&v, l.data + word, sizeof(v));
		bool known = v >= values && v < values + 8;
		s += known ? static_cast<char>('0' + (static_cast<int *>(v) - values)) : 'x';
		s += '|';
		pos = word + 8;
	}
	return s;
}

TEST(Alist, EntriesSitAtMultiplesOfEight)
{
	struct {
		const char *key;
		size_t bytes; // key, padding and value
	} cases[] = {
		{"", 16}, {"a", 16}, {"abcdefg", 16}, {"abcdefgh", 24}, {"Europe/Berlin", 24}, {"abcdefghijklmnop", 32},
	};
	for (const auto &c : cases) {
		alist_t l{};
		alist_put(&l, c.key, val(1));
		EXPECT_EQ(l.dend, c.bytes) << c.key;
		// The first put allocates 64 bytes even when the entry needs only 16.
		EXPECT_EQ(l.allocz, 64U) << c.key;
		EXPECT_EQ(alist_assoc(&l, c.key), val(1)) << c.key;
		// Padding and everything after the entry stay zero.
		for (size_t i = std::strlen(c.key); i < c.bytes - 8; i++) {
			EXPECT_EQ(l.data[i], '\0') << c.key << " at " << i;
		}
		for (size_t i = l.dend; i < l.allocz; i++) {
			EXPECT_EQ(l.data[i], '\0') << c.key << " at " << i;
		}
		free_alist(&l);
	}
}

TEST(Alist, EmptyKeyIsEightNulsThenItsValue)
{
	alist_t l{};
	alist_put(&l, "x", val(0));
	alist_put(&l, "", val(1));
	alist_put(&l, "y", val(2));
	// The empty key still takes a full 8-byte slot of NULs before its value.
	EXPECT_EQ(layout(l), "x.......0|........1|y.......2|");
	EXPECT_EQ(alist_assoc(&l, ""), val(1));
	EXPECT_EQ(alist_assoc(&l, "y"), val(2));
	free_alist(&l);
}

// Look-ups match the whole key, case included; a prefix or an extension of a key finds nothing.
TEST(Alist, KeysCompareWhole)
{
	alist_t l{};
	alist_put(&l, "Europe/Berlin", val(0));
	alist_put(&l, "Europe", val(1));
	alist_put(&l, "Europe/Berlin2", val(2));
	struct {
		const char *key;
		void *want;
	} cases[] = {
		{"Europe/Berlin", val(0)}, {"Europe", val(1)}, {"Europe/Berlin2", val(2)},
		{"Europe/Berli", nullptr}, {"Europe/", nullptr}, {"", nullptr},
		{"europe", nullptr},       {"Europe/Berlin23", nullptr},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(alist_assoc(&l, c.key), c.want) << c.key;
	}
	free_alist(&l);
}

TEST(Alist, PutAppendsSetReplacesTheFirst)
{
	alist_t l{};
	alist_put(&l, "k", val(0));
	alist_put(&l, "k", val(1));
	// put always appends, so assoc finds the first of two equal keys. set overwrites that first
	// match and appends only when the key is absent.
	EXPECT_EQ(alist_assoc(&l, "k"), val(0));
	EXPECT_EQ(layout(l), "k.......0|k.......1|");

	alist_set(&l, "k", val(2));
	EXPECT_EQ(layout(l), "k.......2|k.......1|");
	alist_set(&l, "new", val(3));
	EXPECT_EQ(layout(l), "k.......2|k.......1|new.....3|");
	EXPECT_EQ(alist_assoc(&l, "new"), val(3));
	free_alist(&l);
}

TEST(Alist, SetOnEmptyListAppends)
{
	alist_t l{};
	EXPECT_EQ(alist_assoc(&l, "a"), nullptr);
	alist_set(&l, "a", val(4));
	EXPECT_EQ(alist_assoc(&l, "a"), val(4));
	free_alist(&l);
}

TEST(Alist, GrowsByDoublingAndKeepsEveryEntry)
{
	alist_t l{};
	std::vector<std::string> keys;
	for (int i = 0; i < 500; i++) {
		// Key lengths run from 1 to 39 bytes, so entries of different sizes cross each growth.
		keys.push_back(std::string(static_cast<size_t>(i % 37), 'k') + std::to_string(i));
	}
	size_t last_size = 0;
	for (size_t i = 0; i < keys.size(); i++) {
		alist_put(&l, keys[i].c_str(), val(static_cast<int>(i % 8)));
		if (l.allocz != last_size) {
			// The first allocation is 64 bytes and each later one doubles the size.
			EXPECT_TRUE(last_size == 0 ? l.allocz == 64 : l.allocz == 2 * last_size) << l.allocz;
			last_size = l.allocz;
		}
		// dend stays strictly below allocz throughout this test.
		ASSERT_LT(l.dend, l.allocz);
	}
	for (size_t i = 0; i < keys.size(); i++) {
		EXPECT_EQ(alist_assoc(&l, keys[i].c_str()), val(static_cast<int>(i % 8))) << keys[i];
	}
	for (size_t i = l.dend; i < l.allocz; i++) {
		ASSERT_EQ(l.data[i], '\0') << i;
	}
	free_alist(&l);
}

TEST(Alist, LongKeyGrowsTheBufferSeveralTimesAtOnce)
{
	alist_t l{};
	std::string key(1000, 'z');
	alist_put(&l, key.c_str(), val(5));
	// The entry takes 1000 key bytes plus 8 of padding plus the 8-byte value, 1016 in all; 64
	// doubled four times gives 1024, the first size that holds it.
	EXPECT_EQ(l.allocz, 1024U);
	EXPECT_EQ(l.dend, 1016U);
	EXPECT_EQ(alist_assoc(&l, key.c_str()), val(5));
	free_alist(&l);
}

TEST(Alist, IterationVisitsEntriesInOrderAndStartsOver)
{
	alist_t l{};
	// On an empty list alist_next gives a null key and value.
	acons_t end = alist_next(&l);
	EXPECT_EQ(end.key, nullptr);
	EXPECT_EQ(end.val, nullptr);

	const char *keys[] = {"UTC", "", "Europe/Berlin", "abcdefgh"};
	for (int i = 0; i < 4; i++) {
		alist_put(&l, keys[i], val(i));
	}
	for (int round = 0; round < 2; round++) {
		for (int i = 0; i < 4; i++) {
			acons_t c = alist_next(&l);
			ASSERT_NE(c.key, nullptr);
			EXPECT_STREQ(c.key, keys[i]);
			EXPECT_EQ(c.val, val(i));
		}
		// After the last entry it returns nulls once and resets iter, so the next round starts
		// over.
		acons_t c = alist_next(&l);
		EXPECT_EQ(c.key, nullptr);
		EXPECT_EQ(c.val, nullptr);
		EXPECT_EQ(l.iter, nullptr);
	}
	free_alist(&l);
}

TEST(Alist, IterationSurvivesGrowth)
{
	alist_t l{};
	alist_put(&l, "first", val(0));
	alist_put(&l, "second", val(1));
	EXPECT_STREQ(alist_next(&l).key, "first");
	std::string big(200, 'b');
	// The 200-byte key makes the buffer grow between two alist_next calls; iteration must still
	// resume at the second entry.
	alist_put(&l, big.c_str(), val(2));
	EXPECT_STREQ(alist_next(&l).key, "second");
	EXPECT_EQ(alist_next(&l).key, big);
	EXPECT_EQ(alist_next(&l).key, nullptr);
	free_alist(&l);
}

TEST(Alist, FreedListBehavesAsNew)
{
	alist_t l{};
	alist_put(&l, "a", val(0));
	alist_next(&l);
	// free_alist resets every field, so the list can be reused and freed a second time.
	free_alist(&l);
	EXPECT_EQ(l.data, nullptr);
	EXPECT_EQ(l.allocz, 0U);
	EXPECT_EQ(l.dend, 0U);
	EXPECT_EQ(l.iter, nullptr);
	EXPECT_EQ(alist_assoc(&l, "a"), nullptr);
	EXPECT_EQ(alist_next(&l).key, nullptr);
	alist_put(&l, "b", val(1));
	EXPECT_EQ(layout(l), "b.......1|");
	EXPECT_EQ(alist_next(&l).val, val(1));
	free_alist(&l);
	free_alist(&l);
}

} // namespace
