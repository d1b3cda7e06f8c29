// The exported C functions: argument checks, registry look-ups, and calls into contexts and handles.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "backend.h"
#include "context.h"
#include "handle.h"
#include "morvane_engine.h"
#include "mvn/asm/binary.h"
#include "registry.h"
#include "resources.h"

using mvn::engine::Context;
using mvn::engine::Handle;
using mvn::engine::Registry;

namespace {

constexpr uint32_t VersionMajor = 1, VersionMinor = 0, VersionPatch = 0;
constexpr uint32_t BuildHash = 0x6D76E001u;

// A null pointer gives an empty result without a look-up. The pointer serves as a registry key and
// is not dereferenced here, so a stale one can be looked up.
std::shared_ptr<Handle> handleOf(MorvaneHandle* handle) { return handle ? Registry::instance().find(handle) : nullptr; }
std::shared_ptr<Context> contextOf(MorvaneContext* context) {
  return context ? Registry::instance().find(context) : nullptr;
}

// Runs fn(handle) on a live handle; bad input and internal failures give a non-zero result.
template <typename Fn>
int withHandle(MorvaneHandle* pointer, Fn fn) {
  // Holding this shared pointer until fn returns keeps the Handle alive even if the handle is
  // released in the meantime, from another thread or from inside a callback.
  auto handle = handleOf(pointer);
  if (!handle) return MorvaneResult_InvalidObject;
  try {
    return fn(*handle);
  } catch (const std::bad_alloc&) {
    // Only a failed allocation is turned into a result code. fn must not let other exceptions out,
    // because they would pass through the C interface.
    return MorvaneResult_OutOfMemory;
  }
}

}  // namespace

