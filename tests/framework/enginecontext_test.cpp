// An engine that cannot make a context on this machine (here the OpenGL engine with no EGL driver to
// find) is outside input: runs finish without results instead of stopping the process.
#include "renderertestsupport.h"

#include <cstdlib>

using namespace RendererTest;

namespace {

TEST(EngineContextTest, RunsWithoutAnEngineContextFinishWithoutResults) {
  // GLVND reads the vendor list when the engine first asks for a display, after this.
  ::setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent.json", 1);
  Library gpu(gpuEngineLibraryPath());
  PackagePtr package = loadTestArchive();
  GraphInstances instances;
  createGraphInstances(instances, *package);
  {
    Renderer renderer(defaultOptions(), gpu.handle());
    for (int k = 0; k < 2; ++k) {
      setFloat(*instances[0], "amount", static_cast<float>(k));
      renderer.push(*instances[0]);
      const UInt run = renderer.run(0, 0);
      EXPECT_NE(run, 0u);
      EXPECT_FALSE(renderer.isPending(run));
    }
    for (const auto& out : instances[0]->getOutputs()) EXPECT_EQ(grabAll(*out).count, 0) << out->mDesc.mIdentifier;
  }
  instances.clear();
}

}  // namespace
