// An engine binding with a context over the scriptable test engine, for tests that hand textures back.
#pragma once

#include "details/detailsengine.h"

#include <dlfcn.h>

#include <memory>

namespace MorvaneTest {

class TestEngine {
public:
  TestEngine() : mLibrary(dlopen(MORVANE_FAKE_ENGINE, RTLD_NOW | RTLD_LOCAL)), mEngine(MorvaneAir::RenderOptions(), mLibrary.get()) {
    mEngine.createContext(nullptr);
  }
  ~TestEngine() { mEngine.releaseEngine(); }

  MorvaneAir::Details::Engine& get() { return mEngine; }

private:
  struct Closer {
    void operator()(void* library) const { dlclose(library); }
  };
  std::unique_ptr<void, Closer> mLibrary;
  MorvaneAir::Details::Engine mEngine;
};

}  // namespace MorvaneTest
