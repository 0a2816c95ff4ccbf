/* Writes the layout of the public records, one "name value" line each, as
 * the language of the file that implements it sees them. */
#ifndef QUOR_TESTS_PUBLIC_LAYOUT_H
#define QUOR_TESTS_PUBLIC_LAYOUT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

size_t quor_layout_as_c(char* out, size_t size);

#ifdef __cplusplus
}
#endif

#endif
