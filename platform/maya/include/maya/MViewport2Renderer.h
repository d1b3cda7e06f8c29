#pragma once
// Viewport 2.0 renderer access. Without a viewport (batch mode, or before a renderer is installed)
// theRenderer() is null, as in Maya's batch mode.
#include <maya/MApiNamespace.h>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

class MTextureManager;

class MRenderer {
 public:
  static MRenderer* theRenderer(bool initializeRenderer = true);
  virtual ~MRenderer();
  virtual MTextureManager* getTextureManager() const = 0;

 protected:
  MRenderer();
  // Makes `renderer` the one theRenderer() returns (null removes it); called by the host's viewport.
  static void install(MRenderer* renderer);
};

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
