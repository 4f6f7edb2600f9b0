// dt-locale: built-in month and weekday names and loading them from the
// locale file.
#include "dt-locale-internal.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "kalvo-config.h"
#include <kalvo/std-streams.h>

namespace {

const char *const long_wday_dflt[] = {
	"Miracleday", "Monday", "Tuesday", "Wednesday",
	"Thursday", "Friday", "Saturday", "Sunday",
};
const char *const abbr_wday_dflt[] = {
	"Mir", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun",
};
const char *const long_mon_dflt[] = {
	"Miraculary", "January", "February", "March", "April", "May", "June",
	"July", "August", "September", "October", "November", "December",
};
const char *const abbr_mon_dflt[] = {
	"Mir", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
	"Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

constexpr kvt_range_t rlong_wday_dflt = {6, 9};
constexpr kvt_range_t rabbr_wday_dflt = {3, 3};
constexpr kvt_range_t rlong_mon_dflt = {3, 9};
constexpr kvt_range_t rabbr_mon_dflt = {3, 3};

// A loaded table: 16 pointer-sized header slots, then a copy of the line.
// Slot 0 is the empty placeholder, slots 1-13 the names, the last two the
// shortest and longest name length.
constexpr size_t blk_slots = 16;
constexpr size_t blk_names = 13;
constexpr size_t blk_rmin = 14;
constexpr size_t blk_rmax = 15;
static_assert(sizeof(size_t) <= sizeof(const char *), "lengths fit a slot");

inline bool is_sep(char c)
{
	return (unsigned char)c < ' ';
}

kvt_range_t blk_range(const char *const *blk)
{
	kvt_range_t r;
	memcpy(&r.min, &blk[blk_rmin], sizeof(r.min));
	memcpy(&r.max, &blk[blk_rmax], sizeof(r.max));
	return r;
}

// Copy the line [LINE, LINE + LEN) into a fresh table; null when out of
// memory.  Runs of separators count as one, so no name is empty.
const char **make_table(const char *line, size_t len)
{
	const char **blk = (const char **)malloc(blk_slots * sizeof(*blk) + len + 1);
	if (blk == nullptr) {
		return nullptr;
	}
	char *copy = (char *)(blk + blk_slots);
	char *q = copy;
	size_t slot = 1, lmin = SIZE_MAX, lmax = 0;

	memcpy(copy, line, len);
	copy[len] = '\0';
	for (; slot <= blk_names; slot++) {
		while (*q && is_sep(*q)) {
			*q++ = '\0';
		}
		if (*q == '\0') {
			break;
		}
		blk[slot] = q;
		while (!is_sep(*q)) {
			q++;
		}
		const size_t nlen = (size_t)(q - blk[slot]);
		lmin = nlen < lmin ? nlen : lmin;
		lmax = nlen > lmax ? nlen : lmax;
		if (*q) {
			*q++ = '\0';
		}
	}
	blk[0] = copy + len;
	for (; slot <= blk_names; slot++) {
		blk[slot] = copy + len;
	}
	if (lmax == 0) {
		lmin = 0;
	}
	memcpy(&blk[blk_rmin], &lmin, sizeof(lmin));
	memcpy(&blk[blk_rmax], &lmax, sizeof(lmax));
	return blk;
}

// One replaceable table: its handle and the built-in it falls back to.
void install(const char *const *&handle, const char *const *dflt, const char **blk)
{
	if (handle != dflt) {
		free(const_cast<const char **>(handle));
	}
	handle = blk != nullptr ? blk : dflt;
}

void install_in(const char *const *&handle, kvt_range_t &range,
		const char *const *dflt, kvt_range_t rdflt, const char **blk)
{
	install(handle, dflt, blk);
	range = blk != nullptr ? blk_range(blk) : rdflt;
}

void set_il(const char **lwday, const char **awday, const char **lmon, const char **amon)
{
	install_in(kvt_long_wday, kvt_rlong_wday, long_wday_dflt, rlong_wday_dflt, lwday);
	install_in(kvt_abbr_wday, kvt_rabbr_wday, abbr_wday_dflt, rabbr_wday_dflt, awday);
	install_in(kvt_long_mon, kvt_rlong_mon, long_mon_dflt, rlong_mon_dflt, lmon);
	install_in(kvt_abbr_mon, kvt_rabbr_mon, abbr_mon_dflt, rabbr_mon_dflt, amon);
}

void set_fl(const char **lwday, const char **awday, const char **lmon, const char **amon)
{
	install(kvf_long_wday, long_wday_dflt, lwday);
	install(kvf_abbr_wday, abbr_wday_dflt, awday);
	install(kvf_long_mon, long_mon_dflt, lmon);
	install(kvf_abbr_mon, abbr_mon_dflt, amon);
}

// The next line of IN in *BUF (getline's buffer): its length without the
// newline, or -1 at the end, on failure and for a last line without one.
ssize_t next_line(FILE *in, char **buf, size_t *cap)
{
	const ssize_t n = getline(buf, cap, in);
	return n > 0 && (*buf)[n - 1] == '\n' ? n - 1 : -1;
}

// Take the next four name lines of IN into TBL; false (nothing kept) when
// a line lacks its newline or memory runs out.
bool take_lines(FILE *in, char **buf, size_t *cap, const char **tbl[4])
{
	for (size_t i = 0; i < 4; i++) {
		const ssize_t n = next_line(in, buf, cap);

		tbl[i] = n >= 0 ? make_table(*buf, (size_t)n) : nullptr;
		if (tbl[i] == nullptr) {
			while (i-- > 0) {
				free(tbl[i]);
			}
			return false;
		}
	}
	return true;
}

// The longest of the names of the four tables.
size_t longest_name(const char **const tbl[4])
{
	size_t max = 0;
	for (size_t i = 0; i < 4; i++) {
		const size_t m = blk_range(tbl[i]).max;
		max = m > max ? m : max;
	}
	return max;
}

}  // namespace

namespace {

// A locale whose name the date finder could not find is refused.
void complain_long_name(const char *name, size_t len)
{
	error("cannot load locale `%.*s': a name is longer than %d bytes", len > INT32_MAX ? INT32_MAX : (int)len,
	      name, (int)DT_FIND_WINDOW);
}

// One load or restore at a time: each frees the tables it replaces.
std::mutex tables_lock;

int set_locale(const char *name, dt_locale_setter_t setter)
{
	const std::lock_guard<std::mutex> hold(tables_lock);
	if (name == nullptr || *name == '\0') {
		setter(nullptr, nullptr, nullptr, nullptr);
		return 0;
	}
	return __setlocale(name, strlen(name), setter);
}

}  // namespace

const char *const *kvt_long_wday = long_wday_dflt;
const char *const *kvt_abbr_wday = abbr_wday_dflt;
const char *const *kvt_long_mon = long_mon_dflt;
const char *const *kvt_abbr_mon = abbr_mon_dflt;
const char *const *kvf_long_wday = long_wday_dflt;
const char *const *kvf_abbr_wday = abbr_wday_dflt;
const char *const *kvf_long_mon = long_mon_dflt;
const char *const *kvf_abbr_mon = abbr_mon_dflt;

const char kvt_abab_wday[] = "XMTWRFAS";
const char kvt_abab_mon[] = "_FGHJKMNQUVXZ";

const size_t kvt_nlong_wday = sizeof(long_wday_dflt) / sizeof(*long_wday_dflt);
const size_t kvt_nabbr_wday = sizeof(abbr_wday_dflt) / sizeof(*abbr_wday_dflt);
const size_t kvt_nlong_mon = sizeof(long_mon_dflt) / sizeof(*long_mon_dflt);
const size_t kvt_nabbr_mon = sizeof(abbr_mon_dflt) / sizeof(*abbr_mon_dflt);
const size_t kvt_nabab_wday = sizeof(kvt_abab_wday);
const size_t kvt_nabab_mon = sizeof(kvt_abab_mon);

kvt_range_t kvt_rlong_wday = rlong_wday_dflt;
kvt_range_t kvt_rabbr_wday = rabbr_wday_dflt;
kvt_range_t kvt_rlong_mon = rlong_mon_dflt;
kvt_range_t kvt_rabbr_mon = rabbr_mon_dflt;

namespace {

/* Read IN up to and past the first line that is exactly the LEN bytes of
 * NAME (ended by a newline); false when there is none. */
bool find_line(FILE *in, char **buf, size_t *cap, const char *name, size_t len)
{
	for (ssize_t n; len > 0 && (n = next_line(in, buf, cap)) >= 0;) {
		if ((size_t)n == len && memcmp(*buf, name, len) == 0) {
			return true;
		}
	}
	return false;
}

}  // namespace

int __setlocale(const char *name, size_t len, dt_locale_setter_t setter)
{
	const char *path = getenv("LOCALE_FILE");
	struct stat st;

	if (path == nullptr || *path == '\0') {
		path = KALVO_LOCALE_FILE;
	}
	/* without blocking, so that a FIFO cannot hold the process in open;
	 * anything but a regular file counts as missing */
	const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0) {
		return -1;
	}
	if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
		close(fd);
		return -1;
	}
	FILE *in = fdopen(fd, "r");
	if (in == nullptr) {
		close(fd);
		return -1;
	}
	char *buf = nullptr;
	size_t cap = 0;
	const char **tbl[4];
	int res = 0;

	/* the four name lines follow the name's line */
	if (find_line(in, &buf, &cap, name, len) && take_lines(in, &buf, &cap, tbl)) {
		if (longest_name(tbl) > DT_FIND_WINDOW) {
			/* such names would be read by the parsers but never found
			 * inside lines: refuse the entry rather than miss dates */
			for (size_t i = 0; i < 4; i++) {
				free(tbl[i]);
			}
			complain_long_name(name, len);
			res = -1;
		} else {
			/* the file lists abbreviated names before long ones */
			setter(tbl[1], tbl[0], tbl[3], tbl[2]);
		}
	}
	free(buf);
	fclose(in);
	return res;
}

int setilocale(const char *name)
{
	return set_locale(name, set_il);
}

int setflocale(const char *name)
{
	return set_locale(name, set_fl);
}
