#pragma once
#include "details/string_utils.h"

extern "C" {

// Returns non-zero to leave the entry `name` out of a listing.
typedef unsigned int (*link_list_filter_fp)(link_pathchar_t* name, const void* data);

// Leaves out null names and names that begin with ".".
unsigned int default_filter(link_pathchar_t* name, const void* data);

// Lists the entries of the directory `path` that `filter_op` (default_filter when null) keeps, in the
// order the directory gives them, as a new null-terminated array in `*elements`, which must be null on
// entry and stays null when nothing is kept. 1 when `path` or `elements` is null, `*elements` is not,
// the directory cannot be opened or allocation fails (the list is then null); 0 otherwise.
unsigned int link_list_directory(const link_pathchar_t* path, link_list_filter_fp filter_op, const void* data,
                                 link_pathchar_t*** elements);

// Frees every name and the array of a listing and sets `*elements` to null; accepts null.
void link_clear_directory_list(link_pathchar_t*** elements);
}
