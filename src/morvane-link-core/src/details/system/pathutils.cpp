/*
 * Joins in two passes over the list: the first measures, the second copies into a single block
 * that the caller releases with link_free.
 */
#include "details/system/pathutils.h"

#include "details/memory.h"

#include <morvane_link_error.h>

#include <string.h>

extern "C" {

unsigned int link_path_join(const link_pathchar_t** parts, link_pathchar_t** result) {
  if (!parts || !result || !parts[0]) return MORVANE_LINK_ERROR;
  // Each part brings one more character: a separator, or the terminator after the last.
  size_t size = 0;
  // For "/usr/bin" and "tool" this gives 9 + 5 = 14: thirteen characters with the separator, plus
  // the terminator.
  for (const link_pathchar_t** part = parts; *part; ++part) size += strlen(*part) + 1;
  link_pathchar_t* joined = static_cast<link_pathchar_t*>(link_allocate(size));
  if (!joined) return MORVANE_LINK_ERROR;
  link_pathchar_t* end = joined;
  for (const link_pathchar_t** part = parts; *part; ++part) {
    if (part != parts) *end++ = '/';
    size_t length = strlen(*part);
    memcpy(end, *part, length);
    end += length;
  }
  *end = '\0';
  *result = joined;
  return MORVANE_LINK_SUCCESS;
}
}
