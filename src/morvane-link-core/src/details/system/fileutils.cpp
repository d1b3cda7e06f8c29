#include "details/system/fileutils.h"

#include "details/memory.h"

#include <morvane_link_error.h>

#include <dirent.h>
#include <string.h>

namespace {
constexpr size_t kInitialCapacity = 16;

// A new array of `capacity` null slots.
link_pathchar_t** allocateSlots(size_t capacity) {
  auto slots = static_cast<link_pathchar_t**>(link_allocate(capacity * sizeof(link_pathchar_t*)));
  if (slots) memset(slots, 0, capacity * sizeof(link_pathchar_t*));
  return slots;
}

// Appends a copy of `name`, growing the array to twice its capacity when the count reaches the capacity
// minus two, so that it always ends with a null slot. False when allocation fails.
bool appendName(link_pathchar_t*** elements, size_t& count, size_t& capacity, const char* name) {
  if (!*elements) {
    *elements = allocateSlots(kInitialCapacity);
    if (!*elements) return false;
    capacity = kInitialCapacity;
  }
  link_pathchar_t* copy = link_path_strdup(name);
  if (!copy) return false;
  (*elements)[count++] = copy;
  if (count == capacity - 2) {
    link_pathchar_t** grown = allocateSlots(capacity * 2);
    if (!grown) return false;
    memcpy(grown, *elements, count * sizeof(link_pathchar_t*));
    link_free(*elements);
    *elements = grown;
    capacity *= 2;
  }
  return true;
}
}  // namespace

extern "C" {

unsigned int default_filter(link_pathchar_t* name, const void*) { return !name || name[0] == '.'; }

unsigned int link_list_directory(const link_pathchar_t* path, link_list_filter_fp filter_op, const void* data,
                                 link_pathchar_t*** elements) {
  // A list still held in `*elements` is never overwritten (nor appended to).
  if (!path || !elements || *elements) return MORVANE_LINK_ERROR;
  DIR* directory = opendir(path);
  if (!directory) return MORVANE_LINK_ERROR;
  link_list_filter_fp filter = filter_op ? filter_op : default_filter;
  size_t count = 0, capacity = 0;
  bool complete = true;
  while (struct dirent* entry = readdir(directory)) {
    if (filter(entry->d_name, data)) continue;
    if (!appendName(elements, count, capacity, entry->d_name)) {
      complete = false;
      break;
    }
  }
  closedir(directory);
  if (complete) return MORVANE_LINK_SUCCESS;
  link_clear_directory_list(elements);
  return MORVANE_LINK_ERROR;
}

void link_clear_directory_list(link_pathchar_t*** elements) {
  if (!elements || !*elements) return;
  for (link_pathchar_t** name = *elements; *name; ++name) link_free(*name);
  link_free(*elements);
  *elements = nullptr;
}
}
