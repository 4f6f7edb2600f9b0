// dt-core: datetimes, the base date and epoch seconds.
#include "dt-core.h"
