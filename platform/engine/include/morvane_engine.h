/* The engine's C interface, the same for both engine libraries: libmorvane_sse2_blend.so.1 computes on
 * the CPU, libmorvane_ogl3_blend.so.1 through a headless OpenGL context (EGL). Their results agree within
 * one step of an 8-bit component and 1e-3 relative for float components; integer hashes agree exactly.
 *
 * Every function returns 0 on success and a non-zero MorvaneResult on failure, except
 * morvaneHandleGetParentContext, which returns the context or null. A null pointer, an unknown or
 * released context or handle, an out-of-range index or an unknown flag gives a non-zero result and
 * changes nothing.
 *
 * Threads: morvaneHandleStop may be called from any thread at any time. Every other call on a handle
 * is made from one thread at a time; callbacks run on the thread that called morvaneHandleStart (or the
 * call that triggered them), never on the engine's worker threads. */
#ifndef MORVANE_ENGINE_H
#define MORVANE_ENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MORVANE_ENGINE_EXPORT __attribute__((visibility("default")))

/* The API version this engine implements and requires of morvaneContextInitImpl. */
#define MORVANE_API_VERSION 0x10009u
/* The only texture platform of this engine: pixel buffers in memory (MorvaneTexture). */
#define MORVANE_PLATFORM_MEMORY 0u

typedef struct MorvaneContext_ MorvaneContext;
typedef struct MorvaneHandle_ MorvaneHandle;

enum MorvaneResult {
  MorvaneResult_Ok = 0,
  MorvaneResult_InvalidArgument = 1, /* null pointer, unknown flag or mode, wrong type */
  MorvaneResult_InvalidObject = 2,   /* unknown or released context or handle */
  MorvaneResult_OutOfRange = 3,      /* index beyond the binary's inputs or outputs */
  MorvaneResult_BadBinary = 4,       /* malformed, foreign or unsupported binary */
  MorvaneResult_OutOfMemory = 5,     /* the allocate callback returned null */
  MorvaneResult_NotReady = 6,        /* output not computed yet, or a call re-entered Start */
  MorvaneResult_Unsupported = 7,     /* API version or texture platform this engine does not offer, or
                                        (OpenGL engine) no context can be made on this machine */
  MorvaneResult_TooLarge = 8         /* the output needs more memory than the process may get */
};

/* ---- Records -------------------------------------------------------------------------------- */

/* Version record (64 bytes). */
typedef struct MorvaneVersion {
  uint32_t engineIdentifier; /* 0 */
  uint32_t reserved0[3];
  uint32_t major;            /* 16 */
  uint32_t minor;            /* 20 */
  uint32_t patch;            /* 24 */
  uint32_t reserved1[5];
  uint32_t buildHash;        /* 48 */
  uint32_t platformApiEnum;  /* 52: texture platform of this engine (0) */
  uint32_t apiVersion;       /* 56: MORVANE_API_VERSION */
  uint32_t reserved2;
} MorvaneVersion;

/* A texture held as a pixel buffer in memory (platform 0), 16 bytes. Level after level in one
 * buffer, each level tightly packed rows, level i of size max(1, width >> i) x max(1, height >> i). */
typedef struct MorvaneTexture {
  void* pixels;            /* 0: level-0 pixel data */
  uint16_t width;          /* 8 */
  uint16_t height;         /* 10 */
  uint8_t format;          /* 12: engine pixel format code */
  uint8_t channelOrder;    /* 13: 0xE4, the identity order */
  uint8_t mipCount;        /* 14: levels in the buffer */
  uint8_t padding;
} MorvaneTexture;

/* An image input as the client hands it to morvaneHandlePushSetInput: the texture record followed by
 * a pointer back to whatever owns it (read by the client's lock callbacks, never by the engine). */
typedef struct MorvaneTextureInput {
  MorvaneTexture texture;
  void* owner;
} MorvaneTextureInput;

/* A texture of any platform, 40 bytes; for platform 0 the data holds a MorvaneTexture. */
typedef struct TextureAgnostic {
  union {
    uint8_t bytes[32];
    MorvaneTexture memory;
  } data;
  uint32_t platform;
  uint32_t padding;
} TextureAgnostic;

/* Resources granted to a handle (112 bytes). */
typedef struct MorvaneResources {
  uint32_t reserved0;
  uint8_t coreDisabled[32];   /* 4..35: byte i is 0 when core i may be used; zero usable cores count as one */
  uint8_t reserved1[36];
  uint64_t memoryBudget;      /* 72: bytes for cached results and idle buffers (0: the default, 1 GiB) */
  uint64_t memoryBudgetCopy;  /* 80: written by the client, not read */
  uint64_t memoryLimit;       /* 88: working memory an output may need (0: what the process may get) */
  uint8_t reserved2[16];
} MorvaneResources;

