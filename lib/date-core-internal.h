/* date-core: routines shared inside the library (not installed). */
#ifndef KALVO_DATE_CORE_INTERNAL_H
#define KALVO_DATE_CORE_INTERNAL_H

#include <kalvo/date-core.h>

DT_BEGIN_DECLS

/* Weekday (1 Monday .. 7 Sunday) of 1 January of year y. */
dt_dow_t __get_jan01_wday(unsigned year);

/* Day of month of the c-th w of a ymcw date (a missing fifth gives the
 * fourth); 0 when the value denotes no day. */
unsigned __ymcw_get_mday(dt_ymcw_t x);

/* Conversions to bare payloads; 0 when the source does not convert. */
dt_ymd_t dt_conv_to_ymd(dt_date_t d);
dt_ymcw_t dt_conv_to_ymcw(dt_date_t d);
dt_ywd_t dt_conv_to_ywd(dt_date_t d);
dt_yd_t dt_conv_to_yd(dt_date_t d);

/* Payload-level steps. */
dt_ymd_t __ymd_add_d(dt_ymd_t x, int n);
dt_ymcw_t __ymcw_add_w(dt_ymcw_t x, int n);

DT_END_DECLS

#endif
