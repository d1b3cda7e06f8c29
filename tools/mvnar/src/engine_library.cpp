/*
 * Opens the engine's shared library from a path relative to the running executable and closes it
 * on destruction; a failed open leaves a null handle and a message in mError.
 */
#include "mvnar/engine_library.h"

#include <dlfcn.h>

#include <filesystem>

namespace mvn::mvnar {

EngineLibrary::EngineLibrary() {
  std::error_code failure;
  const std::filesystem::path tool = std::filesystem::read_symlink("/proc/self/exe", failure);
  // For a tool at /a/bin/mvnar the two parent steps give /a, so the library is sought in
  // /a/module/bin.
  const std::filesystem::path path = tool.parent_path().parent_path() / "module" / "bin" / "libmorvane_sse2_blend.so.1";
  mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (mHandle == nullptr) mError = std::string("cannot open the engine library: ") + dlerror();
}

EngineLibrary::~EngineLibrary() {
  if (mHandle != nullptr) dlclose(mHandle);
}

}  // namespace mvn::mvnar
