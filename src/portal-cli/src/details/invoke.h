#pragma once
#include "details/string_utils.h"

extern "C" {

// Where the launcher is installed, and what it is called and started with.
extern const link_pathchar_t* const launcher_search_paths[];
extern const link_pathchar_t* const launcher_secondary_paths[];
extern const link_pathchar_t* const launcher_name;

// Finds the launcher and starts it: 0 when its process started, 1 otherwise.
unsigned int portal_cli_invoke_launcher(void);
}