extern "C" {

// The requested version does not affect the answer: the engine reports its own apiVersion and
// leaves the comparison to the caller.
int morvaneGetCurrentVersionImpl(MorvaneVersion* version, uint32_t /*requestedApiVersion*/) {
  if (!version) return MorvaneResult_InvalidArgument;
  // Clears the reserved fields too, which are not assigned below.
  std::memset(version, 0, sizeof *version);
  version->engineIdentifier = mvn::engine::engineIdentifier();
  version->major = VersionMajor;
  version->minor = VersionMinor;
  version->patch = VersionPatch;
  version->buildHash = BuildHash;
  version->platformApiEnum = MORVANE_PLATFORM_MEMORY;
  version->apiVersion = MORVANE_API_VERSION;
  return MorvaneResult_Ok;
}

int morvaneContextInitImpl(MorvaneContext** context, const MorvaneContextData* data, uint32_t apiVersion,
                           uint32_t platformApiEnum) {
  // Once this check has passed, the caller's pointer is set to null, so each later failure leaves
  // null there and not an old value.
  if (!context) return MorvaneResult_InvalidArgument;
  *context = nullptr;
  // The version must match exactly; an older and a newer one are refused alike.
  if (apiVersion != MORVANE_API_VERSION || platformApiEnum != MORVANE_PLATFORM_MEMORY)
    return MorvaneResult_Unsupported;
  // The client data is optional: null gives 16 zero bytes. The context is built from this copy,
  // not from the caller's record.
  MorvaneContextData copy{};
  if (data) copy = *data;
  try {
    std::string error;
    std::unique_ptr<mvn::engine::Backend> backend = mvn::engine::createBackend(error);
    // Having no backend is an expected failure, not an exception. The reason goes to standard
    // error because the return value can carry only a number.
    if (!backend) {
      std::fprintf(stderr, "morvane engine: cannot create a context: %s\n", error.c_str());
      return MorvaneResult_Unsupported;
    }
    *context = Registry::instance().add(std::make_shared<Context>(copy, std::move(backend)));
  } catch (const std::bad_alloc&) {
    return MorvaneResult_OutOfMemory;
  }
  return MorvaneResult_Ok;
}

int morvaneContextRelease(MorvaneContext* context) {
  // Taking the context out of the registry first makes new look-ups fail, while found keeps the
  // object alive until its handles have been shut down below.
  auto found = context ? Registry::instance().remove(context) : nullptr;
  if (!found) return MorvaneResult_InvalidObject;
  // Handles cannot outlive their context: they are released with it.
  for (auto& handle : Registry::instance().removeHandlesOf(found.get())) handle->shutdown();
  return MorvaneResult_Ok;
}

// The generic function pointer says nothing about its signature, so type alone decides what it
// must be cast back to before it is called. A refusal by setCallback is reported as a bad
// argument.
int morvaneContextSetCallback(MorvaneContext* context, uint32_t type, void (*fn)(void)) {
  auto found = contextOf(context);
  if (!found) return MorvaneResult_InvalidObject;
  return found->setCallback(type, fn) ? MorvaneResult_Ok : MorvaneResult_InvalidArgument;
}

int morvaneContextMemoryFree(MorvaneContext* context) {
  auto found = contextOf(context);
  if (!found) return MorvaneResult_InvalidObject;
  // The cache is emptied before the evictions are reported, so the client hears of entries that
  // are already gone. The pool and the backend are trimmed after that.
  found->reportEvictions(found->cache().clear());
  found->pool().trim();
  found->backend().trim();
  return MorvaneResult_Ok;
}

int morvaneContextTextureRelease(MorvaneContext* context, const TextureAgnostic* texture) {
  auto found = contextOf(context);
  if (!found) return MorvaneResult_InvalidObject;
  // The platform is checked before the union is read, since data.memory is meaningful only for the
  // memory platform.
  if (!texture || texture->platform != MORVANE_PLATFORM_MEMORY) return MorvaneResult_InvalidArgument;
  // Only the pixel pointer identifies the texture; the size and format in the record are not
  // looked at here.
  return found->releasePixels(texture->data.memory.pixels) ? MorvaneResult_Ok : MorvaneResult_InvalidArgument;
}

int morvaneContextRestoreStates(MorvaneContext* context) {
  // The look-up is the whole call: it tells a live context from an unknown one.
  return contextOf(context) ? MorvaneResult_Ok : MorvaneResult_InvalidObject;
}

int morvaneHandleInit(MorvaneHandle** handle, MorvaneContext* context, const void* binary, size_t size,
                      const MorvaneResources* resources) {
  if (!handle) return MorvaneResult_InvalidArgument;
  *handle = nullptr;
  // The context is checked before the binary, so a call with both wrong gives InvalidObject.
  auto found = contextOf(context);
  if (!found) return MorvaneResult_InvalidObject;
  // A null or empty binary counts as a bad argument; BadBinary is kept for bytes that were there
  // but could not be decoded.
  if (!binary || size == 0) return MorvaneResult_InvalidArgument;
  try {
    mvn::asm_::Binary decoded;
    std::string error;
    // Decoding finishes before a Handle is made, so a bad binary never reaches the registry. The
    // error text stays local and the caller sees only the code.
    if (!mvn::asm_::decodeBinary(binary, size, decoded, error)) return MorvaneResult_BadBinary;
    *handle = Registry::instance().add(
        std::make_shared<Handle>(found, std::move(decoded), mvn::engine::grantOf(resources)));
  } catch (const std::bad_alloc&) {
    return MorvaneResult_OutOfMemory;
  }
  return MorvaneResult_Ok;
}

int morvaneHandleRelease(MorvaneHandle* handle) {
  // As with a context, removal comes before shutdown so that no new call can find the handle.
  // Calls already running hold their own reference, and the object goes away with the last one.
  auto found = handle ? Registry::instance().remove(handle) : nullptr;
  if (!found) return MorvaneResult_InvalidObject;
  found->shutdown();
  return MorvaneResult_Ok;
}

int morvaneHandlePushOutputs(MorvaneHandle* handle, uint32_t flags, const uint32_t* indices, uint32_t count,
                             void* userData) {
  return withHandle(handle, [&](Handle& h) { return h.pushOutputs(flags, indices, count, userData); });
}

int morvaneHandleFlush(MorvaneHandle* handle) {
  return withHandle(handle, [](Handle& h) { return h.flush(); });
}

// The reference in withHandle lasts for the whole run, so releasing the handle from a callback
// does not destroy it under this call.
int morvaneHandleStart(MorvaneHandle* handle, uint32_t flags) {
  return withHandle(handle, [&](Handle& h) { return h.start(flags); });
}

int morvaneHandleGetState(MorvaneHandle* handle, uint32_t query, uint32_t* state) {
  // The lambda binds *state to a reference, so null must be caught first. This also means a null
  // state is reported before a bad handle; the other getters on a handle that fill a caller's
  // record follow the same order.
  if (!state) return MorvaneResult_InvalidArgument;
  return withHandle(handle, [&](Handle& h) { return h.state(query, *state); });
}

int morvaneHandleSwitchHard(MorvaneHandle* handle, uint32_t mode, const MorvaneResources* resources,
                            const void* reserved, uint32_t reservedSize) {
  return withHandle(handle, [&](Handle& h) { return h.switchHard(mode, resources, reserved, reservedSize); });
}

// Nothing in this wrapper holds the call back while Start runs on another thread, so Handle::stop
// has to cope with running beside it.
int morvaneHandleStop(MorvaneHandle* handle, uint32_t flags) {
  return withHandle(handle, [&](Handle& h) { return h.stop(flags); });
}

// The flags decide what buffer points to: for a count of 3, textures need 3 * 40 = 120 bytes and
// values 3 * 16 = 48.
int morvaneHandleGetOutputs(MorvaneHandle* handle, uint32_t flags, uint32_t index, uint32_t count, void* buffer) {
  return withHandle(handle, [&](Handle& h) { return h.getOutputs(flags, index, count, buffer); });
}

int morvaneHandlePushSetInput(MorvaneHandle* handle, uint32_t flags, uint32_t inputIndex, uint32_t type,
                              const void* value, void* userData) {
  // A null value is passed on and not refused, because it has a meaning for strings and images.
  return withHandle(handle, [&](Handle& h) { return h.pushSetInput(flags, inputIndex, type, value, userData); });
}

int morvaneHandleGetDesc(MorvaneHandle* handle, MorvaneHandleDesc* desc) {
  if (!desc) return MorvaneResult_InvalidArgument;
  return withHandle(handle, [&](Handle& h) { return h.describe(*desc); });
}

int morvaneHandleGetOutputDesc(MorvaneHandle* handle, uint32_t index, MorvaneOutputDesc* desc) {
  if (!desc) return MorvaneResult_InvalidArgument;
  return withHandle(handle, [&](Handle& h) { return h.describeOutput(index, *desc); });
}

int morvaneHandleGetInputDesc(MorvaneHandle* handle, uint32_t index, MorvaneInputDesc* desc) {
  if (!desc) return MorvaneResult_InvalidArgument;
  return withHandle(handle, [&](Handle& h) { return h.describeInput(index, *desc); });
}

int morvaneHandleSyncSetLabel(MorvaneHandle* handle, uint64_t label) {
  // The lambda supplies the success code itself, so the result is Ok once the label is set on a
  // live handle.
  return withHandle(handle, [&](Handle& h) {
    h.setLabel(label);
    return MorvaneResult_Ok;
  });
}

int morvaneHandleSyncGetLabel(MorvaneHandle* handle, uint64_t* label) {
  if (!label) return MorvaneResult_InvalidArgument;
  return withHandle(handle, [&](Handle& h) {
    *label = h.label();
    return MorvaneResult_Ok;
  });
}

MorvaneContext* morvaneHandleGetParentContext(MorvaneHandle* handle) {
  // This function returns a pointer and so cannot use withHandle, whose result is an int code;
  // null stands for an unknown handle.
  auto found = handleOf(handle);
  return found ? found->parentContext() : nullptr;
}

int morvaneHandleTransferCache(MorvaneHandle* handle, MorvaneHandle* previous, const void* mapping) {
  // The source is looked up first and held by from until the transfer ends, so it cannot be
  // destroyed halfway. An unknown source is an error even when the target is valid.
  auto from = handleOf(previous);
  if (!from) return MorvaneResult_InvalidObject;
  return withHandle(handle, [&](Handle& h) { return h.transferFrom(*from, mapping); });
}

int morvaneHandleSetUserData(MorvaneHandle* handle, void* userData) {
  return withHandle(handle, [&](Handle& h) {
    h.setUserData(userData);
    return MorvaneResult_Ok;
  });
}

int morvaneHandleGetUserData(MorvaneHandle* handle, void** userData) {
  if (!userData) return MorvaneResult_InvalidArgument;
  return withHandle(handle, [&](Handle& h) {
    *userData = h.userData();
    return MorvaneResult_Ok;
  });
}

// The sizes are exponents: 11 stands for 2^11 = 2048 pixels. The wrapper refuses no value, so a
// live handle gives Ok whatever the numbers are.
int morvaneHandleSetMaxNodeSize(MorvaneHandle* handle, uint32_t widthLog2, uint32_t heightLog2) {
  return withHandle(handle, [&](Handle& h) {
    h.setMaxNodeSize(widthLog2, heightLog2);
    return MorvaneResult_Ok;
  });
}

int morvaneEngineGetStatistics(MorvaneContext* context, MorvaneEngineStatistics* statistics) {
  auto found = contextOf(context);
  // Here the object is checked before the output pointer, the reverse of the handle getters: with
  // both wrong the result is InvalidObject.
  if (!found) return MorvaneResult_InvalidObject;
  if (!statistics) return MorvaneResult_InvalidArgument;
  *statistics = found->statistics();
  return MorvaneResult_Ok;
}

}  // extern "C"
