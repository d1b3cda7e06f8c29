// Version texts of the loaded engine and of the archive linker.
#pragma once

#include <string>

namespace Qor {
namespace Maya {
namespace Core {

// "major.minor.patch" and "0x" + build hash; empty while no engine is loaded.
std::string getMorvaneEngineVersion();
std::string getMorvaneEngineHash();
std::string getMorvaneLinkerVersion();
std::string getMorvaneLinkerHash();

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
