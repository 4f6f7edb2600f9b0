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
/* Day count of the day d denotes on the daisy scale (1 is 1601-01-01),
 * for every day of the years the encodings hold, also outside the range
 * of the day-count encodings; 0 when d denotes no day. */
int __date_daycount(dt_date_t d, int64_t *n);
/* Day count N (as __date_daycount gives it) as a date of encoding TYP:
 * ymd, ymcw, ywd, yd and the day numbers; payload 0 when TYP does not
 * hold that day (and always for bizda and bizsi). */
dt_date_t __date_of_daycount(dt_dtyp_t typ, int64_t n);

/* Payload-level steps. */
dt_ymd_t __ymd_add_d(dt_ymd_t x, int n);
dt_ymcw_t __ymcw_add_w(dt_ymcw_t x, int n);

DT_END_DECLS

#endif
