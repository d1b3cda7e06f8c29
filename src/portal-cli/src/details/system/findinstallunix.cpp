/*
 * Decides between the fixed location and the PATH search with one stat call; either way the caller
 * releases the result with link_free.
 */
#include "details/system/findinstallunix.h"

#include "details/system/searchpathunix.h"

#include <sys/stat.h>

extern "C" {

link_pathchar_t* portal_cli_find_install(const link_pathchar_t* location, const link_pathchar_t*,
                                         const link_pathchar_t* program_name) {
  struct stat info;
  if (location && stat(location, &info) == 0) return (info.st_mode & S_IXUSR) ? link_path_strdup(location) : nullptr;
  return portal_cli_search_env_path(program_name);
}
}
