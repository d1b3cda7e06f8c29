// The engine library of the build, opened for the renderer.
#pragma once

#include <string>

namespace mvn::mvnar {

class EngineLibrary {
public:
  // Opens libmorvane_sse2_blend.so.1 from the module's bin folder beside the tool's own folder.
  EngineLibrary();
  ~EngineLibrary();
  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;

  void* handle() const { return mHandle; }
  const std::string& error() const { return mError; }

private:
  void* mHandle = nullptr;
  std::string mError;
};

}  // namespace mvn::mvnar
