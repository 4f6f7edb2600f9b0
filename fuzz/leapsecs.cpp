// Fuzz target: the reader of leap-seconds lists of the leap-second table
// compiler.
//
// Input: the list.
#include "fuzz-input.h"
#include "leap-list.h"

#include <cstdint>

// Reads the input as a leap-seconds list and checks each record against the text: no more records
// than lines, none made from a comment or empty line, a correction only with its timestamp, and
// both values inside 32-bit columns, the timestamp after taking off the NTP-to-Unix offset.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);
	const std::vector<bissgen::leap_record> records = bissgen::read_records(text);
	size_t lines = 0;
	// Counts newline-ended lines plus any unterminated last one: "a\nb" gives 2, "a\n" gives 1,
	// empty input 0.
	for (size_t at = 0; at < size; lines++) {
		const void *nl = std::memchr(data + at, '\n', size - at);
		at = nl != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(nl) - data) + 1 : size;
	}
	FUZZ_CHECK(records.size() <= lines, "more records than lines");
	for (const bissgen::leap_record &r : records) {
		FUZZ_CHECK(!r.line.empty() && r.line[0] != '#' && r.line[0] != '\n', "a comment or empty line read as a record");
		FUZZ_CHECK(r.time_ok || !r.corr_ok, "a correction without its timestamp");
		if (r.time_ok) {
			FUZZ_CHECK(r.t >= bissgen::ntp_unix_offset && r.t - bissgen::ntp_unix_offset < INT32_MAX,
				   "a timestamp outside the columns");
		}
		if (r.corr_ok) {
			FUZZ_CHECK(r.corr >= INT32_MIN && r.corr <= INT32_MAX, "a correction outside the columns");
		}
	}
	(void)bissgen::list_expiry(text);
	return 0;
}
