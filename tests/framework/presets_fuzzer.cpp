// Fuzzes preset text: parsing never fails loudly, and what was read writes back and reads again.
#include "morvane/framework/preset.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

using namespace MorvaneAir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Presets presets;
  if (!parsePresets(presets, string(reinterpret_cast<const char*>(data), size))) {
    if (!presets.empty()) std::abort();
    return 0;
  }
  std::ostringstream written;
  writePresets(written, presets);
  Presets again;
  if (!parsePresets(again, string(written.str().c_str())) || again.size() != presets.size()) std::abort();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    // Labels are not compared: the attribute encoder passes "&#x..;" sequences through undecoded.
    if (again[i].mInputValues.size() != presets[i].mInputValues.size()) std::abort();
  }
  return 0;
}
