#pragma once
// The host's Viewport 2.0: the renderer that theRenderer() returns while it runs, owning the
// texture store, fragments, sampler states and the overrides that draw shading nodes.
#include "render/fragmentlibrary.h"
#include "render/samplerstates.h"
#include "render/shadingnodedraws.h"
#include "render/texturestore.h"

#include <maya/MFragmentManager.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

namespace mimpl {
namespace render {

class Viewport : public MHWRender::MRenderer {
 public:
  Viewport();
  ~Viewport() override;
  MHWRender::MTextureManager* getTextureManager() const override;
  MHWRender::MFragmentManager* getFragmentManager() const override;
  MHWRender::DrawAPI drawAPI() const override { return MHWRender::kOpenGLCoreProfile; }

  TextureStore& textures() { return mTextures; }
  SamplerStates& samplers() { return mSamplers; }
  FragmentLibrary& fragments() { return mFragments; }
  ShadingNodeDraws& draws() { return mDraws; }

 private:
  // Declared so that the draws, which hold textures and sampler states, go first.
  TextureStore mTextures;
  SamplerStates mSamplers;
  FragmentLibrary mFragments;
  mutable MHWRender::MTextureManager mTextureManager;
  mutable MHWRender::MFragmentManager mFragmentManager;
  ShadingNodeDraws mDraws;
};

// Starts the viewport when it is not running (the host does unless in batch mode).
void startViewport();
// Destroys the viewport with everything it holds.
void stopViewport();
// The running viewport, or null.
Viewport* viewport();

}  // namespace render
}  // namespace mimpl
