/*
 * Keeps one process-wide settings record, fills it from "Key:value" lines in morvane.cfg and
 * starts the render engine from the result. The start-up path sets a default cache folder, lets
 * the file override it along with the other fields, then chooses the engine library and its memory
 * and core limits, so the file has to be read before the engine is loaded. Saving writes the plain
 * fields; the two Loaded fields are set while reading or loading and are not written. A handler
 * registered on first use saves the file, releases the engine and clears the shared pointer at
 * exit.
 */
#include "core/settings.h"

#include "core/fileio.h"
#include "core/folders.h"
#include "core/resolution.h"

#include <maya/MGlobal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Qor {
namespace Maya {
namespace Core {

namespace {

// The keys of the configuration file, in the order they are written.
enum ConfigKey {
  // The order here must match both ConfigKeys and the value list in writeConfig, because all three
  // are indexed by the same number.
  Key_EngineType, Key_MemoryAmount, Key_CoreCount, Key_GlobalWidth, Key_GlobalHeight, Key_LockResolution,
  Key_AutoBake, Key_Workflow, Key_BakeType, Key_CacheType, Key_CacheFolder, Key_BlockingRenders, Key_Count
};
const char* const ConfigKeys[Key_Count] = {"EngineType", "MemoryAmount", "CoreCount",   "GlobalWidth",
                                           "GlobalHeight", "LockResolution", "AutoBake", "Workflow",
                                           "BakeType",   "CacheType",    "CacheFolder", "BlockingRenders"};

// Longest line read at once; a longer one is read in pieces, each taken as a line.
constexpr std::size_t MaxLineLength = 1023;
// A configuration file is a few hundred bytes; anything beyond this is not one.
constexpr std::size_t MaxConfigSize = 1u << 20;

// Text that does not start with a number gives 0, and parsing stops at the first character that is
// not a digit: "12abc" gives 12.
int toInt(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// Values outside the range move to the nearest end: 100 with the range 512 to 65536 becomes 512.
int clampInt(int value, int low, int high) { return std::min(std::max(value, low), high); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Key index and value of one line, or false when the line sets nothing.
bool parseLine(char* line, int& key, std::string& value) {
  // Trimming works in place from the end, so "CoreCount: 8 \r\n" becomes "CoreCount: 8" and then
  // yields Key_CoreCount and "8".
  std::size_t length = std::strlen(line);
  while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n' || isBlank(line[length - 1])))
    line[--length] = '\0';
  char* start = line;
  while (isBlank(*start)) ++start;
  // Only the first colon separates, so a value such as a path may contain further colons.
  char* colon = std::strchr(start, ':');
  // Trailing blanks are already gone, so a key without a value stops here and its field keeps the
  // value it had.
  if (colon == nullptr || colon[1] == '\0') return false;
  const std::string name(start, colon);
  // The name must match exactly, including case. A name that is not found gives the end position,
  // which equals Key_Count.
  key = static_cast<int>(std::find(ConfigKeys, ConfigKeys + Key_Count, name) - ConfigKeys);
  if (key == Key_Count) return false;
  const char* text = colon + 1;
  while (isBlank(*text)) ++text;
  value = text;
  return !value.empty();
}

Settings* gSettings = nullptr;

// The pointer is cleared after the delete, so code that runs later in the shutdown gets null from
// existing() instead of a dangling record.
void releaseSettingsAtExit() {
  if (gSettings == nullptr) return;
  gSettings->saveAndRelease();
  delete gSettings;
  gSettings = nullptr;
}

}  // namespace

Settings& Settings::instance() {
  if (gSettings == nullptr) {
    gSettings = new Settings;
    std::atexit(&releaseSettingsAtExit);
  }
  return *gSettings;
}

Settings* Settings::existing() { return gSettings; }

bool Settings::initialize(const std::string& pluginFolder, const std::string& applicationFolder) {
  const std::string configPath = applicationFolder + "/morvane.cfg";
  createFolderChain(applicationFolder);
  const std::string cacheFolder = applicationFolder + "/baked_images";
  // Set before readConfig, so that a CacheFolder line in the file replaces this default.
  mCacheFolder = cacheFolder.c_str();
  createFolder(cacheFolder);
  readConfig(configPath);

  const std::string libraryPath =
      pluginFolder + "/../bin/" + (mEngineType == EngineType_GPU ? gpuEngineLibrary : cpuEngineLibrary);
  // Remembers which engine this load is for, apart from mEngineType, which is the value written to
  // the file.
  mLoadedEngineType = mEngineType;
  MorvaneAir::RenderOptions options;
  // The amount is in MiB and the engine takes bytes: 512 << 20 is 536870912.
  options.mMemoryBudget = mMemoryAmount << 20;
  options.mCpuCount = mCoreCount;
  options.mMaxNodeSize = 15;
  std::string error;
  switch (mEngine.load(libraryPath, options, error)) {
    case EngineHolder::LoadResult::Loaded: break;
    case EngineHolder::LoadResult::LibraryMissing:
      MGlobal::displayError(MString("Morvane - Cannot load the engine library ") + libraryPath.c_str() + ": " +
                            error.c_str());
      return false;
    // This failure also returns false, and as with a missing library the plug-in path stays unset
    // and no callbacks are attached.
    case EngineHolder::LoadResult::NoContext:
      MGlobal::displayError(MString("Morvane - The ") + (mEngineType == EngineType_GPU ? "GPU" : "CPU") +
                            " engine cannot run on this machine (see the message above)");
      return false;
  }
  mPluginPath = pluginFolder;
  // Callbacks are attached only for queued renders; GraphNode::requestRender tests the same flag,
  // so the two choices agree.
  if (!mLoadedBlockingRenders) mEngine.attachCallbacks();
  return true;
}

bool Settings::readConfig(const std::string& path) {
  std::string text;
  if (!readRegularFile(path, MaxConfigSize, text)) return false;
  // Values are collected first and applied afterwards in a fixed order, so the order of lines in
  // the file does not matter.
  std::string values[Key_Count];
  bool present[Key_Count] = {};
  char line[MaxLineLength + 1];
  for (std::size_t start = 0; start < text.size();) {
    // One line with its newline, or a piece of at most MaxLineLength characters of a longer one.
    const std::size_t newline = text.find('\n', start);
    // For "A:1\nB:2" the first length is 4, newline included, and the second is 3, up to the end
    // of the text. The limit leaves room for the terminator in the buffer.
    const std::size_t length = std::min((newline == std::string::npos ? text.size() : newline + 1) - start, MaxLineLength);
    text.copy(line, length, start);
    line[length] = '\0';
    start += length;
    int key = Key_Count;
    std::string value;
    // The first line that sets a key wins; later duplicates are ignored.
    if (parseLine(line, key, value) && !present[key]) {
      present[key] = true;
      values[key] = value;
    }
  }

  if (present[Key_EngineType]) {
    mEngineType = static_cast<EngineType>(clampInt(toInt(values[Key_EngineType]), 0, 1));
    mLoadedEngineType = mEngineType;
  }
  if (present[Key_MemoryAmount])
    mMemoryAmount = static_cast<std::uint64_t>(clampInt(toInt(values[Key_MemoryAmount]), 512, 65536));
  if (present[Key_CoreCount]) mCoreCount = static_cast<std::uint64_t>(std::max(toInt(values[Key_CoreCount]), 1));
  if (present[Key_GlobalWidth]) mGlobalResolutionW = qorMayaConvertPowerOfTwo(toInt(values[Key_GlobalWidth]));
  if (present[Key_GlobalHeight]) mGlobalResolutionH = qorMayaConvertPowerOfTwo(toInt(values[Key_GlobalHeight]));
  if (present[Key_LockResolution]) mLockResolution = toInt(values[Key_LockResolution]) != 0;
  if (present[Key_AutoBake]) mAutoBake = toInt(values[Key_AutoBake]) != 0;
  if (present[Key_Workflow]) mWorkflow = values[Key_Workflow].c_str();
  // File and cache types are kept within 0 to 2, so a damaged number cannot select anything else.
  if (present[Key_BakeType]) mFiletype = static_cast<std::uint32_t>(clampInt(toInt(values[Key_BakeType]), 0, 2));
  if (present[Key_CacheType]) mCacheType = static_cast<std::uint32_t>(clampInt(toInt(values[Key_CacheType]), 0, 2));
  if (present[Key_CacheFolder]) mCacheFolder = values[Key_CacheFolder].c_str();
  if (present[Key_BlockingRenders]) {
    mBlockingRenders = toInt(values[Key_BlockingRenders]) != 0;
    mLoadedBlockingRenders = mBlockingRenders;
  }
  return true;
}

void Settings::writeConfig(const std::string& path) const {
  const std::string lines[Key_Count] = {
      std::to_string(static_cast<int>(mEngineType)), std::to_string(mMemoryAmount),
      std::to_string(mCoreCount),                    std::to_string(mGlobalResolutionW),
      std::to_string(mGlobalResolutionH),            mLockResolution ? "1" : "0",
      mAutoBake ? "1" : "0",                         mWorkflow.asChar(),
      std::to_string(mFiletype),                     std::to_string(mCacheType),
      mCacheFolder.asChar(),                         mBlockingRenders ? "1" : "0"};

  // An empty value is written as a bare "Key:", which parseLine skips when the file is read again.
  std::string text;
  // A value ends at its first line break, so that no text can write further keys.
  for (int key = 0; key < Key_Count; ++key)
    text += std::string(ConfigKeys[key]) + ":" + lines[key].substr(0, lines[key].find_first_of("\r\n")) + "\n";
  // Beside the configuration and renamed over it: a crash or a full disk never leaves a truncated file.
  writeFileAtomically(path, text);
}

void Settings::saveAndRelease() {
  const std::string applicationFolder = getApplicationFolder();
  // The folder may have been removed since start-up, and the file can only be written into an
  // existing one.
  createFolderChain(applicationFolder);
  writeConfig(applicationFolder + "/morvane.cfg");
  mEngine.release();
}

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
