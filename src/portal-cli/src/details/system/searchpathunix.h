#pragma once
#include "details/string_utils.h"

extern "C" {

// Searches the directories of the environment variable "PATH" (none when it is unset).
link_pathchar_t* portal_cli_search_env_path(const link_pathchar_t* program);

// Searches the colon-separated directory list `env_path` left to right and returns a new copy of the first
// hit. Empty and relative entries are skipped, so that nothing is ever picked up from the current folder.
link_pathchar_t* portal_cli_search_program(const link_pathchar_t* program, const link_pathchar_t* env_path);

// The first owner-executable regular file of `directory`, in directory order, whose name begins with the
// launcher's name; a new string, or null.
link_pathchar_t* portal_cli_search_directory(const link_pathchar_t* directory, const link_pathchar_t* program);

// 0 (keep) when `name` begins with the launcher name `program`, else 1.
unsigned int portal_cli_filter_file(link_pathchar_t* name, const void* program);
}
