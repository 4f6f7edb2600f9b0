/* kalvo: the whole public interface of the library in one include.
 *
 * Threads: what each part allows is said at the top of its header.  In
 * short, reading, printing, arithmetic and conversions may run in any
 * number of threads at once, as long as each thread converts with a zone
 * handle of its own (zif_open, or zif_copy of a shared one); the
 * process-wide settings (the base date, the locale tables) are best set
 * before other threads start; the line reader and the standard-stream
 * guard belong to a program's one main thread. */
#ifndef KALVO_KALVO_H
#define KALVO_KALVO_H

#include <kalvo/dt-export.h>

#include <kalvo/alist.h>
#include <kalvo/date-core.h>
#include <kalvo/date-text.h>
#include <kalvo/dt-core.h>
#include <kalvo/dt-io-find.h>
#include <kalvo/dt-io-zone.h>
#include <kalvo/dt-io.h>
#include <kalvo/dt-locale.h>
#include <kalvo/dt-text.h>
#include <kalvo/dt-zone.h>
#include <kalvo/dur-text.h>
#include <kalvo/leap-seconds.h>
#include <kalvo/leaps.h>
#include <kalvo/prchunk.h>
#include <kalvo/std-streams.h>
#include <kalvo/strops.h>
#include <kalvo/time-core.h>
#include <kalvo/time-text.h>
#include <kalvo/token.h>
#include <kalvo/tzraw.h>
#include <kalvo/whenq.h>
#include <kalvo/zonedex.h>
#include <kalvo/zonedex-format.h>

#endif
