/* dt-io: public interface (filled in as the module is built). */
#ifndef KALVO_DT_IO_H
#define KALVO_DT_IO_H

#include "dt-export.h"

DT_BEGIN_DECLS

DT_END_DECLS

#endif
