/*
 * Holds the current hooks in two global pointers. Each setter changes one, so installing a
 * matching pair takes two calls, and a block must be freed under the pair that allocated it.
 */
#include "details/memory.h"

#include <morvane_link_error.h>

#include <stdlib.h>

extern "C" {

morvane_link_memory_allocate_fp link_memory_allocate = malloc;
morvane_link_memory_free_fp link_memory_free = free;

void* link_allocate(size_t size) { return link_memory_allocate(size); }

void link_free(void* pointer) { link_memory_free(pointer); }

void link_set_allocator(morvane_link_memory_allocate_fp allocate) { link_memory_allocate = allocate; }

void link_set_deallocator(morvane_link_memory_free_fp release) { link_memory_free = release; }

unsigned int link_clear_allocators(void) {
  link_memory_allocate = malloc;
  link_memory_free = free;
  return MORVANE_LINK_SUCCESS;
}
}
