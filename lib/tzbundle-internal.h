/* tzbundle internals: the zone bundle of Android systems, one file (named
 * tzdata) that holds the TZif data of every zone behind an index.  Read by
 * the zone reader, its tests and the bundle's fuzz target.
 *
 * Layout, integers big-endian: a 12-byte version ("tzdata2025b" and a NUL),
 * then three 32-bit offsets from the file's start: of the index, of the
 * zones' data and of the final part.  The index, from its offset to the
 * data offset, is a run of 52-byte entries: the zone name NUL-padded to 40
 * bytes, then the offset (from the data offset) and the length of the
 * zone's TZif data, and a word that is not used. */
#ifndef KALVO_TZBUNDLE_INTERNAL_H
#define KALVO_TZBUNDLE_INTERNAL_H

#include <cstddef>
#include <cstdint>

namespace tzbundle {

constexpr size_t header_size = 24;
constexpr size_t entry_size = 52;
constexpr size_t name_size = 40;

enum class status {
	damaged, /* not a bundle, or one that contradicts itself */
	absent,  /* a sound bundle without the zone */
	found,
};

/* A file mapped read-only, whole. */
struct mapping {
	const unsigned char *data = nullptr;
	size_t size = 0;
};

/* Checks the whole bundle of SIZE bytes at DATA and looks NAME up in it.
 * The bundle is damaged unless it starts with "tzdata" and a version ended
 * by a NUL, its offsets ascend (index, data, final part) within the file,
 * the index is whole entries, every name is non-empty and NUL-terminated
 * within its 40 bytes, and the zones' data lie within the data part without
 * overlapping.  On found, *ZONE and *ZONE_SIZE give the zone's bytes (which
 * may still not be TZif).  Example: for a bundle holding Europe/Berlin,
 * find(..., "Europe/Berlin", ...) is found, "Mars/Olympus" absent. */
status find(const unsigned char *data, size_t size, const char *name, const unsigned char **zone,
	    size_t *zone_size);

/* Maps the regular file at PATH into *MAP; false when it cannot be opened,
 * is not a regular file, is empty or cannot be mapped (nothing stays open
 * then).  Opening does not wait for the writer of a FIFO. */
bool map_file(const char *path, mapping *map);

/* Unmaps a mapping from map_file and empties it. */
void unmap(mapping *map);

} // namespace tzbundle

#endif
