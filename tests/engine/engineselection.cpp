/*
 * Defines the engine's C functions as forwarders into a shared library picked at run time, so
 * callers link against these definitions while the CPU or GPU engine does the work. A forwarded
 * call asks testedEngine for the kind, gets that kind's table from engineFunctions and calls the
 * pointer of the same name with unchanged arguments. The first request for a kind goes through
 * open, which loads the library and resolves every name in ENGINE_FUNCTIONS, or aborts the
 * process.
 */
#include "engineselection.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "morvane_engine.h"

namespace enginetest {

// The environment is read on every call, so the variable must not change while contexts or handles
// are alive: later calls would pass them to the other library. Only the exact string "gpu" selects
// the GPU engine; unset, empty or "GPU" gives the CPU one.
EngineKind testedEngine() {
  const char* name = std::getenv("MORVANE_TEST_ENGINE");
  return name && std::strcmp(name, "gpu") == 0 ? EngineKind::Gpu : EngineKind::Cpu;
}

std::string engineLibraryPath(EngineKind kind) {
  return kind == EngineKind::Gpu ? MORVANE_GPU_ENGINE : MORVANE_CPU_ENGINE;
}

}  // namespace enginetest

namespace enginetest {

namespace {

// The library handle is not kept and never closed, which keeps the returned pointers valid.
EngineFunctions open(EngineKind kind) {
  const std::string path = engineLibraryPath(kind);
  // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test. RTLD_LOCAL
  // keeps the exported names out of the global scope, since both engines export the same ones.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "cannot open the engine %s: %s\n", path.c_str(), dlerror());
    std::abort();
  }
  EngineFunctions e;
// One name gives the member, its type and the looked-up string: morvaneHandleStart is cast to
// PFN_morvaneHandleStart. The lookup goes through the library's own handle, so it does not find
// the forwarder of the same name below, which would call itself forever.
#define ENGINE_BIND(name)                                                  \
  e.name = reinterpret_cast<PFN_##name>(dlsym(library, #name));            \
  if (!e.name) {                                                           \
    std::fprintf(stderr, "the engine %s lacks %s\n", path.c_str(), #name); \
    std::abort();                                                          \
  }
  // A function added to the list needs a PFN_ type and an export in both engines, or opening
  // aborts, and a forwarder below if tests call it by name.
  ENGINE_FUNCTIONS(ENGINE_BIND)
#undef ENGINE_BIND
  return e;
}

}  // namespace

// Each branch has its own static, so asking for one kind does not load the other. Initialization
// of a local static is thread-safe: concurrent first callers wait for a single open.
const EngineFunctions& engineFunctions(EngineKind kind) {
  if (kind == EngineKind::Cpu) {
    static const EngineFunctions cpu = open(EngineKind::Cpu);
    return cpu;
  }
  static const EngineFunctions gpu = open(EngineKind::Gpu);
  return gpu;
}

}  // namespace enginetest

namespace {

const enginetest::EngineFunctions& engine() { return enginetest::engineFunctions(enginetest::testedEngine()); }

}  // namespace

