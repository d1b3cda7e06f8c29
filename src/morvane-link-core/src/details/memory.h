#pragma once
// Every link-core allocation goes through two replaceable hooks, malloc and free unless replaced.
#include <stddef.h>

extern "C" {

typedef void* (*morvane_link_memory_allocate_fp)(size_t size);
typedef void (*morvane_link_memory_free_fp)(void* pointer);

extern morvane_link_memory_allocate_fp link_memory_allocate;
extern morvane_link_memory_free_fp link_memory_free;

void* link_allocate(size_t size);
void link_free(void* pointer);
void link_set_allocator(morvane_link_memory_allocate_fp allocate);
void link_set_deallocator(morvane_link_memory_free_fp release);
// Restores malloc and free; returns 0.
unsigned int link_clear_allocators(void);
}
