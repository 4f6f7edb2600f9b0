// zonedex: the handle of an opened map (internal).
#ifndef KALVO_ZONEDEX_INTERNAL_H
#define KALVO_ZONEDEX_INTERNAL_H

#include <cstdint>

#include <kalvo/zonedex.h>

// The map's header as rewritten in the private image; the pool and the
// records follow it in place.
struct zdx_s {
	char magic[ZDX_MAGIC_SIZE];	// ZDX_MAGIC
	uint32_t pool;	// pool size, host order
	int32_t fd;	// descriptor backing the mapping
	uint32_t size;	// file size, for unmapping
};
static_assert(sizeof(zdx_s) == ZDX_HEADER_SIZE);

#endif
