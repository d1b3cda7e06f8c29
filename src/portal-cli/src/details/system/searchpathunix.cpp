/*
 * Searches in three nested steps: the PATH value is split into directories, each directory is
 * listed through a name filter, and each kept name is joined to its directory and tested with
 * stat. The first candidate that passes is handed back up unchanged, and the caller releases it
 * with link_free.
 */
#include "details/system/searchpathunix.h"

#include "details/memory.h"
#include "details/system/fileutils.h"
#include "details/system/pathutils.h"

#include <sys/stat.h>

#include <stdlib.h>
#include <string.h>

extern "C" {

link_pathchar_t* portal_cli_search_env_path(const link_pathchar_t* program) {
  const char* path = getenv("PATH");
  return path ? portal_cli_search_program(program, path) : nullptr;
}

link_pathchar_t* portal_cli_search_program(const link_pathchar_t* program, const link_pathchar_t* env_path) {
  if (!program || !env_path) return nullptr;
  for (const link_pathchar_t* entry = env_path;;) {
    const link_pathchar_t* end = strchr(entry, ':');
    size_t length = end ? static_cast<size_t>(end - entry) : strlen(entry);
    // From "/usr/bin::bin:/opt" only "/usr/bin" and "/opt" get through.
    if (length > 0 && entry[0] == '/') {
      // An entry ends at a colon, not a terminator, so the directory calls need a copy.
      link_pathchar_t* directory = static_cast<link_pathchar_t*>(link_allocate(length + 1));
      if (directory) {
        memcpy(directory, entry, length);
        directory[length] = '\0';
        link_pathchar_t* found = portal_cli_search_directory(directory, program);
        link_free(directory);
        if (found) return found;
      }
    }
    if (!end) return nullptr;
    entry = end + 1;
  }
}

link_pathchar_t* portal_cli_search_directory(const link_pathchar_t* directory, const link_pathchar_t* program) {
  link_pathchar_t** names = nullptr;
  // When no name is kept the listing succeeds with `names` still null, which also means no hit.
  if (link_list_directory(directory, portal_cli_filter_file, program, &names) != 0 || !names) return nullptr;
  link_pathchar_t* found = nullptr;
  for (link_pathchar_t** name = names; *name && !found; ++name) {
    const link_pathchar_t* parts[] = {directory, *name, nullptr};
    link_pathchar_t* candidate = nullptr;
    if (link_path_join(parts, &candidate) != 0) continue;
    struct stat info;
    // A directory of that name is no program, whatever its permission bits.
    if (stat(candidate, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR))
      found = candidate;
    else
      link_free(candidate);
  }
  link_clear_directory_list(&names);
  return found;
}

// Only the beginning counts: "Morvane Launcher-2" is kept for "Morvane Launcher".
unsigned int portal_cli_filter_file(link_pathchar_t* name, const void* program) {
  const char* prefix = static_cast<const char*>(program);
  return !name || !prefix || strncmp(name, prefix, strlen(prefix)) != 0;
}
}
