/* dt-locale: public interface (filled in as the module is built). */
#ifndef KALVO_DT_LOCALE_H
#define KALVO_DT_LOCALE_H

#include "dt-export.h"

DT_BEGIN_DECLS

DT_END_DECLS

#endif