/* Opaque client data handed to morvaneContextInitImpl (16 bytes), kept by the context. */
typedef struct MorvaneContextData {
  uint8_t bytes[16];
} MorvaneContextData;

/* morvaneHandleGetDesc. */
typedef struct MorvaneHandleDesc {
  uint32_t outputCount; /* 0 */
  uint32_t inputCount;  /* 4 */
} MorvaneHandleDesc;

/* morvaneHandleGetInputDesc. */
typedef struct MorvaneInputDesc {
  uint32_t uid;       /* 0 */
  uint32_t type;      /* 4: value type number (0-4 float/int kinds, 5 image, 6 string, 8-10 int2-int4) */
  uint32_t graphUid;  /* 8: the pushed graph the input came from */
  uint32_t reserved;
} MorvaneInputDesc;

/* morvaneHandleGetOutputDesc. width and height are what the output is computed at with the current
 * "$outputsize" value and maximum node size. format is the format produced (a block-compressed request
 * is produced as its nearest uncompressed format). flags: MORVANE_OUTPUT_TOO_LARGE when the output at
 * that size needs more working memory than the handle's limit; such an output is refused when
 * computed. */
typedef struct MorvaneOutputDesc {
  uint32_t uid;       /* 0 */
  uint32_t type;      /* 4 */
  uint32_t format;    /* 8 */
  uint32_t mipCount;  /* 12: levels produced */
  uint32_t width;     /* 16 */
  uint32_t height;    /* 20 */
  uint32_t graphUid;  /* 24 */
  uint32_t flags;     /* 28 */
} MorvaneOutputDesc;

/* morvaneEngineGetStatistics: counts since the context was created. */
typedef struct MorvaneEngineStatistics {
  uint64_t nodesComputed;  /* node results computed (not served from the cache) */
  uint64_t cacheHits;      /* node results served from the cache or from an interrupted run */
  uint64_t evictions;      /* cache entries dropped: for the budget, as a node's third-newest result, or freed */
  uint64_t bytesCached;    /* bytes held by the cache now */
  uint64_t texturesAlive;  /* textures allocated through the allocate callback and not yet freed */
  uint64_t tilesComputed;  /* row bands computed by all nodes and output encodings */
} MorvaneEngineStatistics;

/* ---- Flags, modes and state bits ----------------------------------------------------------- */

#define MORVANE_PUSH_HINT 0x800u          /* push flag: announces an input or outputs, no job, no callback */
#define MORVANE_GET_TEXTURE 0x0u          /* morvaneHandleGetOutputs: hand over an image output's texture */
#define MORVANE_GET_VALUE 0x10u           /* morvaneHandleGetOutputs: copy a value output's bytes (16) */
#define MORVANE_STOP_ASYNC 0x1u           /* morvaneHandleStop: make Start return at the next tile boundary */
#define MORVANE_SWITCH_RESOURCES 0x1u     /* morvaneHandleSwitchHard: apply a new resources record */
#define MORVANE_OUTPUT_TOO_LARGE 0x1u     /* MorvaneOutputDesc.flags: refused for its working memory */

#define MORVANE_STATE_COMPUTING 0x1u      /* Start is running */
#define MORVANE_STATE_JOBS_QUEUED 0x2u    /* jobs wait for Start */
#define MORVANE_STATE_INTERRUPTED 0x4u    /* the last Start was stopped; the next one resumes */
#define MORVANE_STATE_RERUN_NEEDED 0x8u   /* new resources invalidated computed results (never: results
                                             depend on neither cores nor memory) */

/* Cache-evict callback flags. */
#define MORVANE_EVICT_DROPPED 0x4u        /* the entry is gone; buffer is null, size the bytes freed */

/* Callback types for morvaneContextSetCallback. */
enum MorvaneCallbackType {
  MorvaneCallback_OutputCompleted = 2,
  MorvaneCallback_JobCompleted = 4,
  MorvaneCallback_Allocate = 5,
  MorvaneCallback_Free = 6,
  MorvaneCallback_InputImageLock = 9,
  MorvaneCallback_InputImageUnlock = 10,
  MorvaneCallback_CacheEvict = 11
};

/* ---- Callback signatures ------------------------------------------------------------------- */

