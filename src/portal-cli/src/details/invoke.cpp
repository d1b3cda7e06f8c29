/*
 * Ties the search for the launcher to its start. The search allocates the path and this code
 * releases it, whether or not the process started.
 */
#include "details/invoke.h"

#include "details/memory.h"
#include "details/system/findinstallunix.h"
#include "details/system/runprocessunix.h"

#include <morvane_link_error.h>

extern "C" {

const link_pathchar_t* const launcher_search_paths[] = {"/opt/Halvex/Morvane Launcher/Morvane Launcher", nullptr};
const link_pathchar_t* const launcher_secondary_paths[] = {"", nullptr};
const link_pathchar_t* const launcher_name = "Morvane Launcher";

namespace {
// By convention the first argument is the program's own name; the null ends the list.
const link_pathchar_t* launch_arguments[] = {"Morvane Launcher", "--open-source", nullptr};
const link_pathchar_t* launch_environment[] = {nullptr};
}  // namespace

unsigned int portal_cli_invoke_launcher(void) {
  // Only the first entry of each path list is used.
  link_pathchar_t* found = portal_cli_find_install(launcher_search_paths[0], launcher_secondary_paths[0], launcher_name);
  if (!found) return MORVANE_LINK_ERROR;
  unsigned int started = portal_cli_run_process(found, launch_arguments, launch_environment);
  link_free(found);
  return started;
}
}
