/* dt-core: public interface (filled in as the module is built). */
#ifndef KALVO_DT_CORE_H
#define KALVO_DT_CORE_H

#include "dt-export.h"

DT_BEGIN_DECLS

DT_END_DECLS

#endif