/* 2: an output of an output job is computed; fetch it with morvaneHandleGetOutputs inside the call. */
typedef void (*MorvaneOutputCompletedCallback)(MorvaneHandle* handle, uint32_t outputIndex, void* userData);
/* 4: a job (input or output) is done. */
typedef void (*MorvaneJobCompletedCallback)(MorvaneHandle* handle, void* userData);
/* 5: allocate texture pixels; 6: free them. */
typedef void* (*MorvaneAllocateCallback)(size_t size, size_t alignment);
typedef void (*MorvaneFreeCallback)(void* pointer);
/* 9: the engine is about to read the pixels of image input inputIndex; *textureInput is the record
 * pushed for it. The client may lock what owns it (and may replace the pointer with another record).
 * 10: the engine is done reading; textureInput is the record it read. */
typedef void (*MorvaneInputImageLockCallback)(MorvaneHandle* handle, uint32_t inputIndex,
                                              MorvaneTextureInput** textureInput);
typedef void (*MorvaneInputImageUnlockCallback)(MorvaneHandle* handle, uint32_t inputIndex,
                                                MorvaneTextureInput* textureInput);
/* 11: a cache entry was dropped. uid identifies the entry (low 32 bits of its content key); flags
 * MORVANE_EVICT_DROPPED; buffer null; size the bytes released. handle is the handle whose computation
 * created the entry (only reported while that handle is alive). */
typedef void (*MorvaneCacheEvictCallback)(MorvaneHandle* handle, uint32_t flags, uint32_t uid, void* buffer,
                                          size_t size);

/* ---- Function types (bound by name, in this slot order) ------------------------------------ */

typedef int (*PFN_morvaneGetCurrentVersionImpl)(MorvaneVersion* version, uint32_t requestedApiVersion);
/* Fails with MorvaneResult_Unsupported, after a line on standard error that says why, when the engine cannot
 * run here (the OpenGL engine without libEGL, a driver or a headless display). */
typedef int (*PFN_morvaneContextInitImpl)(MorvaneContext** context, const MorvaneContextData* data,
                                          uint32_t apiVersion, uint32_t platformApiEnum);
typedef int (*PFN_morvaneContextRelease)(MorvaneContext* context);
/* fn is one of the callback types above matching `type`; null unregisters. */
typedef int (*PFN_morvaneContextSetCallback)(MorvaneContext* context, uint32_t type, void (*fn)(void));
/* Drops every cached node result of the context. */
typedef int (*PFN_morvaneContextMemoryFree)(MorvaneContext* context);
/* Frees a texture handed over by morvaneHandleGetOutputs through the free callback. */
typedef int (*PFN_morvaneContextTextureRelease)(MorvaneContext* context, const TextureAgnostic* texture);
/* Nothing to restore: the OpenGL engine's context is its own and left current nowhere between calls. */
typedef int (*PFN_morvaneContextRestoreStates)(MorvaneContext* context);
/* Decodes and validates the binary (copied); resources may be null (all cores, default budget). */
typedef int (*PFN_morvaneHandleInit)(MorvaneHandle** handle, MorvaneContext* context, const void* binary,
                                     size_t size, const MorvaneResources* resources);
typedef int (*PFN_morvaneHandleRelease)(MorvaneHandle* handle);
/* flags 0: one output job for `count` output indices; MORVANE_PUSH_HINT: no job. */
typedef int (*PFN_morvaneHandlePushOutputs)(MorvaneHandle* handle, uint32_t flags, const uint32_t* indices,
                                            uint32_t count, void* userData);
/* Drops every queued job (and what an interrupted job had delivered). */
typedef int (*PFN_morvaneHandleFlush)(MorvaneHandle* handle);
/* Runs the queued jobs in order; returns early (0) after morvaneHandleStop. flags must be 0. Memory
 * never fails a Start: an image output that would need more working memory than the limit is refused
 * before anything is allocated, and one whose allocation fails anyway fails alone. Both are still
 * reported through output-completed; fetching them gives MorvaneResult_TooLarge or
 * MorvaneResult_OutOfMemory. */
typedef int (*PFN_morvaneHandleStart)(MorvaneHandle* handle, uint32_t flags);
/* query must be 0; *state receives MORVANE_STATE_* bits. */
typedef int (*PFN_morvaneHandleGetState)(MorvaneHandle* handle, uint32_t query, uint32_t* state);
/* mode MORVANE_SWITCH_RESOURCES with a resources record; reserved and reservedSize must be 0. Takes
 * effect at the next Start when a computation is running. */
typedef int (*PFN_morvaneHandleSwitchHard)(MorvaneHandle* handle, uint32_t mode, const MorvaneResources* resources,
                                           const void* reserved, uint32_t reservedSize);
