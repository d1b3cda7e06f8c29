/*
 * Opens libEGL, looks up its functions and makes an OpenGL context that needs no window. create()
 * goes step by step and returns null with a reason at the first step that fails, except that
 * finding no matching config is tolerated. makeCurrent() and release() work as a pair and remember
 * one earlier context between them, so the calls must alternate on the same thread. Displays are
 * shared by the process and stay initialised when a context goes.
 */
#include "gl/eglcontext.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace mvn::engine::gl {

// The header only declares this type; its full definition must stand before the destructor below,
// where the unique_ptr deletes it. The last two entries are extensions and may be null.
struct EglFunctions {
  PFNEGLGETPROCADDRESSPROC getProcAddress = nullptr;
  PFNEGLQUERYSTRINGPROC queryString = nullptr;
  PFNEGLGETERRORPROC getError = nullptr;
  PFNEGLINITIALIZEPROC initialize = nullptr;
  PFNEGLBINDAPIPROC bindApi = nullptr;
  PFNEGLCHOOSECONFIGPROC chooseConfig = nullptr;
  PFNEGLCREATECONTEXTPROC createContext = nullptr;
  PFNEGLDESTROYCONTEXTPROC destroyContext = nullptr;
  PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
  PFNEGLGETCURRENTCONTEXTPROC currentContext = nullptr;
  PFNEGLGETCURRENTDISPLAYPROC currentDisplay = nullptr;
  PFNEGLGETCURRENTSURFACEPROC currentSurface = nullptr;
  PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = nullptr;
  PFNEGLQUERYDEVICESEXTPROC queryDevices = nullptr;
};

namespace {

// The process keeps libEGL once opened: drivers register exit handlers that must find it mapped.
void* openEgl() {
  // A failed load is remembered too: later calls get the same null without another try.
  static void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
  return library;
}

bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t length = std::strlen(name);
  // Only whole words count: in "ABC AB" a search for AB passes over offset 0, where C follows, and
  // matches at offset 4.
  for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
  return false;
}

// " (EGL error 0x....)" for the last EGL error, nothing when there is none.
std::string eglErrorText(EglFunctions& egl) {
  // Reading the error also clears it, so it is fetched once and kept.
  const EGLint error = egl.getError ? egl.getError() : EGL_SUCCESS;
  if (error == EGL_SUCCESS) return "";
  char text[32];
  std::snprintf(text, sizeof text, " (EGL error 0x%04X)", static_cast<unsigned>(error));
  return text;
}

// A display of the surfaceless platform, else of the first device; initialised.
EGLDisplay openDisplay(EglFunctions& egl, std::string& error) {
  // Without a display this lists the client extensions, or gives null where EGL cannot list them;
  // hasExtension() takes null as none.
  const char* clientExtensions = egl.queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!egl.getPlatformDisplay) {
    error = "EGL offers no platform displays (EGL_EXT_platform_base)";
    return EGL_NO_DISPLAY;
  }
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLint major = 0, minor = 0;
  if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    display = egl.getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // A display that cannot be initialised is no failure yet: the device platform is tried next.
    if (display != EGL_NO_DISPLAY && egl.initialize(display, &major, &minor)) return display;
  }
  if (hasExtension(clientExtensions, "EGL_EXT_platform_device") && egl.queryDevices) {
    EGLDeviceEXT device = nullptr;
    EGLint count = 0;
    if (egl.queryDevices(1, &device, &count) && count > 0) {
      display = egl.getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
      if (display != EGL_NO_DISPLAY && egl.initialize(display, &major, &minor)) return display;
    }
  }
  error = "no EGL driver offers a headless display (Mesa's surfaceless platform or an EGL device)" +
          eglErrorText(egl);
  return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::create(std::string& error) {
  void* library = openEgl();
  if (!library) {
    error = "libEGL.so.1 cannot be loaded (" + std::string(dlerror() ? dlerror() : "not found") + ")";
    return nullptr;
  }
  auto egl = std::make_unique<EglFunctions>();
  egl->getProcAddress = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(library, "eglGetProcAddress"));
  if (!egl->getProcAddress) {
    error = "libEGL.so.1 lacks eglGetProcAddress";
    return nullptr;
  }
  // Takes the pointer type from the slot itself, so a slot and its cast cannot disagree.
  auto find = [&](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(egl->getProcAddress(name));
    return slot != nullptr;
  };
  if (!find(egl->queryString, "eglQueryString") || !find(egl->getError, "eglGetError") ||
      !find(egl->initialize, "eglInitialize") || !find(egl->bindApi, "eglBindAPI") ||
      !find(egl->chooseConfig, "eglChooseConfig") || !find(egl->createContext, "eglCreateContext") ||
      !find(egl->destroyContext, "eglDestroyContext") || !find(egl->makeCurrent, "eglMakeCurrent") ||
      !find(egl->currentContext, "eglGetCurrentContext") || !find(egl->currentDisplay, "eglGetCurrentDisplay") ||
      !find(egl->currentSurface, "eglGetCurrentSurface")) {
    error = "libEGL.so.1 lacks an EGL 1.4 function";
    return nullptr;
  }
  // The results are ignored because openDisplay() tests both entries for null.
  find(egl->getPlatformDisplay, "eglGetPlatformDisplayEXT");
  find(egl->queryDevices, "eglQueryDevicesEXT");

  // The constructor is private, so make_unique cannot be used.
  std::unique_ptr<EglContext> context(new EglContext);
  context->display_ = openDisplay(*egl, error);
  if (context->display_ == EGL_NO_DISPLAY) return nullptr;
  // A thread starts with OpenGL ES bound, and eglCreateContext makes a context of the bound API.
  if (!egl->bindApi(EGL_OPENGL_API)) {
    error = "the EGL driver offers no desktop OpenGL";
    return nullptr;
  }
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // With no match the context is asked for without a config, which some drivers accept.
  if (!egl->chooseConfig(context->display_, configAttributes, &config, 1, &configs) || configs < 1) config = nullptr;
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  context->context_ = egl->createContext(context->display_, config, EGL_NO_CONTEXT, contextAttributes);
  if (context->context_ == EGL_NO_CONTEXT) {
    error = "the EGL driver cannot create an OpenGL 3.3 core context" + eglErrorText(*egl);
    return nullptr;
  }
  // Handed over last: on every earlier return context_ is unset, so the destructor does not call
  // through the null egl_.
  context->egl_ = std::move(egl);
  return context;
}

EglContext::~EglContext() {
  // The display stays initialised: other contexts of the process share it.
  if (context_ != EGL_NO_CONTEXT) egl_->destroyContext(display_, context_);
}

bool EglContext::makeCurrent() {
  egl_->bindApi(EGL_OPENGL_API);
  // Saved before the switch. A second call without release() would save this context itself, and
  // the caller's would be lost.
  previousContext_ = egl_->currentContext();
  previousDisplay_ = egl_->currentDisplay();
  previousDraw_ = egl_->currentSurface(EGL_DRAW);
  previousRead_ = egl_->currentSurface(EGL_READ);
  return egl_->makeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void EglContext::release() {
  egl_->bindApi(EGL_OPENGL_API);
  // When nothing or this same context was current before, the thread is left with none.
  if (previousContext_ != EGL_NO_CONTEXT && previousContext_ != context_)
    egl_->makeCurrent(previousDisplay_, previousDraw_, previousRead_, previousContext_);
  else
    egl_->makeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  previousContext_ = EGL_NO_CONTEXT;
}

void* EglContext::procAddress(const char* name) const {
  return reinterpret_cast<void*>(egl_->getProcAddress(name));
}

}  // namespace mvn::engine::gl
