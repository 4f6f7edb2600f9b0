// Fuzz target: stepgen's lines made from the line before (text_steps)
// against the values stepped by the library and printed by dt_strfdt.
//
// Input: twelve control bytes. Controls 0-2: the first day, a day count
// from 1601-01-01; 3-5: its second of the day (a date when bit 7 of
// control 11 is clear); 6-7: the step's days; 8-10: the step's seconds;
// control 11, bits 0-6: the steps taken (up to 127). The calendar's end
// ends the run.
#include <kalvo/date-core.h>
#include <kalvo/dt-core.h>
#include <kalvo/dt-text.h>

#include "../src/stepgen/text-steps.h"
#include "fuzz-input.h"

namespace {

unsigned bytes(const fuzz::input &in, size_t from, size_t n)
{
	unsigned v = 0;
	for (size_t i = 0; i < n; i++) {
		v = v << 8 | in.control(from + i);
	}
	return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::input in(data, size, 12);
	const bool clock = (in.control(11) & 0x80U) != 0;
	const unsigned steps = in.control(11) & 0x7FU;
	// the days from 1601-01-01 that the day counts hold
	const dt_daisy_t first_day = dt_conv_to_daisy(dt_make_date(DT_YMD, dt_make_ymd(1601, 1, 1)));
	const dt_daisy_t last_day = dt_conv_to_daisy(dt_make_date(DT_YMD, dt_make_ymd(4095, 12, 31)));
	FUZZ_CHECK(first_day != 0U && last_day > first_day, "no day counts");
	unsigned day = first_day + bytes(in, 0, 3) % (last_day - first_day + 1);
	unsigned sod = clock ? bytes(in, 3, 3) % 86400 : 0;
	unsigned step_days = bytes(in, 6, 2);
	unsigned step_secs = clock ? bytes(in, 8, 3) % 86400 : 0;
	if (clock ? step_secs == 0 : step_days == 0) {
		// no step, or datetimes in whole days: not made from text
		return 0;
	}

	dt_dt_t v = dt_dtconv(DT_YMD, dt_dt_t{dt_make_date(DT_DAISY, day), 0});
	if (clock) {
		v = dt_make_dt(v.d, dt_t_make(sod / 3600, sod / 60 % 60, sod % 60, 0));
	}
	const char *fmt = clock ? "%FT%T" : "%F";
	char want[64];
	size_t n = dt_strfdt(want, sizeof(want) - 1, fmt, v);
	want[n++] = '\n';
	stepgen::text_steps text(step_days, step_secs);
	FUZZ_CHECK(text.learn(want, n), "the first line is not learnt");

	dt_dtdur_t by_days = dt_make_dtdur(DT_DUR_DAYS, step_days);
	dt_dtdur_t by_secs = dt_make_dtdur(DT_DUR_SECONDS, step_secs);
	for (unsigned i = 0; i < steps; i++) {
		v = dt_dtadd(dt_dtadd(v, by_days), by_secs);
		if (dt_dt_typ(v) != DT_YMD || dt_ymd_y(dt_date_payload(v.d)) > 4095 ||
		    dt_date_payload(v.d) == 0U) {
			break;
		}
		n = dt_strfdt(want, sizeof(want) - 1, fmt, v);
		if (n == 0) {
			break;
		}
		want[n++] = '\n';
		const char *got = text.next();
		FUZZ_CHECK(n == text.size() && std::memcmp(got, want, n) == 0, "a line made from text differs");
	}
	return 0;
}
