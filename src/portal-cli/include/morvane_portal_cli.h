#pragma once
// Finds the desktop launcher application and starts it as a separate process.

#ifdef __cplusplus
extern "C" {
#endif

#define MORVANE_PORTAL_CLI_API __attribute__((visibility("default")))

// The library's version text, "0.2.0"; static, not to be freed.
MORVANE_PORTAL_CLI_API const char* morvane_portal_cli_get_version(void);

// 0 when a launcher was found and its process started, 1 otherwise. Does not wait for the launcher.
MORVANE_PORTAL_CLI_API unsigned int morvane_portal_cli_invoke(void);

#ifdef __cplusplus
}
#endif
