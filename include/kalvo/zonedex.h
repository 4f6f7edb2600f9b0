/* zonedex: compiled zone maps, codes assigned to zone names.
 *
 * A compiled map is read in place from a private memory image of its file,
 * laid out as zonedex-format.h describes: a header, a pool of zone names and
 * one record per code.
 *
 * Threads: an opened map is only read: zdx_find may run in any number of
 * threads at once; zdx_close only when no thread uses the map. */
#ifndef KALVO_ZONEDEX_H
#define KALVO_ZONEDEX_H

#include <stddef.h>

#include <kalvo/dt-export.h>
#include <kalvo/zonedex-format.h>

DT_BEGIN_DECLS

typedef struct zdx_s *zdx_t;

/* A walk over the records of a map; zero it before the first zdx_next. */
typedef struct {
	size_t next;		/* offset of the next record, 0 before the first */
	const char *code;	/* the record just reached */
	const char *zone;
} zdx_iter_t;

/* Opens the compiled map at PATH, or null when it cannot be opened or is
 * not a well-formed map (nothing is printed). The handle keeps the file's
 * descriptor and mapping until zdx_close. */
DT_EXPORT zdx_t zdx_open(const char *path);
/* Releases the mapping and the descriptor of Z (null: nothing). */
DT_EXPORT void zdx_close(zdx_t z);
/* The zone name that Z assigns to CODE, valid until zdx_close, or null. */
DT_EXPORT const char *zdx_find(zdx_t z, const char *code);
/* Moves IT to the next record of Z in file order: 1, or 0 after the last. */
DT_EXPORT int zdx_next(zdx_t z, zdx_iter_t *it);

DT_END_DECLS

#endif
