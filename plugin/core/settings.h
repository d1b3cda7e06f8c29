// The global settings record of the plug-in, its configuration file "morvane.cfg" and the shared engine.
#pragma once

#include "core/engineholder.h"

#include <maya/MString.h>

#include <cstdint>
#include <string>

namespace Qor {
namespace Maya {
namespace Core {

enum EngineType : int { EngineType_CPU = 0, EngineType_GPU = 1 };

class Settings {
public:
  static constexpr const char* pluginVersion = "2.1.0";
  static constexpr const char* cpuEngineLibrary = "libmorvane_sse2_blend.so.1";
  static constexpr const char* gpuEngineLibrary = "libmorvane_ogl3_blend.so.1";

  // The process-wide record, created with the defaults on first use; at library exit the configuration
  // is written once more and the engine released.
  static Settings& instance();
  // The record if it exists; for code that may run while the library shuts down.
  static Settings* existing();

  Settings() = default;
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // Reads the configuration, sets the cache folder, loads the engine and creates the renderer; false
  // when the engine library could not be opened (the reason is shown to the user).
  bool initialize(const std::string& pluginFolder, const std::string& applicationFolder);
  // False (and nothing changed) when the file cannot be opened.
  bool readConfig(const std::string& path);
  // Written to a temporary file in the same folder, then renamed over `path`; nothing on failure.
  void writeConfig(const std::string& path) const;
  // Writes the configuration into the application folder, destroys the renderer, closes the library.
  void saveAndRelease();

  EngineType mEngineType = EngineType_CPU;
  std::uint64_t mMemoryAmount = 512;
  std::uint64_t mCoreCount = 32;
  std::uint32_t mGlobalResolutionW = 512;
  std::uint32_t mGlobalResolutionH = 512;
  bool mLockResolution = true;
  bool mAutoBake = true;
  MString mWorkflow = "Arnold";
  std::uint32_t mFiletype = 0;
  std::uint32_t mCacheType = 0;
  MString mCacheFolder;
  bool mBlockingRenders = false;
  const char* mVersion = pluginVersion;
  int mLoadedEngineType = EngineType_CPU;
  bool mLoadedBlockingRenders = false;
  EngineHolder mEngine;
  std::string mPluginPath;
};

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
