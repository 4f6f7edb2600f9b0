// The reader of leap-seconds lists: the whole file read once, cut into the
// records of its lines (NTP timestamp, TAI - UTC), and its expiry.
#ifndef KALVO_BISSGEN_LEAP_LIST_H
#define KALVO_BISSGEN_LEAP_LIST_H

#include <string>
#include <vector>

namespace bissgen {

// NTP counts seconds from 1900-01-01; the library's day count starts in 1601.
constexpr long ntp_day_to_daisy = 109207;
// NTP timestamp of 1970-01-01T00:00:01, so that t - it is 23:59:59 of the
// day before t in Unix seconds.
constexpr long ntp_unix_offset = 2208988801;
// NTP timestamp of 1970-01-01T00:00:00.
constexpr long long ntp_unix_epoch = 2208988800;

// A line of the list that is neither a comment ("#" first) nor empty:
// "TIMESTAMP<blanks>CORRECTION", with what of it could be read.  A column
// that needs the correction takes the record when both fields read, the
// others when the timestamp does.
struct leap_record {
	std::string line; // as read, newline included, for messages
	bool time_ok;     // T read and fits the columns
	bool corr_ok;     // T and CORR read and fit
	long t;           // NTP timestamp from which the new correction applies
	long corr;        // TAI - UTC from then on
};

// Reads the whole file at PATH into TEXT (a pipe cannot be read twice).
// False, with errno set, when it cannot be opened or read (a directory,
// say).
bool read_file(const char *path, std::string *text);

// The records of the lines of TEXT, in order.
std::vector<leap_record> read_records(const std::string &text);

// The list's expiry, the NTP second on its first "#@" line; -1 when it has
// none or the line holds no number.
long long list_expiry(const std::string &text);

} // namespace bissgen

#endif
