/* dur-text: internal steps (not installed). */
#ifndef KALVO_DUR_TEXT_INTERNAL_H
#define KALVO_DUR_TEXT_INTERNAL_H

#include <kalvo/dur-text.h>
#include <kalvo/token.h>

DT_BEGIN_DECLS

/* Datetime-duration default formats by encoding (1-7). */
extern const char *const dtdur_dflts[8];

/* Fields of a duration being printed: 64 bits wide, since a count of weeks
 * or quarters in days or months, or one unit in another, exceeds 32 bits. */
typedef struct {
	int64_t y;
	int64_t m;
	int64_t d;
	int64_t c;
	int64_t w;
	uint8_t flags;	/* STRPD_BIZDA, STRPD_BIZDA_END */
} dur_card_t;

/* One specifier of a date duration whose fields are in CARD. */
size_t __strfd_dur(char *buf, size_t bsz, dt_spec_t s, dur_card_t *card);
/* One specifier of a datetime duration. */
size_t __strfdt_dur(char *buf, size_t bsz, dt_spec_t s, dur_card_t *card, dt_dtdur_t dur);

DT_END_DECLS

#ifdef __cplusplus
namespace kalvo {

// A unit suffix of the durations' own syntax ("3d", "2mo", "90s"): its text,
// the unit it denotes, whether it is a clock unit (read only where clock
// units are admitted), and whether its first letter reads in either case
// (the rest of the text reads as written).
struct dur_suffix {
	const char *text;
	dt_durtyp_t unit;
	bool clock;
	bool any_case;
};

// The suffixes.  The reader takes the longest that the text starts with,
// of equal ones the first: "m" is minutes where clock units are admitted,
// else months.  The printer writes the first suffix of a unit.
inline constexpr dur_suffix dur_suffixes[] = {
	{"d", DT_DUR_DAYS, false, true},
	{"b", DT_DUR_BDAYS, false, true},
	{"bd", DT_DUR_BDAYS, false, true},
	{"w", DT_DUR_WEEKS, false, true},
	{"mo", DT_DUR_MONTHS, false, true},
	{"m", DT_DUR_MINUTES, true, true},
	{"m", DT_DUR_MONTHS, false, true},
	{"q", DT_DUR_QUARTERS, false, true},
	{"y", DT_DUR_YEARS, false, true},
	{"h", DT_DUR_HOURS, true, true},
	{"'", DT_DUR_MINUTES, true, false},
	{"s", DT_DUR_SECONDS, true, true},
	{"\"", DT_DUR_SECONDS, true, false},
	{"ns", DT_DUR_NANOS, true, false},
	{"n", DT_DUR_NANOS, true, false},
};

}  // namespace kalvo
#endif

#endif
