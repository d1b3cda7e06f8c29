#include "render/viewport.h"

#include "system/session.h"

#include <memory>

namespace mimpl {
namespace render {

namespace {
std::unique_ptr<Viewport>& running() {
  static std::unique_ptr<Viewport> instance;
  return instance;
}
}  // namespace

Viewport::Viewport() : mTextureManager(mTextures), mFragmentManager(mFragments) { install(this); }
Viewport::~Viewport() {
  mDraws.clear();
  install(nullptr);
}

MHWRender::MTextureManager* Viewport::getTextureManager() const { return &mTextureManager; }
MHWRender::MFragmentManager* Viewport::getFragmentManager() const { return &mFragmentManager; }

void startViewport() {
  if (!running()) running() = std::make_unique<Viewport>();
}

void stopViewport() {
  // Overrides release what they hold while the viewport can still be reached.
  if (running()) running()->draws().clear();
  running().reset();
}

Viewport* viewport() { return running().get(); }

}  // namespace render
}  // namespace mimpl
