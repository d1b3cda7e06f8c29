// One engine computation: pushes input values and output requests on the engine's handle, then
// announces the changed inputs and requested outputs as hints and starts the engine.
#pragma once

#include "morvane/framework/callbacks.h"

namespace MorvaneAir {
namespace Details {

class Engine;
class InputState;
class RenderPushIO;

using Indices = vector<UInt>;

class Computation {
public:
  // Requires an engine handle; drops the engine's queued jobs first when `flush`.
  Computation(Engine& engine, bool flush);
  Computation(const Computation&) = delete;
  Computation& operator=(const Computation&) = delete;

  // The push record every following push carries as user data.
  void setUserData(RenderPushIO* pushio) { mUserData = pushio; }
  // Pushes one input value; true when something was pushed.
  bool pushInput(UInt index, const InputState& state, const void* value);
  void pushOutputs(const Indices& indices);
  // Pushes the hints and starts the engine; returns when it is done or stopped.
  void run();

private:
  Engine& mEngine;
  Indices mOutputIndices;
  Indices mHintInputs;  // engine input index << 8 | type
  RenderPushIO* mUserData = nullptr;
};

}  // namespace Details
}  // namespace MorvaneAir
