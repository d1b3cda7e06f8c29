// Notifications of the renderer to its client; every operation has a default.
#pragma once

#include "morvane/framework/types.h"

#include <cstddef>

namespace MorvaneAir {

class GraphInstance;
class OutputInstance;
namespace Details {
class RendererImpl;
}

// Opaque data for the engine's context creation, zero-filled by default.
struct ContextData {
  unsigned char bytes[16];
};

class RenderCallbacks {
public:
  virtual ~RenderCallbacks();
  // A new result was stored in the output instance's render token (render thread).
  virtual void outputComputed(UInt runUid, std::size_t userData, const GraphInstance* graphInstance,
                              OutputInstance* outputInstance);
  // A run has finished: every result it produced was stored and it no longer counts as pending. Comes
  // after the run's last outputComputed (render thread).
  virtual void runFinished(UInt runUid, std::size_t userData);
  // Offered at each launch of the render loop; returning true means the client calls
  // renderFunction(renderer) on a thread of its own, which processes until no work is left.
  virtual bool runRenderProcess(void (*renderFunction)(Details::RendererImpl*), Details::RendererImpl* renderer);
  // Called on the render thread before the engine context is created (render thread).
  virtual void fillContextData(UInt engineId, ContextData& data);
};

}  // namespace MorvaneAir
