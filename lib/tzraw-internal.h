/* tzraw internals: the layout of an opened zone, read by the library's tests
 * (C++ only; programs use the public accessors of tzraw.h); the bundle
 * lookup of the Android builds, for the tests and the bundle's fuzz target. */
#ifndef KALVO_TZRAW_INTERNAL_H
#define KALVO_TZRAW_INTERNAL_H

#include <kalvo/tzraw.h>

#include "tzrule-internal.h"

/* Kinds of zones: read from a file, or one of the pseudo-zones. */
enum zif_kind {
	ZIF_FILE = 0,
	ZIF_UTC = 1,
	ZIF_TAI = 2,
	ZIF_GPS = 3,
};

/* A zone read from a file lives in one heap block: this header, then TRS,
 * TYOFFS and TYS.  Pseudo-zones are constants without transitions and with
 * one type of offset 0.  RULE, from the file's footer, gives the local time
 * after the last transition (at all times when there is none); MEMO keeps
 * the rule's changes of the years looked up last and belongs to the cache. */
struct zif_s {
	size_t ntr;        /* transitions kept */
	size_t nty;        /* local time types */
	uint32_t nlp;      /* leap records in the file (not read) */
	int64_t *trs;      /* NTR transition instants, ascending */
	uint8_t *tys;      /* NTR type indices, each below NTY */
	int32_t *tyoffs;   /* NTY UTC offsets in seconds */
	int32_t cz;        /* enum zif_kind */
	zrng_t cache;      /* the range of the last lookup; empty when prev > next */
	tzrule::rule rule; /* what == tzrule::no_rule without a footer rule */
	int64_t rule_from; /* the file's last transition, kept or merged: RULE
			      takes over there */
	tzrule::memo memo;
};

namespace tzraw {

/* Whether this build looks zones up in zone bundles before its directory
 * (the Android builds do). */
extern const bool reads_bundles;

/* Zone NAME of the zone bundle at PATH, read as zif_open reads the bundles
 * of an Android build: null when the bundle is missing or damaged, lacks
 * NAME, or holds no TZif data under it. */
zif_t open_bundled(const char *path, const char *name);

} // namespace tzraw

#endif
