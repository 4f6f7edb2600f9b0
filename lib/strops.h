/* strops: public interface (filled in as the module is built). */
#ifndef KALVO_STROPS_H
#define KALVO_STROPS_H

#include "dt-export.h"

DT_BEGIN_DECLS

DT_END_DECLS

#endif
