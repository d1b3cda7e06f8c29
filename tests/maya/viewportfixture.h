/*
 * Adds viewport support on top of the HostTest setup before each test body, and gives tests short
 * access to the renderer's texture and fragment managers and to the number of textures the
 * viewport currently holds.
 */
#pragma once
// Tests with the viewport running, as in an interactive host.
#include "hostfixture.h"
#include "render/viewport.h"
#include "render/viewportsupport.h"

#include <maya/MFragmentManager.h>
#include <maya/MTextureManager.h>

class ViewportTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    mimpl::render::installViewportSupport(true);
  }
  static MHWRender::MTextureManager& textures() { return *MHWRender::MRenderer::theRenderer()->getTextureManager(); }
  static MHWRender::MFragmentManager& fragments() {
    return *MHWRender::MRenderer::theRenderer()->getFragmentManager();
  }
  static size_t liveTextures() { return mimpl::render::viewport()->textures().size(); }
};
