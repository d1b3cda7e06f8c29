// Fuzzes description parsing: any text must give a package (possibly empty) whose graphs and instances
// can be used and destroyed.
#include "morvane/framework/package.h"
#include "morvane/framework/preset.h"
#include "morvane/framework/visibleif.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace MorvaneAir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  OutputOptions options;
  options.mAllowedFormats = 0x60F;
  PackageDesc* package = newObject<PackageDesc>("", 0, text.c_str(), options);
  {
    GraphInstances instances;
    createGraphInstances(instances, *package);
    for (const auto& instance : instances) {
      for (const auto& input : instance->getInputs()) isInputVisible(*input);
      for (const Preset& preset : instance->mDesc.mPresets) preset.apply(*instance, Preset::Apply_Reset);
    }
  }
  deleteObject(package);
  return 0;
}
