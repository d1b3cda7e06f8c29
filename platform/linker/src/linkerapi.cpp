// The linker's C interface: argument checks and dispatch to the handle's session. No exception leaves
// these functions.
#include <new>

#include "archivepush.h"
#include "cachemapping.h"
#include "linkerstate.h"
#include "morvane_linker.h"
#include "mvn/asm/binary.h"

namespace {

using mvn::linker::ContextSettings;

// Status codes for the C caller. BadState means that a call came before the push or link it
// depends on, BadData that pushed bytes were refused, and Failed that an exception was caught.
constexpr int Ok = 0;
constexpr int BadArgument = 1;
constexpr int BadState = 2;
constexpr int BadData = 3;
constexpr int Failed = 4;

// The one option number that morvaneLinkerContextSetOption accepts.
constexpr int ProcessingOption = 3;

// Runs the call and turns whatever it throws, a failed allocation included, into Failed, since an
// exception must not cross into C callers. Changes made before the throw are not undone.
template <class Call>
int guarded(Call&& call) {
  try {
    return call();
  } catch (...) {
    return Failed;
  }
}

}  // namespace

extern "C" {

int morvaneLinkerGetCurrentVersion(MorvaneLinkerVersion* version) {
  if (!version) return BadArgument;
  *version = MorvaneLinkerVersion{};
  // The record was cleared just above, so a field not set here reads as zero.
  version->major = MORVANE_LINKER_VERSION_MAJOR;
  version->minor = MORVANE_LINKER_VERSION_MINOR;
  version->patch = MORVANE_LINKER_VERSION_PATCH;
  version->buildHash = MORVANE_LINKER_BUILD_HASH;
  return Ok;
}

int morvaneLinkerContextInit(MorvaneLinkerContext** context, unsigned int apiVersion, unsigned int engineId) {
  if (!context) return BadArgument;
  *context = nullptr;
  // The caller's pointer is already null at this point, so a version mismatch leaves no stale
  // context behind.
  if (apiVersion != MORVANE_LINKER_API_VERSION) return BadArgument;
  return guarded([&] {
    auto* created = new MorvaneLinkerContext;
    created->settings->engineId = engineId;
    *context = created;
    return Ok;
  });
}

int morvaneLinkerContextSetCallback(MorvaneLinkerContext* context, int type, MorvaneLinkerCallback callback) {
  if (!context) return BadArgument;
  // The settings are shared with the handles, so a callback set now also reaches handles that were
  // created from this context earlier.
  ContextSettings& settings = *context->settings;
  // The caller registers each callback with its real type cast to the generic pointer type.
  switch (type) {
    case MorvaneLinkerCallback_ArchiveXml:
      // A function pointer may only be called through its real type, so each case casts back to
      // the type that belongs to its number.
      settings.archiveXml = reinterpret_cast<MorvaneLinkerArchiveXmlCallback>(callback);
      return Ok;
    case MorvaneLinkerCallback_ArchiveAsm:
      settings.archiveAsm = reinterpret_cast<MorvaneLinkerArchiveAsmCallback>(callback);
      return Ok;
    case MorvaneLinkerCallback_UIDCollision:
      settings.collision = reinterpret_cast<MorvaneLinkerUIDCollisionCallback>(callback);
      return Ok;
    case MorvaneLinkerCallback_ArchiveExtra:
      settings.archiveExtra = reinterpret_cast<MorvaneLinkerArchiveExtraCallback>(callback);
      return Ok;
    default:
      return BadArgument;
  }
}

int morvaneLinkerContextSetOption(MorvaneLinkerContext* context, int option, int value) {
  if (!context || option != ProcessingOption) return BadArgument;
  context->settings->option3 = value;
  return Ok;
}

int morvaneLinkerContextRelease(MorvaneLinkerContext* context) {
  if (!context) return BadArgument;
  // Handles keep their own share of the settings, which live on until the last handle is released.
  delete context;
  return Ok;
}

int morvaneLinkerHandleInit(MorvaneLinkerHandle** handle, MorvaneLinkerContext* context) {
  if (!handle) return BadArgument;
  *handle = nullptr;
  if (!context) return BadArgument;
  return guarded([&] {
    auto* created = new MorvaneLinkerHandle;
    // Shares the settings instead of copying them, so later changes to the context show up in this
    // handle.
    created->settings = context->settings;
    *handle = created;
    return Ok;
  });
}

int morvaneLinkerHandleRelease(MorvaneLinkerHandle* handle) {
  if (!handle) return BadArgument;
  // This also frees the bytes returned by the link call and the cache mapping, both of which live
  // inside the handle.
  delete handle;
  return Ok;
}

int morvaneLinkerHandleSetUserData(MorvaneLinkerHandle* handle, void* userData) {
  if (!handle) return BadArgument;
  handle->userData = userData;
  return Ok;
}

int morvaneLinkerHandleGetUserData(MorvaneLinkerHandle* handle, void** userData) {
  if (!handle || !userData) return BadArgument;
  *userData = handle->userData;
  return Ok;
}

int morvaneLinkerHandlePushAssemblyMemory(MorvaneLinkerHandle* handle, const void* data, size_t size) {
  // Null data is refused here even with size 0, whereas morvaneLinkerHandlePushAssemblyEx lets
  // that pair through to the decoder.
  if (!handle || !data) return BadArgument;
  return guarded([&] { return mvn::linker::pushArchive(handle, data, size) ? Ok : BadData; });
}

int morvaneLinkerHandlePushAssemblyEx(MorvaneLinkerHandle* handle, const MorvaneLinkerAssemblyRecord* record) {
  if (!handle || !record || record->kind != 0 || (!record->data && record->size != 0)) return BadArgument;
  return guarded([&] {
    std::vector<mvn::linker::UidRenaming> renamed;
    if (!handle->session.push(record->data, static_cast<size_t>(record->size), record->graphUid, renamed))
      return BadData;
    // Renamings are reported once the push has succeeded, so a malformed assembly reports none.
    // The callback runs inside this call, on the caller's thread.
    if (handle->settings->collision)
      for (const auto& renaming : renamed)
        handle->settings->collision(handle, renaming.type, renaming.previousUid, renaming.newUid);
    return Ok;
  });
}

int morvaneLinkerHandleSelectOutputs(MorvaneLinkerHandle* handle, int mode, unsigned int uid) {
  if (!handle) return BadArgument;
  return guarded([&] {
    // Mode 1 adds one output to the selection, so selecting two uids in turn delivers both. Mode 2
    // ignores the uid and empties the whole session, pushes included.
    switch (mode) {
      case 2:
        handle->session.clear();
        return Ok;
      case 1:
        return handle->session.select(uid) ? Ok : BadArgument;
      default:
        return BadArgument;
    }
  });
}

int morvaneLinkerHandleSetOutputFormat(MorvaneLinkerHandle* handle, unsigned int uid, unsigned int format,
                                       unsigned int mipmaps) {
  if (!handle) return BadArgument;
  return handle->session.setFormat(uid, format, mipmaps) ? Ok : BadArgument;
}

int morvaneLinkerHandleCreateOutputEx(MorvaneLinkerHandle* handle, unsigned int* uid,
                                      const MorvaneLinkerOutputCreateRecord* record) {
  if (!handle || !uid || !record) return BadArgument;
  return guarded([&] {
    // Goes through a local so that the caller's uid stays untouched when the record is refused.
    uint32_t created = 0;
    if (!handle->session.createOutput(*record, created)) return BadArgument;
    *uid = created;
    return Ok;
  });
}

int morvaneLinkerHandleLink(MorvaneLinkerHandle* handle, const void** data, size_t* size) {
  if (!handle || !data || !size) return BadArgument;
  // This also holds after the session was cleared. Pushes without a selected output do link, and
  // give a binary with inputs but no nodes or outputs.
  if (handle->session.pushes().empty()) return BadState;
  return guarded([&] {
    // Building and encoding work on locals, so an exception from either leaves the handle's last
    // two links and their bytes as they were.
    mvn::linker::LinkedBinary linked = mvn::linker::buildBinary(handle->session);
    std::string bytes = mvn::asm_::encodeBinary(linked.binary);
    // The last link moves back one place before the new one takes over: after links A, B and C,
    // previous holds B and current holds C.
    handle->previous = std::move(handle->current);
    handle->current = std::move(linked);
    // The caller gets a pointer into this string, which holds until the next successful link
    // replaces it or the handle is released.
    handle->currentBytes = std::move(bytes);
    *data = handle->currentBytes.data();
    *size = handle->currentBytes.size();
    return Ok;
  });
}

int morvaneLinkerHandleGetCacheMapping(MorvaneLinkerHandle* handle, void** mapping, int flags, void* previous) {
  if (!handle || !mapping || flags != 0) return BadArgument;
  // `previous` is the mapping this call replaces: ours or none.
  if (previous && (!handle->mappingHandedOut || previous != &handle->mapping)) return BadArgument;
  // Without a link there are no nodes to map.
  if (!handle->current) return BadState;
  return guarded([&] {
    // After the first link there is nothing to compare with, so each node maps to None.
    if (handle->previous)
      handle->mappingNodes = mvn::linker::mapNodes(*handle->previous, *handle->current);
    else
      handle->mappingNodes.assign(handle->current->binary.nodes.size(), mvn::asm_::CacheMapping::None);
    handle->mapping.nodeCount = static_cast<uint32_t>(handle->mappingNodes.size());
    // The mapping borrows the vector's storage, so the pointer is taken after the vector has its
    // final content. The next call refills the same object, which changes what an earlier caller
    // sees through its pointer.
    handle->mapping.previousNode = handle->mappingNodes.data();
    // From now on a caller may pass this mapping back as the one to replace.
    handle->mappingHandedOut = true;
    *mapping = &handle->mapping;
    return Ok;
  });
}

}  // extern "C"
