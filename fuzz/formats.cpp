// Fuzz target: formats run as programs against the general walk.  Reading
// a text with a format, and printing values with it at any buffer size,
// must give the same through the format's program as through the general
// walk: the same record and end of reading, the same bytes and count
// printed.
//
// Input: 22 control bytes, then TEXT \0 FORMAT.  Controls 0-7: a date
// word, 8-15: a time word, 16-19: a second count; control 20 picks the
// datetime's kind (bits 0-1: date and time, bare time, date alone, second
// count) and control 21 the print buffer's size.
#include <cstring>
#include <string>

#include "date-text-internal.h"
#include "dt-text-internal.h"
#include "time-text-internal.h"
#include <kalvo/dt-core.h>

#include "fuzz-input.h"

namespace {

uint64_t word(const fuzz::input &in, size_t at, size_t n)
{
	uint64_t v = 0;
	for (size_t k = 0; k < n; k++) {
		v |= (uint64_t)in.control(at + k) << (8 * k);
	}
	return v;
}

bool same_card(const strpd_card_t &a, const strpd_card_t &b)
{
	return a.y == b.y && a.m == b.m && a.d == b.d && a.c == b.c && a.w == b.w &&
	       a.flags == b.flags && a.b == b.b;
}

bool same_card(const strpt_card_t &a, const strpt_card_t &b)
{
	return a.h == b.h && a.m == b.m && a.s == b.s && a.ns == b.ns && a.flags == b.flags;
}

void check_reading(const char *text, const char *fmt)
{
	strpd_card_t d[2] = {};
	strpt_card_t t[2] = {};
	strpdt_card_t dt[2] = {};
	const char *end[3][2];
	int rc[3][2];
	for (int program = 0; program < 2; program++) {
		end[0][program] = end[1][program] = end[2][program] = text;
		rc[0][program] = kalvo::strpd_fmt(&d[program], &end[0][program], fmt, program);
		rc[1][program] = kalvo::strpt_fmt(&t[program], &end[1][program], fmt, program);
		rc[2][program] = kalvo::strpdt_fmt(&dt[program], &end[2][program], fmt, program);
	}
	for (int k = 0; k < 3; k++) {
		FUZZ_CHECK(rc[k][0] == rc[k][1] && end[k][0] == end[k][1], "program read otherwise");
	}
	FUZZ_CHECK(same_card(d[0], d[1]) && same_card(t[0], t[1]), "program read other fields");
	const char *date_end[2];
	const dt_date_t date[2] = {textio::strpd(text, fmt, &date_end[0], false),
				   textio::strpd(text, fmt, &date_end[1], true)};
	FUZZ_CHECK(date[0] == date[1] && date_end[0] == date_end[1], "shape read another date");
	FUZZ_CHECK(same_card(dt[0].d, dt[1].d) && same_card(dt[0].t, dt[1].t) &&
			   dt[0].sexy == dt[1].sexy && dt[0].zone_off == dt[1].zone_off &&
			   dt[0].zone_given == dt[1].zone_given,
		   "program read other datetime fields");
}

// PRINT(buf, bsz, programs) with and without programs into buffers of BSZ
// bytes that held the same bytes before.
template <typename Print>
void check_printing(size_t bsz, Print print)
{
	std::string buf[2];
	size_t n[2];
	for (int program = 0; program < 2; program++) {
		buf[program].assign(bsz + 1, '#');
		n[program] = print(buf[program].data(), bsz, program != 0);
	}
	FUZZ_CHECK(n[0] == n[1] && buf[0] == buf[1], "program printed otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::input in(data, size, 22);
	const fuzz::text &text = in.at(0);
	const fuzz::text &fmt = in.at(1);

	check_reading(text.c_str(), fmt.c_str());

	const dt_date_t d = word(in, 0, 8);
	const dt_time_t t = word(in, 8, 8);
	dt_dt_t dt = dt_make_dt(d, t);
	switch (in.control(20) & 3U) {
	case 1:
		dt.d = DT_HAS_TIME_BIT;
		dt.t = t;
		break;
	case 2:
		dt.d = d;
		dt.t = 0;
		break;
	case 3:
		dt = dt_make_sexy(DT_SEXY, (int32_t)word(in, 16, 4));
		break;
	default:
		break;
	}
	const size_t bsz = in.control(21);
	const char *f = fmt.c_str();
	check_printing(bsz, [&](char *b, size_t n, bool p) { return textio::strfdt(b, n, f, dt, p); });
	check_printing(bsz, [&](char *b, size_t n, bool p) { return textio::strfd(b, n, f, d, p); });
	check_printing(bsz, [&](char *b, size_t n, bool p) { return textio::strft(b, n, f, t, p); });
	return 0;
}