/* flags MORVANE_STOP_ASYNC; any thread. A stop applies to the computation it was meant for: the Start
 * running when it arrives; when none runs, the next Start, but only if jobs were pushed since the last
 * Start began (the computation being set up). A stop that finds only the jobs an earlier stopped Start
 * left behind, or no jobs, does nothing; Flush drops a pending stop. */
typedef int (*PFN_morvaneHandleStop)(MorvaneHandle* handle, uint32_t flags);
/* flags MORVANE_GET_TEXTURE: buffer is `count` TextureAgnostic records (ownership of the pixels passes to
 * the caller); MORVANE_GET_VALUE: buffer is `count` blocks of 16 bytes (floats or 32-bit ints, unused
 * components 0). Outputs index .. index+count-1, each computed by an earlier output job. */
typedef int (*PFN_morvaneHandleGetOutputs)(MorvaneHandle* handle, uint32_t flags, uint32_t index, uint32_t count,
                                           void* buffer);
/* flags 0: one input job; MORVANE_PUSH_HINT: no job, value ignored. type must be the input's type.
 * value: numerical types the components (4 bytes each), copied now; strings a 0-terminated sequence of
 * 32-bit code points, copied now; images a MorvaneTextureInput*, read when the job runs (between the
 * lock and unlock callbacks). A null value resets a string to empty and unsets an image. */
typedef int (*PFN_morvaneHandlePushSetInput)(MorvaneHandle* handle, uint32_t flags, uint32_t inputIndex,
                                             uint32_t type, const void* value, void* userData);
typedef int (*PFN_morvaneHandleGetDesc)(MorvaneHandle* handle, MorvaneHandleDesc* desc);
typedef int (*PFN_morvaneHandleGetOutputDesc)(MorvaneHandle* handle, uint32_t index, MorvaneOutputDesc* desc);
typedef int (*PFN_morvaneHandleGetInputDesc)(MorvaneHandle* handle, uint32_t index, MorvaneInputDesc* desc);
typedef int (*PFN_morvaneHandleSyncSetLabel)(MorvaneHandle* handle, uint64_t label);
typedef int (*PFN_morvaneHandleSyncGetLabel)(MorvaneHandle* handle, uint64_t* label);
typedef MorvaneContext* (*PFN_morvaneHandleGetParentContext)(MorvaneHandle* handle);
/* Carries input values (by uid and type) and finished outputs (where the mapping says their node is
 * the same) from `previous` to `handle`. mapping: the linker's cache mapping, or null. */
typedef int (*PFN_morvaneHandleTransferCache)(MorvaneHandle* handle, MorvaneHandle* previous, const void* mapping);
typedef int (*PFN_morvaneHandleSetUserData)(MorvaneHandle* handle, void* userData);
typedef int (*PFN_morvaneHandleGetUserData)(MorvaneHandle* handle, void** userData);
/* log2 of the largest node width and height (clamped to 0..13). */
typedef int (*PFN_morvaneHandleSetMaxNodeSize)(MorvaneHandle* handle, uint32_t widthLog2, uint32_t heightLog2);

/* Outside the bound table: statistics of a context. */
typedef int (*PFN_morvaneEngineGetStatistics)(MorvaneContext* context, MorvaneEngineStatistics* statistics);

MORVANE_ENGINE_EXPORT int morvaneGetCurrentVersionImpl(MorvaneVersion* version, uint32_t requestedApiVersion);
MORVANE_ENGINE_EXPORT int morvaneContextInitImpl(MorvaneContext** context, const MorvaneContextData* data,
                                                 uint32_t apiVersion, uint32_t platformApiEnum);
MORVANE_ENGINE_EXPORT int morvaneContextRelease(MorvaneContext* context);
MORVANE_ENGINE_EXPORT int morvaneContextSetCallback(MorvaneContext* context, uint32_t type, void (*fn)(void));
MORVANE_ENGINE_EXPORT int morvaneContextMemoryFree(MorvaneContext* context);
MORVANE_ENGINE_EXPORT int morvaneContextTextureRelease(MorvaneContext* context, const TextureAgnostic* texture);
MORVANE_ENGINE_EXPORT int morvaneContextRestoreStates(MorvaneContext* context);
MORVANE_ENGINE_EXPORT int morvaneHandleInit(MorvaneHandle** handle, MorvaneContext* context, const void* binary,
                                            size_t size, const MorvaneResources* resources);
MORVANE_ENGINE_EXPORT int morvaneHandleRelease(MorvaneHandle* handle);
MORVANE_ENGINE_EXPORT int morvaneHandlePushOutputs(MorvaneHandle* handle, uint32_t flags, const uint32_t* indices,
                                                   uint32_t count, void* userData);
