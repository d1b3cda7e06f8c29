#include "details/system/runprocessunix.h"

#include <morvane_link_error.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace {
// The child starts with every signal unblocked and at its default action, whatever the host set up.
bool prepareAttributes(posix_spawnattr_t& attributes) {
  if (posix_spawnattr_init(&attributes) != 0) return false;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if (posix_spawnattr_setsigmask(&attributes, &none) == 0 && posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0)
    return true;
  posix_spawnattr_destroy(&attributes);
  return false;
}

void reap(pid_t child) {
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}
}  // namespace

extern "C" {

unsigned int portal_cli_run_process(const link_pathchar_t* path, const link_pathchar_t** argv,
                                    const link_pathchar_t** env) {
  if (!path || !argv || !env) return MORVANE_LINK_ERROR;
  posix_spawnattr_t attributes;
  if (!prepareAttributes(attributes)) return MORVANE_LINK_ERROR;
  pid_t child = 0;
  int failed = posix_spawn(&child, path, nullptr, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed) return MORVANE_LINK_ERROR;
  try {
    std::thread(reap, child).detach();
  } catch (const std::system_error&) {
    // No thread to wait with: the launcher still runs; its exit status stays unclaimed until we end.
  }
  return MORVANE_LINK_SUCCESS;
}
}
