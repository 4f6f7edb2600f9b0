/* daynum: the day-number encodings (daisy, jdn, ldn, mdn), the routines the
 * rest of the library uses (internal, not installed).  A day number is the
 * day count (1 is 1601-01-01) plus its encoding's offset; jdn stores it as a
 * float Julian date. */
#ifndef KALVO_DAYNUM_INTERNAL_H
#define KALVO_DAYNUM_INTERNAL_H

#include <kalvo/date-core.h>

#ifdef __cplusplus
#include <cmath>
#include <cstring>

#include "calendar-kernel.h"

namespace kalvo {

// Whether a daisy payload lies in DT_DAISY_MIN-DT_DAISY_MAX.
inline bool daisy_ok(uint32_t x)
{
	return x - DT_DAISY_MIN <= DT_DAISY_MAX - DT_DAISY_MIN;
}

// Payload of the float Julian date.
inline float jdn_of(uint32_t x)
{
	float f;
	std::memcpy(&f, &x, sizeof f);
	return f;
}
inline uint32_t jdn_bits(float f)
{
	uint32_t x;
	std::memcpy(&x, &f, sizeof x);
	return x;
}

constexpr double jdn_off = DT_JDN_OFFSET;
constexpr int64_t ldn_off = DT_LDN_OFFSET;
constexpr int64_t mdn_off = DT_MDN_OFFSET;

// Day count of day number x of a day-number encoding (daisy, jdn, ldn,
// mdn), whatever its range; false for other encodings.
inline bool daynum_dn_any(unsigned typ, uint32_t x, int64_t *dn)
{
	switch (typ) {
	case DT_DAISY:
		*dn = x;
		return true;
	case DT_JDN: {
		double v = (double)jdn_of(x) - jdn_off;
		if (!(v > -4294967296.0 && v < 4294967296.0)) {
			return false;
		}
		*dn = (int64_t)std::floor(v);
		return true;
	}
	case DT_LDN:
		*dn = (int64_t)x - ldn_off;
		return true;
	case DT_MDN:
		*dn = (int64_t)x - mdn_off;
		return true;
	default:
		return false;
	}
}

// Whether day count dn has a day number in encoding typ: daisy holds
// DT_DAISY_MIN-DT_DAISY_MAX, the other day numbers every day of the years
// 1-4095 from their own day 1 on (ldn 1 is 1582-10-15).
inline bool daynum_holds(unsigned typ, int64_t dn)
{
	switch (typ) {
	case DT_DAISY:
		return dn >= DT_DAISY_MIN && dn <= DT_DAISY_MAX;
	case DT_JDN:
		return cal::in_years(dn);
	case DT_LDN:
		return cal::in_years(dn) && dn + ldn_off >= 1;
	case DT_MDN:
		return cal::in_years(dn) && dn + mdn_off >= 1;
	default:
		return false;
	}
}

// Day count of a day number when it denotes a day its encoding holds.
inline bool daynum_dn(unsigned typ, uint32_t x, int64_t *dn)
{
	return daynum_dn_any(typ, x, dn) && daynum_holds(typ, *dn);
}

// Day number of day count dn (held by typ).
inline uint32_t dn_to_daynum(unsigned typ, int64_t dn)
{
	switch (typ) {
	case DT_JDN:
		return jdn_bits((float)((double)dn + jdn_off));
	case DT_LDN:
		return (uint32_t)(dn + ldn_off);
	case DT_MDN:
		return (uint32_t)(dn + mdn_off);
	default:
		return (uint32_t)dn;
	}
}

// The payload of day count DN in day-number encoding TYP; 0 when TYP does
// not hold it.
inline uint32_t daynum_of_dn(unsigned typ, int64_t dn)
{
	return daynum_holds(typ, dn) ? dn_to_daynum(typ, dn) : 0U;
}

// Day-number date D moved by N days, or N business days (BDAYS).  Day
// numbers move without a calendar, so any value moves.
dt_date_t add_daycnt(dt_date_t d, int64_t n, bool bdays);

}  // namespace kalvo
#endif

#endif
