#pragma once
#include "details/string_utils.h"

extern "C" {

// Joins the null-terminated list `parts` with "/" between them into a new string in `*result`.
// Nothing is removed or added at the ends. 1 when `parts` or `result` is null, the list is empty
// or allocation fails; 0 otherwise.
unsigned int link_path_join(const link_pathchar_t** parts, link_pathchar_t** result);
}
