/*
 * Exported C entry points; the launch status passes through unchanged.
 */
#include <morvane_portal_cli.h>

#include "details/invoke.h"

extern "C" {

const char* morvane_portal_cli_get_version(void) { return "0.2.0"; }

unsigned int morvane_portal_cli_invoke(void) { return portal_cli_invoke_launcher(); }
}
