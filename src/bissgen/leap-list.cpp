#include "leap-list.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace bissgen {

namespace {

bool is_blank(char c)
{
	return c == ' ' || c == '\t';
}

// Whether a timestamp fits every column: its Unix second of 23:59:59, which
// leaps_s writes as an unsigned literal, lies from 0 up to below the
// INT32_MAX that ends the column; its day then lies inside the day counts
// of the date columns.
bool timestamp_fits(long t)
{
	return t >= ntp_unix_offset && t < ntp_unix_offset + INT32_MAX;
}

// Reads "TIMESTAMP<blanks>CORRECTION" at the start of LINE into R. Any run
// of blanks and tabs separates the fields, so both the published
// TAB-separated form and the blank-separated copies read. Numbers that do
// not fit the columns leave their field unread.
void read_fields(const char *line, leap_record *r)
{
	char *end;
	errno = 0;
	r->t = std::strtol(line, &end, 10);
	r->time_ok = end != line && r->t != -1 && errno != ERANGE && timestamp_fits(r->t);
	r->corr_ok = false;
	if (!r->time_ok || !is_blank(*end)) {
		return;
	}
	while (is_blank(*end)) {
		end++;
	}
	const char *start = end;
	errno = 0;
	r->corr = std::strtol(start, &end, 10);
	r->corr_ok = end != start && errno != ERANGE && r->corr >= INT32_MIN && r->corr <= INT32_MAX;
}

// The line of TEXT at AT, newline included; *NEXT is where the next starts.
std::string line_at(const std::string &text, size_t at, size_t *next)
{
	size_t end = text.find('\n', at);
	end = end == std::string::npos ? text.size() : end + 1;
	*next = end;
	return text.substr(at, end - at);
}

} // namespace

bool read_file(const char *path, std::string *text)
{
	FILE *in = std::fopen(path, "r");
	if (in == nullptr) {
		return false;
	}
	char block[65536];
	size_t n;
	while ((n = std::fread(block, 1, sizeof(block), in)) > 0) {
		text->append(block, n);
	}
	bool ok = !std::ferror(in);
	int err = errno;
	std::fclose(in);
	errno = err;
	return ok;
}

std::vector<leap_record> read_records(const std::string &text)
{
	std::vector<leap_record> records;
	for (size_t at = 0, next; at < text.size(); at = next) {
		leap_record r{line_at(text, at, &next), false, false, 0, 0};
		// A NUL byte ends the line as it is read and shown.
		const char *line = r.line.c_str();
		if (line[0] == '#' || line[0] == '\n') {
			continue;
		}
		read_fields(line, &r);
		records.push_back(std::move(r));
	}
	return records;
}

long long list_expiry(const std::string &text)
{
	for (size_t at = 0, next; at < text.size(); at = next) {
		const std::string line = line_at(text, at, &next);
		if (line.compare(0, 2, "#@") == 0) {
			const char *p = line.c_str() + 2;
			while (is_blank(*p)) {
				p++;
			}
			if (*p < '0' || *p > '9') {
				return -1;
			}
			char *stop;
			errno = 0;
			long long t = std::strtoll(p, &stop, 10);
			return errno == ERANGE ? -1 : t;
		}
	}
	return -1;
}

} // namespace bissgen
