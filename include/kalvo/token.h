/* token: format specifier tokens.
 * A format string is walked token by token; each token is one literal
 * character or one "%" conversion specifier, described by a dt_spec_t.
 *
 * Threads: values only; any number of threads at once. */
#ifndef KALVO_TOKEN_H
#define KALVO_TOKEN_H

#include <stdint.h>
#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

/* One tokenised specifier, packed into 32 bits (from the least significant
 * bit): ord 1, rom 1, iso_year 1, bizda_end 1, bizda 1, abbr 2, pad 2, h12 1,
 * cap 1, wk_cnt 2, three unused bits, then kind 8 (bits 16-23). */
typedef uint32_t dt_spec_t;

typedef enum {
	DT_SPEC_NONE = 0,
	/* 1 is reserved and never produced by the tokeniser */
	DT_SPEC_STD = 2,
	DT_SPEC_YEAR,
	DT_SPEC_MON,
	DT_SPEC_WDAY,
	DT_SPEC_MDAY,
	DT_SPEC_YDAY,
	DT_SPEC_CNT_WDAY,
	DT_SPEC_CNT_WEEK,
	DT_SPEC_QTR,
	DT_SPEC_WDAY_NAME,
	DT_SPEC_MON_NAME,
	DT_SPEC_QTR_NAME,
	DT_SPEC_SEC,
	DT_SPEC_MIN,
	DT_SPEC_HOUR,
	DT_SPEC_HMS,
	DT_SPEC_NSEC,
	DT_SPEC_EPOCH,
	DT_SPEC_EPOCH_NS,
	DT_SPEC_ZONE,
	DT_SPEC_AMPM,
	DT_SPEC_PERCENT,
	DT_SPEC_TAB,
	DT_SPEC_NEWLINE
} dt_spec_kind_t;

/* abbr values */
enum { DT_SPEC_ABBR_SHORT = 0, DT_SPEC_ABBR_ONE = 1, DT_SPEC_ABBR_LONG = 2 };
/* pad values */
enum { DT_SPEC_PAD_DFLT = 0, DT_SPEC_PAD_ZERO = 1, DT_SPEC_PAD_SPACE = 2, DT_SPEC_PAD_NONE = 3 };
/* wk_cnt values */
enum { DT_SPEC_WK_SUN = 0, DT_SPEC_WK_MON = 1, DT_SPEC_WK_ISO = 2, DT_SPEC_WK_JAN1 = 3 };

/* Field positions and masks (mask applies after shifting down). */
#define DT_SPEC_ORD_SHIFT	0
#define DT_SPEC_ROM_SHIFT	1
#define DT_SPEC_ISO_SHIFT	2
#define DT_SPEC_BIZEND_SHIFT	3
#define DT_SPEC_BIZDA_SHIFT	4
#define DT_SPEC_ABBR_SHIFT	5
#define DT_SPEC_PAD_SHIFT	7
#define DT_SPEC_H12_SHIFT	9
#define DT_SPEC_CAP_SHIFT	10
#define DT_SPEC_WKCNT_SHIFT	11
#define DT_SPEC_KIND_SHIFT	16

#define DT_SPEC_FIELD(s, shift, mask)	(((unsigned)(s) >> (shift)) & (mask))
#define DT_SPEC_WITH(s, shift, mask, v) \
	((dt_spec_t)(((s) & ~((dt_spec_t)(mask) << (shift))) | \
		     (((dt_spec_t)(v) & (mask)) << (shift))))

/* Field getters and setters (a setter returns S with one field replaced,
 * masked to its width).  Example: dt_spec_kind(dt_spec_set_kind(0,
 * DT_SPEC_MON)) == DT_SPEC_MON. */
