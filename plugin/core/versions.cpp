/*
 * Turns version numbers and build hashes into display text for the engine and the linker. The
 * engine pair asks the renderer held by the settings record, while the linker pair calls the
 * linker directly and works without an engine.
 */
#include "core/versions.h"

#include "core/settings.h"

#include "morvane_linker.h"

#include <cstdio>

namespace Qor {
namespace Maya {
namespace Core {

namespace {

std::string versionText(unsigned int major, unsigned int minor, unsigned int patch) {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::string hashText(unsigned int hash) {
  // "0x", at most eight digits and the terminator take 11 characters. There is no zero padding:
  // 255 gives "0xFF".
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", hash);
  return text;
}

const MorvaneAir::Renderer* loadedRenderer() { return Settings::instance().mEngine.renderer(); }

}  // namespace

std::string getMorvaneEngineVersion() {
  const MorvaneAir::Renderer* renderer = loadedRenderer();
  if (renderer == nullptr) return std::string();
  const MorvaneAir::EngineVersion version = renderer->getCurrentVersion();
  return versionText(version.major, version.minor, version.patch);
}

std::string getMorvaneEngineHash() {
  const MorvaneAir::Renderer* renderer = loadedRenderer();
  return renderer == nullptr ? std::string() : hashText(renderer->getCurrentVersion().buildHash);
}

std::string getMorvaneLinkerVersion() {
  MorvaneLinkerVersion version{};
  // A result other than 0 means failure and gives an empty text, not "0.0.0".
  if (morvaneLinkerGetCurrentVersion(&version) != 0) return std::string();
  return versionText(version.major, version.minor, version.patch);
}

std::string getMorvaneLinkerHash() {
  MorvaneLinkerVersion version{};
  if (morvaneLinkerGetCurrentVersion(&version) != 0) return std::string();
  return hashText(version.buildHash);
}

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
