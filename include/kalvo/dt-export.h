/* Linkage and visibility of the library's public functions.
 * Public headers wrap their declarations in DT_BEGIN_DECLS / DT_END_DECLS so
 * they compile as C and C++ with C linkage, and mark every exported function
 * DT_EXPORT. Everything else stays hidden in the shared library.
 *
 * Threads: nothing here runs. */
#ifndef KALVO_DT_EXPORT_H
#define KALVO_DT_EXPORT_H

#if defined __cplusplus
# define DT_BEGIN_DECLS extern "C" {
# define DT_END_DECLS }
#else
# define DT_BEGIN_DECLS
# define DT_END_DECLS
#endif

#define DT_EXPORT __attribute__((visibility("default")))

#endif
