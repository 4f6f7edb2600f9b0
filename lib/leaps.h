/* leaps: public interface (filled in as the module is built). */
#ifndef KALVO_LEAPS_H
#define KALVO_LEAPS_H

#include "dt-export.h"

DT_BEGIN_DECLS

DT_END_DECLS

#endif