static inline unsigned dt_spec_ord(dt_spec_t s) { return DT_SPEC_FIELD(s, DT_SPEC_ORD_SHIFT, 1U); }
static inline unsigned dt_spec_rom(dt_spec_t s) { return DT_SPEC_FIELD(s, DT_SPEC_ROM_SHIFT, 1U); }
static inline unsigned dt_spec_iso_year(dt_spec_t s) { return DT_SPEC_FIELD(s, DT_SPEC_ISO_SHIFT, 1U); }
static inline unsigned dt_spec_bizda_end(dt_spec_t s) { return DT_SPEC_FIELD(s, DT_SPEC_BIZEND_SHIFT, 1U); }
static inline unsigned dt_spec_bizda(dt_spec_t s) { return DT_SPEC_FIELD(s, DT_SPEC_BIZDA_SHIFT, 1U); }
static inline unsigned dt_spec_abbr(dt_spec_t s) { return DT_SPEC_FIELD(s, DT_SPEC_ABBR_SHIFT, 3U); }
static inline unsigned dt_spec_pad(dt_spec_t s) { return DT_SPEC_FIELD(s, DT_SPEC_PAD_SHIFT, 3U); }
static inline unsigned dt_spec_h12(dt_spec_t s) { return DT_SPEC_FIELD(s, DT_SPEC_H12_SHIFT, 1U); }
static inline unsigned dt_spec_cap(dt_spec_t s) { return DT_SPEC_FIELD(s, DT_SPEC_CAP_SHIFT, 1U); }
static inline unsigned dt_spec_wk_cnt(dt_spec_t s) { return DT_SPEC_FIELD(s, DT_SPEC_WKCNT_SHIFT, 3U); }
static inline unsigned dt_spec_kind(dt_spec_t s) { return DT_SPEC_FIELD(s, DT_SPEC_KIND_SHIFT, 0xffU); }

static inline dt_spec_t dt_spec_set_ord(dt_spec_t s, unsigned v) { return DT_SPEC_WITH(s, DT_SPEC_ORD_SHIFT, 1U, v); }
static inline dt_spec_t dt_spec_set_rom(dt_spec_t s, unsigned v) { return DT_SPEC_WITH(s, DT_SPEC_ROM_SHIFT, 1U, v); }
static inline dt_spec_t dt_spec_set_iso_year(dt_spec_t s, unsigned v) { return DT_SPEC_WITH(s, DT_SPEC_ISO_SHIFT, 1U, v); }
static inline dt_spec_t dt_spec_set_bizda_end(dt_spec_t s, unsigned v) { return DT_SPEC_WITH(s, DT_SPEC_BIZEND_SHIFT, 1U, v); }
static inline dt_spec_t dt_spec_set_bizda(dt_spec_t s, unsigned v) { return DT_SPEC_WITH(s, DT_SPEC_BIZDA_SHIFT, 1U, v); }
static inline dt_spec_t dt_spec_set_abbr(dt_spec_t s, unsigned v) { return DT_SPEC_WITH(s, DT_SPEC_ABBR_SHIFT, 3U, v); }
static inline dt_spec_t dt_spec_set_pad(dt_spec_t s, unsigned v) { return DT_SPEC_WITH(s, DT_SPEC_PAD_SHIFT, 3U, v); }
static inline dt_spec_t dt_spec_set_h12(dt_spec_t s, unsigned v) { return DT_SPEC_WITH(s, DT_SPEC_H12_SHIFT, 1U, v); }
static inline dt_spec_t dt_spec_set_cap(dt_spec_t s, unsigned v) { return DT_SPEC_WITH(s, DT_SPEC_CAP_SHIFT, 1U, v); }
static inline dt_spec_t dt_spec_set_wk_cnt(dt_spec_t s, unsigned v) { return DT_SPEC_WITH(s, DT_SPEC_WKCNT_SHIFT, 3U, v); }
static inline dt_spec_t dt_spec_set_kind(dt_spec_t s, unsigned v) { return DT_SPEC_WITH(s, DT_SPEC_KIND_SHIFT, 0xffU, v); }

/* Cut the next token from the NUL-terminated format at FMT.  A "%"
 * specifier (with its modifiers and suffixes) gives its kind and fields;
 * a literal character gives kind DT_SPEC_NONE, and so does "%" before an
 * unknown letter (the token is then the "%" alone).  NEXT, when non-null,
 * receives the position behind the token; it never passes the terminating
 * NUL.  Example: __tok_spec("%Y-%m", &next) has kind DT_SPEC_YEAR and
 * abbr DT_SPEC_ABBR_LONG, with next at "-%m". */
DT_EXPORT dt_spec_t __tok_spec(const char *fmt, const char **next);

DT_END_DECLS

#endif
