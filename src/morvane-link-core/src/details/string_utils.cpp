/*
 * The copies come from link_allocate, so the caller owns them and must release them with
 * link_free, not free.
 */
#include "details/string_utils.h"

#include "details/memory.h"

#include <string.h>

extern "C" {

char* link_strdup(const char* s) {
  if (!s) return nullptr;
  size_t size = strlen(s) + 1;
  char* copy = static_cast<char*>(link_allocate(size));
  if (copy) memcpy(copy, s, size);
  return copy;
}

link_pathchar_t* link_path_strdup(const link_pathchar_t* s) { return link_strdup(s); }
}
