#pragma once
// String copies through the link-core allocation hooks. Paths are narrow text as the system gives them.

extern "C" {

typedef char link_pathchar_t;

// A new copy of `s` with its terminator; null for a null argument or when allocation fails.
char* link_strdup(const char* s);
link_pathchar_t* link_path_strdup(const link_pathchar_t* s);
}
