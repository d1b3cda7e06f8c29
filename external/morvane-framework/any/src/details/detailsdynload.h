// The engine's functions bound by name from a library handle, in slot order, with its version record.
#pragma once

#include "morvane/framework/engineversion.h"

#include <morvane_engine.h>

#include <cstddef>

namespace MorvaneAir {
namespace Details {

// Slot, symbol name and function type of every bound engine function, in slot order.
#define MORVANE_ENGINE_FUNCTIONS(X)         \
  X(morvaneGetCurrentVersionImpl)           \
  X(morvaneContextInitImpl)                 \
  X(morvaneContextRelease)                  \
  X(morvaneContextSetCallback)              \
  X(morvaneContextMemoryFree)               \
  X(morvaneContextTextureRelease)           \
  X(morvaneContextRestoreStates)            \
  X(morvaneHandleInit)                      \
  X(morvaneHandleRelease)                   \
  X(morvaneHandlePushOutputs)               \
  X(morvaneHandleFlush)                     \
  X(morvaneHandleStart)                     \
  X(morvaneHandleGetState)                  \
  X(morvaneHandleSwitchHard)                \
  X(morvaneHandleStop)                      \
  X(morvaneHandleGetOutputs)                \
  X(morvaneHandlePushSetInput)              \
  X(morvaneHandleGetDesc)                   \
  X(morvaneHandleGetOutputDesc)             \
  X(morvaneHandleGetInputDesc)              \
  X(morvaneHandleSyncSetLabel)              \
  X(morvaneHandleSyncGetLabel)              \
  X(morvaneHandleGetParentContext)          \
  X(morvaneHandleTransferCache)             \
  X(morvaneHandleSetUserData)               \
  X(morvaneHandleGetUserData)               \
  X(morvaneHandleSetMaxNodeSize)

class DynLoad {
public:
  enum Functions : std::size_t {
#define MORVANE_ENGINE_SLOT(name) Func_##name,
    MORVANE_ENGINE_FUNCTIONS(MORVANE_ENGINE_SLOT)
#undef MORVANE_ENGINE_SLOT
    Func_COUNT
  };
  // The API version the framework requires of the engine.
  static constexpr UInt RequiredApiVersion = 0x10009u;

  template <Functions F> struct FunctionType;

  DynLoad();

  // Binds the 27 functions of an opened library. A null handle clears every slot; a missing name or an
  // older API version fails and leaves the table unchanged.
  bool bind(void* library);

  void* operator[](Functions func) const;
  // The bound function of a slot, typed.
  template <Functions F> typename FunctionType<F>::type get() const {
    return reinterpret_cast<typename FunctionType<F>::type>((*this)[F]);
  }
  const EngineVersion& getVersion() const { return mVersion; }

private:
  void* mFunctions[Func_COUNT];
  EngineVersion mVersion;
};

#define MORVANE_ENGINE_TYPE(name) \
  template <> struct DynLoad::FunctionType<DynLoad::Func_##name> { using type = PFN_##name; };
MORVANE_ENGINE_FUNCTIONS(MORVANE_ENGINE_TYPE)
#undef MORVANE_ENGINE_TYPE

}  // namespace Details
}  // namespace MorvaneAir
