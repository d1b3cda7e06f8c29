/*
 * Resolves the engine's functions by name with dlsym into a table indexed by slot. Names and slots
 * expand from one macro list, so their order cannot drift apart.
 */
#include "details/detailsdynload.h"

#include "details/detailsassert.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace MorvaneAir {
namespace Details {

namespace {

const char* const functionNames[DynLoad::Func_COUNT] = {
#define MORVANE_ENGINE_NAME(name) #name,
    MORVANE_ENGINE_FUNCTIONS(MORVANE_ENGINE_NAME)
#undef MORVANE_ENGINE_NAME
};

}  // namespace

static_assert(sizeof(EngineVersion) == sizeof(MorvaneVersion), "engine version record");

DynLoad::DynLoad() : mFunctions{}, mVersion{} {}

bool DynLoad::bind(void* library) {
  if (library == nullptr) {
    std::fill(std::begin(mFunctions), std::end(mFunctions), nullptr);
    return false;
  }
  // Symbols gather in a local table and the members are written after the last check, so a failure
  // halfway cannot mix two libraries.
  void* functions[Func_COUNT];
  for (std::size_t slot = 0; slot < Func_COUNT; ++slot) {
    functions[slot] = dlsym(library, functionNames[slot]);
    if (functions[slot] == nullptr) return false;
  }
  MorvaneVersion version{};
  const auto getVersion = reinterpret_cast<PFN_morvaneGetCurrentVersionImpl>(functions[Func_morvaneGetCurrentVersionImpl]);
  // With 0x10009 required, an engine reporting 0x10008 is refused even though its symbols were all
  // found.
  if (getVersion(&version, RequiredApiVersion) != 0 || version.apiVersion < RequiredApiVersion) return false;
  std::copy(std::begin(functions), std::end(functions), std::begin(mFunctions));
  std::memcpy(&mVersion, &version, sizeof(mVersion));
  return true;
}

void* DynLoad::operator[](Functions func) const {
  MORVANE_ASSERT(Func_COUNT>(size_t)func);
  return mFunctions[func];
}

}  // namespace Details
}  // namespace MorvaneAir
