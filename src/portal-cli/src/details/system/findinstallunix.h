#pragma once
#include "details/string_utils.h"

extern "C" {

// A new copy of the launcher's path, or null. A file at the fixed `location` decides alone: its path when
// it is owner-executable, else null. Without one, the directories of "PATH" are searched for
// `program_name`. `secondary` is accepted and not consulted.
link_pathchar_t* portal_cli_find_install(const link_pathchar_t* location, const link_pathchar_t* secondary,
                                         const link_pathchar_t* program_name);
}
