#pragma once
#include "details/string_utils.h"

extern "C" {

// Starts the executable at `path` directly (no command shell) with the arguments `argv` and the caller's
// environment; `env` must be present and adds nothing. 0 when the process started, 1 otherwise. Does not
// wait: a detached thread reaps the child when it ends, so no zombie stays behind.
unsigned int portal_cli_run_process(const link_pathchar_t* path, const link_pathchar_t** argv,
                                    const link_pathchar_t** env);
}