extern "C" {

// Like the forwarders after it, this adds no check and returns the engine's result untouched.
int morvaneGetCurrentVersionImpl(MorvaneVersion* version, uint32_t requestedApiVersion) {
  return engine().morvaneGetCurrentVersionImpl(version, requestedApiVersion);
}
int morvaneContextInitImpl(MorvaneContext** context, const MorvaneContextData* data, uint32_t apiVersion, uint32_t platformApiEnum) {
  return engine().morvaneContextInitImpl(context, data, apiVersion, platformApiEnum);
}
int morvaneContextRelease(MorvaneContext* context) {
  return engine().morvaneContextRelease(context);
}
int morvaneContextSetCallback(MorvaneContext* context, uint32_t type, void (*fn)(void)) {
  return engine().morvaneContextSetCallback(context, type, fn);
}
int morvaneContextMemoryFree(MorvaneContext* context) {
  return engine().morvaneContextMemoryFree(context);
}
int morvaneContextTextureRelease(MorvaneContext* context, const TextureAgnostic* texture) {
  return engine().morvaneContextTextureRelease(context, texture);
}
int morvaneContextRestoreStates(MorvaneContext* context) {
  return engine().morvaneContextRestoreStates(context);
}
int morvaneHandleInit(MorvaneHandle** handle, MorvaneContext* context, const void* binary, size_t size, const MorvaneResources* resources) {
  return engine().morvaneHandleInit(handle, context, binary, size, resources);
}
int morvaneHandleRelease(MorvaneHandle* handle) {
  return engine().morvaneHandleRelease(handle);
}
int morvaneHandlePushOutputs(MorvaneHandle* handle, uint32_t flags, const uint32_t* indices, uint32_t count, void* userData) {
  return engine().morvaneHandlePushOutputs(handle, flags, indices, count, userData);
}
int morvaneHandleFlush(MorvaneHandle* handle) {
  return engine().morvaneHandleFlush(handle);
}
int morvaneHandleStart(MorvaneHandle* handle, uint32_t flags) {
  return engine().morvaneHandleStart(handle, flags);
}
int morvaneHandleGetState(MorvaneHandle* handle, uint32_t query, uint32_t* state) {
  return engine().morvaneHandleGetState(handle, query, state);
}
int morvaneHandleSwitchHard(MorvaneHandle* handle, uint32_t mode, const MorvaneResources* resources, const void* reserved, uint32_t reservedSize) {
  return engine().morvaneHandleSwitchHard(handle, mode, resources, reserved, reservedSize);
}
int morvaneHandleStop(MorvaneHandle* handle, uint32_t flags) {
  return engine().morvaneHandleStop(handle, flags);
}
int morvaneHandleGetOutputs(MorvaneHandle* handle, uint32_t flags, uint32_t index, uint32_t count, void* buffer) {
  return engine().morvaneHandleGetOutputs(handle, flags, index, count, buffer);
}
int morvaneHandlePushSetInput(MorvaneHandle* handle, uint32_t flags, uint32_t inputIndex, uint32_t type, const void* value, void* userData) {
  return engine().morvaneHandlePushSetInput(handle, flags, inputIndex, type, value, userData);
}
int morvaneHandleGetDesc(MorvaneHandle* handle, MorvaneHandleDesc* desc) {
  return engine().morvaneHandleGetDesc(handle, desc);
}
int morvaneHandleGetOutputDesc(MorvaneHandle* handle, uint32_t index, MorvaneOutputDesc* desc) {
  return engine().morvaneHandleGetOutputDesc(handle, index, desc);
}
int morvaneHandleGetInputDesc(MorvaneHandle* handle, uint32_t index, MorvaneInputDesc* desc) {
  return engine().morvaneHandleGetInputDesc(handle, index, desc);
}
int morvaneHandleSyncSetLabel(MorvaneHandle* handle, uint64_t label) {
  return engine().morvaneHandleSyncSetLabel(handle, label);
}
int morvaneHandleSyncGetLabel(MorvaneHandle* handle, uint64_t* label) {
  return engine().morvaneHandleSyncGetLabel(handle, label);
}
MorvaneContext* morvaneHandleGetParentContext(MorvaneHandle* handle) {
  return engine().morvaneHandleGetParentContext(handle);
}
// Both handles go to the same library, so both must have been created by it.
int morvaneHandleTransferCache(MorvaneHandle* handle, MorvaneHandle* previous, const void* mapping) {
  return engine().morvaneHandleTransferCache(handle, previous, mapping);
}
int morvaneHandleSetUserData(MorvaneHandle* handle, void* userData) {
  return engine().morvaneHandleSetUserData(handle, userData);
}
int morvaneHandleGetUserData(MorvaneHandle* handle, void** userData) {
  return engine().morvaneHandleGetUserData(handle, userData);
}
int morvaneHandleSetMaxNodeSize(MorvaneHandle* handle, uint32_t widthLog2, uint32_t heightLog2) {
  return engine().morvaneHandleSetMaxNodeSize(handle, widthLog2, heightLog2);
}
int morvaneEngineGetStatistics(MorvaneContext* context, MorvaneEngineStatistics* statistics) {
  return engine().morvaneEngineGetStatistics(context, statistics);
}

}  // extern "C"
