/* Control interface of the scriptable test engine (libmorvane_fake_engine.so), which exports the 27
 * engine functions plus these. It decodes the linked binary for its input and output tables, runs
 * queued jobs in order inside Start, and can park Start before each output job so that a test decides
 * exactly when the engine computes. One engine state per process. */
#ifndef MORVANE_FAKE_ENGINE_H
#define MORVANE_FAKE_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FakeEngineStatistics {
  uint64_t inputJobs;        /* input jobs applied (pushes with flags 0) */
  uint64_t hintInputs;       /* input hints received */
  uint64_t outputJobs;       /* output jobs completed */
  uint64_t outputsComputed;  /* outputs delivered through the output-completed callback */
  uint64_t outputsAbandoned; /* outputs of output jobs dropped by a flush before completing */
  uint64_t starts;
  uint64_t flushes;
  uint64_t stops;
  uint64_t handlesCreated;
  uint64_t handlesAlive;
  uint64_t contextsAlive;
  uint64_t cacheTransfers;
  uint64_t texturesAlive;    /* allocated through the allocate callback and not freed */
  uint64_t texturesReleased; /* morvaneContextTextureRelease calls */
} FakeEngineStatistics;

typedef int (*PFN_fakeEngineReset)(void);
typedef int (*PFN_fakeEngineGetStatistics)(FakeEngineStatistics* statistics);
/* While parking is on, Start waits before each output job until fakeEngineStep or a stop. */
typedef int (*PFN_fakeEngineSetParking)(int enabled);
/* Blocks until Start is parked (or the timeout in milliseconds passes); 1 when parked. */
typedef int (*PFN_fakeEngineWaitParked)(int timeoutMs);
/* Lets the parked Start compute its next output job. */
typedef int (*PFN_fakeEngineStep)(void);
/* The 16 value bytes of the newest handle's input with that uid; non-zero when there is none. */
typedef int (*PFN_fakeEngineGetInput)(uint32_t uid, void* value);
/* State bits morvaneHandleGetState adds to its own (MORVANE_STATE_RERUN_NEEDED to ask for a new run). */
typedef int (*PFN_fakeEngineSetStateBits)(uint32_t bits);
/* Outputs of this uid are reported computed, but fetching them fails as memory that could not be had
 * (0: none). */
typedef int (*PFN_fakeEngineSetFailingOutput)(uint32_t uid);
/* API version the next version calls report. */
typedef int (*PFN_fakeEngineSetApiVersion)(uint32_t version);

#ifdef __cplusplus
}
#endif

#endif
