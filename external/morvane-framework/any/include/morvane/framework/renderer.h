// The renderer facade: graph instances are pushed into the job being set up and then run, synchronously
// or on the renderer's own thread; every computed output reaches the output instance that asked for it.
#pragma once

#include "morvane/framework/engineversion.h"
#include "morvane/framework/package.h"
#include "morvane/framework/renderoptions.h"
#include "morvane/framework/runflags.h"
#include "morvane/framework/types.h"

#include <cstddef>

namespace MorvaneAir {

class GraphInstance;
class RenderCallbacks;
namespace Details {
class RendererImpl;
}

class Renderer {
public:
  // `engineLibrary` is an opened engine library (dlopen handle).
  Renderer(const RenderOptions& options, void* engineLibrary);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Records the instance's changes in the job being set up.
  void push(GraphInstance& instance);
  void push(const GraphInstances& instances);
  // Launches the job being set up (RunFlag bits); its run uid, or 0 when there was nothing to run.
  UInt run(UInt runFlags, std::size_t userData);
  bool cancel(UInt runUid);
  bool cancelAll();
  // True while the newest queued job with that uid is not finished.
  bool isPending(UInt runUid) const;
  void hold();
  void resume();
  void flush();
  void restoreRenderStates();
  // True when the engine requires a new run.
  bool setOptions(const RenderOptions& options);
  void setRenderCallbacks(RenderCallbacks* callbacks);
  // Drops everything bound to the current engine and rebinds; false when the binding failed.
  bool switchEngineLibrary(void* engineLibrary);
  EngineVersion getCurrentVersion() const;

  Details::RendererImpl& getImpl() const { return *mImpl; }

private:
  Details::RendererImpl* mImpl;
};

}  // namespace MorvaneAir
