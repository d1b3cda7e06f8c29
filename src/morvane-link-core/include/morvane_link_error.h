#pragma once
// Error codes shared by the link-core utilities, the launcher library and the live-link library.
// 0 is success; every other value names a failure.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum MorvaneLinkError {
  MORVANE_LINK_SUCCESS = 0,
  MORVANE_LINK_ERROR = 1,
  MORVANE_LINK_BADALLOC = 2,
  MORVANE_LINK_NOTLOADED = 3,
  MORVANE_LINK_CONN_FAIL = 4,
  MORVANE_LINK_SEND_FAIL = 5,
  MORVANE_LINK_UNSUPPORTED = 6,
  MORVANE_LINK_INVALID = 7,
  MORVANE_LINK_READ_FAIL = 8,
  MORVANE_LINK_OPEN_FAIL = 9,
  MORVANE_LINK_ERROR_MAX = 10 /* the number of codes, not an error */
} MorvaneLinkError;

#ifdef __cplusplus
static_assert(sizeof(MorvaneLinkError) == sizeof(uint32_t), "error codes travel as 32-bit values");
#endif

#ifdef __cplusplus
}
#endif
