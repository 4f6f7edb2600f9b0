// alist: keys and values in one flat, doubling buffer.
#include <kalvo/alist.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(void *) <= sizeof(uint64_t), "a value must fit its 64-bit word");

namespace {

// Offset of the value word of a key of length N stored at POS: past the key
// and at least one NUL, at the next multiple of 8.
size_t value_at(size_t pos, size_t n)
{
	return pos + n / 8U * 8U + 8U;
}

void *get_value(const char *word)
{
	void *v = nullptr;
	std::memcpy(&v, word, sizeof(v));
	return v;
}

void put_value(char *word, void *v)
{
	std::memset(word, 0, 8U);
	std::memcpy(word, &v, sizeof(v));
}

// The value word of the first entry with KEY, or null.
char *find(const alist_t *list, const char *key)
{
	size_t n = std::strlen(key);
	for (size_t pos = 0; pos < list->dend;) {
		const char *k = list->data + pos;
		size_t kn = std::strlen(k);
		if (kn == n && std::memcmp(k, key, n) == 0) {
			return list->data + value_at(pos, kn);
		}
		pos = value_at(pos, kn) + 8U;
	}
	return nullptr;
}

} // namespace

void alist_put(alist_t *list, const char *key, void *value)
{
	size_t n = std::strlen(key);
	size_t size = list->allocz;
	while (list->dend + n + 16U >= size) {
		if (size > SIZE_MAX / 2U) {
			free_alist(list);
			return;
		}
		size = size != 0 ? size * 2U : 64U;
	}
	if (size != list->allocz) {
		auto *data = static_cast<char *>(std::realloc(list->data, size));
		if (data == nullptr) {
			free_alist(list);
			return;
		}
		std::memset(data + list->allocz, 0, size - list->allocz);
		if (list->iter != nullptr) {
			list->iter = data + (list->iter - list->data);
		}
		list->data = data;
		list->allocz = size;
	}
	std::memcpy(list->data + list->dend, key, n);
	size_t word = value_at(list->dend, n);
	put_value(list->data + word, value);
	list->dend = word + 8U;
}

void alist_set(alist_t *list, const char *key, void *value)
{
	char *word = find(list, key);
	if (word != nullptr) {
		put_value(word, value);
	} else {
		alist_put(list, key, value);
	}
}

void *alist_assoc(const alist_t *list, const char *key)
{
	const char *word = find(list, key);
	return word != nullptr ? get_value(word) : nullptr;
}

acons_t alist_next(alist_t *list)
{
	char *pos = list->iter != nullptr ? list->iter : list->data;
	if (pos == nullptr || pos >= list->data + list->dend) {
		list->iter = nullptr;
		return acons_t{nullptr, nullptr};
	}
	size_t word = value_at(0, std::strlen(pos));
	list->iter = pos + word + 8U;
	return acons_t{pos, get_value(pos + word)};
}

void free_alist(alist_t *list)
{
	std::free(list->data);
	*list = alist_t{};
}
