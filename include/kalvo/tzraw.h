/* tzraw: zones read from TZif zone files.
 *
 * A zone is an opaque handle; a null zone stands for UTC. */
#ifndef KALVO_TZRAW_H
#define KALVO_TZRAW_H

#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

typedef struct zif_s *zif_t;

DT_END_DECLS

#endif
