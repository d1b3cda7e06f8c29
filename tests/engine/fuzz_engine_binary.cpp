// libFuzzer target: arbitrary bytes as an engine binary. A binary the engine accepts is rendered small
// (every output, 16 pixels a side at most) and its textures are handed back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "morvane_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MorvaneContext* context = [] {
    MorvaneContext* c = nullptr;
    MorvaneContextData contextData{};
    morvaneContextInitImpl(&c, &contextData, MORVANE_API_VERSION, MORVANE_PLATFORM_MEMORY);
    return c;
  }();
  MorvaneResources resources{};
  resources.memoryBudget = 1u << 20;
  MorvaneHandle* handle = nullptr;
  if (morvaneHandleInit(&handle, context, data, size, &resources) != 0) return 0;
  morvaneHandleSetMaxNodeSize(handle, 4, 4);
  MorvaneHandleDesc desc{};
  morvaneHandleGetDesc(handle, &desc);
  std::vector<uint32_t> outputs;
  for (uint32_t k = 0; k < desc.outputCount; ++k) outputs.push_back(k);
  morvaneHandlePushOutputs(handle, 0, outputs.data(), static_cast<uint32_t>(outputs.size()), nullptr);
  morvaneHandleStart(handle, 0);
  for (uint32_t k = 0; k < desc.outputCount; ++k) {
    TextureAgnostic texture{};
    if (morvaneHandleGetOutputs(handle, MORVANE_GET_TEXTURE, k, 1, &texture) == 0)
      morvaneContextTextureRelease(context, &texture);
    uint8_t value[16];
    morvaneHandleGetOutputs(handle, MORVANE_GET_VALUE, k, 1, value);
  }
  morvaneHandleRelease(handle);
  return 0;
}
