// A headless OpenGL 3.3 core context through EGL: no display server, no window. libEGL is opened at
// run time, so a machine without it (or without a driver) gets a clear error instead of a library that
// fails to load. The display comes from Mesa's surfaceless platform, else from the first EGL device.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <memory>
#include <string>

namespace mvn::engine::gl {

struct EglFunctions;

class EglContext {
 public:
  // Null with the reason in `error` when no context can be made.
  static std::unique_ptr<EglContext> create(std::string& error);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  // Binds the context to the calling thread (it must be current on no other thread); release() gives
  // the thread back the context that was current there before.
  bool makeCurrent();
  void release();
  void* procAddress(const char* name) const;

 private:
  EglContext() = default;
  std::unique_ptr<EglFunctions> egl_;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLDisplay previousDisplay_ = EGL_NO_DISPLAY;
  EGLContext previousContext_ = EGL_NO_CONTEXT;
  EGLSurface previousDraw_ = EGL_NO_SURFACE, previousRead_ = EGL_NO_SURFACE;
};

}  // namespace mvn::engine::gl
