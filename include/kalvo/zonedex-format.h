/* zonedex-format: the layout of a compiled zone map, written by the zonedex
 * program and read by zdx_open.  Constants only (no functions), so that the
 * writer and the reader share one description of the bytes.
 *
 * A map is a header, a pool of zone names and the records:
 *
 *   header   ZDX_HEADER_SIZE bytes: the ZDX_MAGIC_SIZE bytes of ZDX_MAGIC,
 *            at ZDX_POOL_SIZE_AT the big-endian size P of the pool, then
 *            reserved bytes (zero);
 *   pool     P bytes of NUL-terminated zone names, zero bytes up to a
 *            multiple of ZDX_ALIGN;
 *   records  to the end of the file, one per code: the code (1 to
 *            ZDX_MAX_CODE bytes), zero bytes up to the next multiple of
 *            ZDX_ALIGN (none when the code's length is one already), then a
 *            ZDX_WORD_SIZE-byte big-endian word holding the pool offset of
 *            the code's zone name shifted left by ZDX_OFFSET_SHIFT.
 *
 * A code whose length is a multiple of ZDX_ALIGN is ended by the word's
 * first byte, so the writer keeps pool offsets at or below
 * ZDX_MAX_POOL_OFFSET, where that byte is zero.
 * Example: the map of code "DE" to "Europe/Berlin" is "ZDx1", 00 00 00 10,
 * 8 zero bytes, "Europe/Berlin\0\0\0", "DE\0\0", 00 00 00 00.
 *
 * Threads: constants only. */
#ifndef KALVO_ZONEDEX_FORMAT_H
#define KALVO_ZONEDEX_FORMAT_H

#define ZDX_MAGIC "ZDx1"
#define ZDX_MAGIC_SIZE 4U
#define ZDX_POOL_SIZE_AT 4U
#define ZDX_HEADER_SIZE 16U
#define ZDX_ALIGN 4U
#define ZDX_MAX_CODE 255U
#define ZDX_WORD_SIZE 4U
#define ZDX_OFFSET_SHIFT 8U
#define ZDX_MAX_POOL_OFFSET 0xFFFFU

#endif
