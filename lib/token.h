/* token: public interface (filled in as the module is built). */
#ifndef KALVO_TOKEN_H
#define KALVO_TOKEN_H

#include "dt-export.h"

DT_BEGIN_DECLS

DT_END_DECLS

#endif
