// The engine library the engine suites run against, chosen per run by the environment: each suite is
// registered once per engine (MORVANE_TEST_ENGINE=cpu or gpu). The engine's C functions called by the
// tests are forwarded to the chosen library, opened with dlopen, so that the same test code drives both.
#pragma once

#include <string>

#include "morvane_engine.h"

namespace enginetest {

enum class EngineKind { Cpu, Gpu };

#define ENGINE_FUNCTIONS(X)                                                                                      \
  X(morvaneGetCurrentVersionImpl) X(morvaneContextInitImpl) X(morvaneContextRelease) X(morvaneContextSetCallback) \
  X(morvaneContextMemoryFree) X(morvaneContextTextureRelease) X(morvaneContextRestoreStates) X(morvaneHandleInit)  \
  X(morvaneHandleRelease) X(morvaneHandlePushOutputs) X(morvaneHandleFlush) X(morvaneHandleStart)                \
  X(morvaneHandleGetState) X(morvaneHandleSwitchHard) X(morvaneHandleStop) X(morvaneHandleGetOutputs)            \
  X(morvaneHandlePushSetInput) X(morvaneHandleGetDesc) X(morvaneHandleGetOutputDesc) X(morvaneHandleGetInputDesc)  \
  X(morvaneHandleSyncSetLabel) X(morvaneHandleSyncGetLabel) X(morvaneHandleGetParentContext)                     \
  X(morvaneHandleTransferCache) X(morvaneHandleSetUserData) X(morvaneHandleGetUserData)                          \
  X(morvaneHandleSetMaxNodeSize) X(morvaneEngineGetStatistics)

// The functions of one engine library.
struct EngineFunctions {
#define ENGINE_MEMBER(name) PFN_##name name = nullptr;
  ENGINE_FUNCTIONS(ENGINE_MEMBER)
#undef ENGINE_MEMBER
};

EngineKind testedEngine();
// The path of an engine library of the build.
std::string engineLibraryPath(EngineKind kind);
// The library of `kind`, opened on first use and kept for the process.
const EngineFunctions& engineFunctions(EngineKind kind);

}  // namespace enginetest