MORVANE_ENGINE_EXPORT int morvaneHandleFlush(MorvaneHandle* handle);
MORVANE_ENGINE_EXPORT int morvaneHandleStart(MorvaneHandle* handle, uint32_t flags);
MORVANE_ENGINE_EXPORT int morvaneHandleGetState(MorvaneHandle* handle, uint32_t query, uint32_t* state);
MORVANE_ENGINE_EXPORT int morvaneHandleSwitchHard(MorvaneHandle* handle, uint32_t mode,
                                                  const MorvaneResources* resources, const void* reserved,
                                                  uint32_t reservedSize);
MORVANE_ENGINE_EXPORT int morvaneHandleStop(MorvaneHandle* handle, uint32_t flags);
MORVANE_ENGINE_EXPORT int morvaneHandleGetOutputs(MorvaneHandle* handle, uint32_t flags, uint32_t index,
                                                  uint32_t count, void* buffer);
MORVANE_ENGINE_EXPORT int morvaneHandlePushSetInput(MorvaneHandle* handle, uint32_t flags, uint32_t inputIndex,
                                                    uint32_t type, const void* value, void* userData);
MORVANE_ENGINE_EXPORT int morvaneHandleGetDesc(MorvaneHandle* handle, MorvaneHandleDesc* desc);
MORVANE_ENGINE_EXPORT int morvaneHandleGetOutputDesc(MorvaneHandle* handle, uint32_t index,
                                                     MorvaneOutputDesc* desc);
MORVANE_ENGINE_EXPORT int morvaneHandleGetInputDesc(MorvaneHandle* handle, uint32_t index, MorvaneInputDesc* desc);
MORVANE_ENGINE_EXPORT int morvaneHandleSyncSetLabel(MorvaneHandle* handle, uint64_t label);
MORVANE_ENGINE_EXPORT int morvaneHandleSyncGetLabel(MorvaneHandle* handle, uint64_t* label);
MORVANE_ENGINE_EXPORT MorvaneContext* morvaneHandleGetParentContext(MorvaneHandle* handle);
MORVANE_ENGINE_EXPORT int morvaneHandleTransferCache(MorvaneHandle* handle, MorvaneHandle* previous,
                                                     const void* mapping);
MORVANE_ENGINE_EXPORT int morvaneHandleSetUserData(MorvaneHandle* handle, void* userData);
MORVANE_ENGINE_EXPORT int morvaneHandleGetUserData(MorvaneHandle* handle, void** userData);
MORVANE_ENGINE_EXPORT int morvaneHandleSetMaxNodeSize(MorvaneHandle* handle, uint32_t widthLog2,
                                                      uint32_t heightLog2);
MORVANE_ENGINE_EXPORT int morvaneEngineGetStatistics(MorvaneContext* context, MorvaneEngineStatistics* statistics);

#ifdef __cplusplus
}  /* extern "C" */

static_assert(sizeof(MorvaneVersion) == 64, "version record");
static_assert(offsetof(MorvaneVersion, major) == 16 && offsetof(MorvaneVersion, minor) == 20 &&
                  offsetof(MorvaneVersion, patch) == 24 && offsetof(MorvaneVersion, buildHash) == 48 &&
                  offsetof(MorvaneVersion, platformApiEnum) == 52 && offsetof(MorvaneVersion, apiVersion) == 56,
              "version record layout");
static_assert(sizeof(MorvaneTexture) == 16, "texture record");
static_assert(offsetof(MorvaneTexture, width) == 8 && offsetof(MorvaneTexture, height) == 10 &&
                  offsetof(MorvaneTexture, format) == 12 && offsetof(MorvaneTexture, channelOrder) == 13 &&
                  offsetof(MorvaneTexture, mipCount) == 14,
              "texture record layout");
static_assert(offsetof(MorvaneTextureInput, owner) == 16, "owner pointer follows the record");
static_assert(sizeof(TextureAgnostic) == 40 && offsetof(TextureAgnostic, platform) == 32, "agnostic texture");
static_assert(sizeof(MorvaneResources) == 112 && offsetof(MorvaneResources, coreDisabled) == 4 &&
                  offsetof(MorvaneResources, memoryBudget) == 72 && offsetof(MorvaneResources, memoryBudgetCopy) == 80 &&
                  offsetof(MorvaneResources, memoryLimit) == 88,
              "resources record");
static_assert(sizeof(MorvaneContextData) == 16, "context data");
#endif

#endif /* MORVANE_ENGINE_H */
