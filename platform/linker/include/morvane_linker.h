/* The archive linker: reads ".mvnar" archives and links graph assemblies into one engine binary.
 * Every call returns 0 on success and non-zero on any misuse or bad input; handles are opaque;
 * callbacks run inside the call that triggers them, on the caller's thread. */
#ifndef MORVANE_LINKER_H
#define MORVANE_LINKER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MORVANE_LINKER_API __attribute__((visibility("default")))

typedef struct MorvaneLinkerContext MorvaneLinkerContext;
typedef struct MorvaneLinkerHandle MorvaneLinkerHandle;

/* Callback types for morvaneLinkerContextSetCallback. */
enum MorvaneLinkerCallbackType {
  MorvaneLinkerCallback_ArchiveXml = 2,    /* MorvaneLinkerArchiveXmlCallback */
  MorvaneLinkerCallback_ArchiveAsm = 3,    /* MorvaneLinkerArchiveAsmCallback */
  MorvaneLinkerCallback_UIDCollision = 4,  /* MorvaneLinkerUIDCollisionCallback */
  MorvaneLinkerCallback_ArchiveExtra = 5   /* MorvaneLinkerArchiveExtraCallback */
};

/* A uid that collided with an earlier push and was renamed: 0 an output, 1 an input. */
typedef enum MorvaneLinkerUIDCollisionType {
  MorvaneLinkerUIDCollision_Output = 0,
  MorvaneLinkerUIDCollision_Input = 1
} MorvaneLinkerUIDCollisionType;

/* Archive entry names are NUL-terminated UTF-16. */
typedef void (*MorvaneLinkerArchiveXmlCallback)(MorvaneLinkerHandle* handle, const unsigned short* path,
                                                const char* xml);
typedef void (*MorvaneLinkerArchiveAsmCallback)(MorvaneLinkerHandle* handle, const unsigned short* path,
                                                const char* data, size_t size);
typedef void (*MorvaneLinkerArchiveExtraCallback)(MorvaneLinkerHandle* handle, const unsigned short* path,
                                                  const void* data, size_t size);
typedef void (*MorvaneLinkerUIDCollisionCallback)(MorvaneLinkerHandle* handle,
                                                  MorvaneLinkerUIDCollisionType type, unsigned int previousUid,
                                                  unsigned int newUid);
typedef void (*MorvaneLinkerCallback)(void);

/* Record of morvaneLinkerHandlePushAssemblyEx, 32 bytes. */
typedef struct MorvaneLinkerAssemblyRecord {
  uint32_t kind;          /* 0: an assembly */
  uint32_t reserved0;
  const void* data;       /* assembly bytes, read during the call only */
  uint64_t size;
  uint32_t graphUid;      /* tag of the graph state the push belongs to */
  uint32_t reserved1;
} MorvaneLinkerAssemblyRecord;

/* One channel of a created output: taken from another output's channel, its [0,1] range mapped onto
 * [rangeLow, rangeHigh]. */
typedef struct MorvaneLinkerChannelSource {
  uint32_t outputUid;     /* 0: no source (the channel is 0) */
  uint32_t sourceChannel; /* 0-3 */
  float rangeLow;
  float rangeHigh;
} MorvaneLinkerChannelSource;

/* Record of morvaneLinkerHandleCreateOutputEx, 96 bytes. */
typedef struct MorvaneLinkerOutputCreateRecord {
  uint32_t pixelFormat;
  uint32_t mipmapCount;
  uint32_t flipMode;          /* 0 none, 1 horizontal, 2 vertical, 3 both */
  uint32_t width;             /* 0xFFFFFFFF keeps the source output's width */
  uint32_t height;            /* likewise */
  uint32_t channelsRemapped;  /* 0 or 1 */
  uint32_t outputUid;         /* the output the new one derives from */
  MorvaneLinkerChannelSource channels[4];
  uint32_t levelsChanged;     /* 0 or 1 */
} MorvaneLinkerOutputCreateRecord;

/* Version record, 64 bytes: major, minor, patch at bytes 0, 4, 8; build hash at byte 32. */
typedef struct MorvaneLinkerVersion {
  uint32_t major, minor, patch;
  uint32_t reserved[5];
  uint32_t buildHash;
  uint32_t reserved2[7];
} MorvaneLinkerVersion;

#define MORVANE_LINKER_API_VERSION 0x10002u

MORVANE_LINKER_API int morvaneLinkerGetCurrentVersion(MorvaneLinkerVersion* version);

MORVANE_LINKER_API int morvaneLinkerContextInit(MorvaneLinkerContext** context, unsigned int apiVersion,
                                                unsigned int engineId);
MORVANE_LINKER_API int morvaneLinkerContextSetCallback(MorvaneLinkerContext* context, int type,
                                                       MorvaneLinkerCallback callback);
MORVANE_LINKER_API int morvaneLinkerContextSetOption(MorvaneLinkerContext* context, int option, int value);
MORVANE_LINKER_API int morvaneLinkerContextRelease(MorvaneLinkerContext* context);

MORVANE_LINKER_API int morvaneLinkerHandleInit(MorvaneLinkerHandle** handle, MorvaneLinkerContext* context);
MORVANE_LINKER_API int morvaneLinkerHandleRelease(MorvaneLinkerHandle* handle);
MORVANE_LINKER_API int morvaneLinkerHandleSetUserData(MorvaneLinkerHandle* handle, void* userData);
MORVANE_LINKER_API int morvaneLinkerHandleGetUserData(MorvaneLinkerHandle* handle, void** userData);

/* Reads a whole archive from memory and hands its description, assembly and extra files to callbacks
 * 2, 3 and 5 before returning. Non-zero (and no callback) for anything that is not a valid archive. */
MORVANE_LINKER_API int morvaneLinkerHandlePushAssemblyMemory(MorvaneLinkerHandle* handle, const void* data,
                                                             size_t size);
/* Adds one assembly to the next link, tagged with a graph uid; uids colliding with earlier pushes of
 * this link are renamed and reported through callback 4 during the call. */
MORVANE_LINKER_API int morvaneLinkerHandlePushAssemblyEx(MorvaneLinkerHandle* handle,
                                                         const MorvaneLinkerAssemblyRecord* record);
/* mode 2: clear the selection (and the pushed assemblies: a new link starts); mode 1: select one output. */
MORVANE_LINKER_API int morvaneLinkerHandleSelectOutputs(MorvaneLinkerHandle* handle, int mode, unsigned int uid);
MORVANE_LINKER_API int morvaneLinkerHandleSetOutputFormat(MorvaneLinkerHandle* handle, unsigned int uid,
                                                          unsigned int format, unsigned int mipmaps);
/* Creates an output derived from record->outputUid; writes its new uid into *uid. */
MORVANE_LINKER_API int morvaneLinkerHandleCreateOutputEx(MorvaneLinkerHandle* handle, unsigned int* uid,
                                                         const MorvaneLinkerOutputCreateRecord* record);
/* Links what was pushed and selected. The binary stays valid until the next link or the handle's release. */
MORVANE_LINKER_API int morvaneLinkerHandleLink(MorvaneLinkerHandle* handle, const void** data, size_t* size);
/* Maps the nodes of the previous link's binary to this one's (for the engine's cache transfer). The
 * mapping is owned by the handle and valid until the next call or the handle's release; `previous` is the
 * mapping that this call replaces (or null). */
MORVANE_LINKER_API int morvaneLinkerHandleGetCacheMapping(MorvaneLinkerHandle* handle, void** mapping,
                                                          int flags, void* previous);

#ifdef __cplusplus
}
#endif

#endif
