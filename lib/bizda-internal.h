/* bizda: business-day dates, the routines the rest of the library uses
 * (internal, not installed). */
#ifndef KALVO_BIZDA_INTERNAL_H
#define KALVO_BIZDA_INTERNAL_H

#include <kalvo/date-core.h>

DT_BEGIN_DECLS

/* Day of month of a bizda date under its param; 0 when there is none. */
unsigned __bizda_get_mday(dt_bizda_t x, unsigned param);
/* Business day of the year of a bizda date under its param; 0 when there
 * is none (a reference other than ultimo). */
unsigned __bizda_get_yday(dt_bizda_t x, unsigned param);
/* X moved by N calendar days; a weekend is left for the Friday before
 * (N > 0) or the Monday after (N < 0). */
dt_bizda_t __bizda_add_d(dt_bizda_t x, int n);

DT_END_DECLS

#ifdef __cplusplus
namespace kalvo {

/* Getters of a bizda payload X under its param: weekday 1-5, weekday count
 * of the month, business day of the month counted from its start; 0 when
 * there is none.  bizda_get_bday_q counts in the frame of param Q. */
unsigned bizda_get_wday(dt_bizda_t x, unsigned param);
int bizda_get_wcnt_mon(dt_bizda_t x, unsigned param);
int bizda_get_bday(dt_bizda_t x, unsigned param);
int bizda_get_bday_q(dt_bizda_t x, unsigned param, unsigned q);

/* The payload of bizda date D counted from the month's start; 0 when it
 * denotes no business day. */
uint32_t bizda_from_start(dt_date_t d);

/* The bizda payload (counted from the start) of day count DN: the business
 * days of its month up to and including it; 0 outside the years 1-4095. */
dt_bizda_t bizda_of_dn(int64_t dn);

/* Bizda date D moved by N calendar days (BDAYS false) or business days,
 * keeping its param. */
dt_date_t bizda_add(dt_date_t d, int64_t n, bool bdays);

}  // namespace kalvo
#endif

#endif
