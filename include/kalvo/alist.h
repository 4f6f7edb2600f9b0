/* alist: a small string-keyed map in one flat buffer.
 *
 * Entries sit back to back, each at a multiple of 8 bytes: the key, NUL
 * bytes up to the next multiple of 8 (at least one), then the value as one
 * 64-bit word. Lookups scan linearly; there is no removal. An all-zero
 * alist_t is the empty list. Values are pointers the list does not own.
 *
 * Threads: a list is the caller's; calls on distinct lists may run at
 * once, calls on one list must not (alist_next moves the list's cursor). */
#ifndef KALVO_ALIST_H
#define KALVO_ALIST_H

#include <stddef.h>

#include <kalvo/dt-export.h>

DT_BEGIN_DECLS

typedef struct {
	char *data;	/* the buffer, null while empty */
	size_t allocz;	/* its size in bytes */
	size_t dend;	/* bytes in use; everything after is zero */
	char *iter;	/* iteration cursor, or null */
} alist_t;

/* One entry as returned by alist_next. */
typedef struct {
	const char *key;
	void *val;
} acons_t;

/* Appends KEY -> VALUE without looking for KEY. When the buffer cannot
 * grow, the whole list is released and the entry is not stored. */
DT_EXPORT void alist_put(alist_t *list, const char *key, void *value);
/* Replaces the value of the first entry with KEY, or appends one. */
DT_EXPORT void alist_set(alist_t *list, const char *key, void *value);
/* The value of the first entry with KEY, or null. */
DT_EXPORT void *alist_assoc(const alist_t *list, const char *key);
/* The next entry of an iteration, {null, null} after the last one; the call
 * after that starts over at the first entry. */
DT_EXPORT acons_t alist_next(alist_t *list);
/* Releases the buffer; the list is empty again. */
DT_EXPORT void free_alist(alist_t *list);

DT_END_DECLS

#endif
