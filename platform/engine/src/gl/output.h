// Image outputs on the GPU: level 0 composed from the output's channel sources (flipped and mapped),
// each further level averaged from the one before, every level encoded into the output's pixel format
// by a shader, and the levels read back once into the texture the client receives.
#pragma once

#include <memory>

#include "gl/device.h"
#include "outputencoder.h"

namespace mvn::engine::gl {

Produced prepareImageOutput(const std::shared_ptr<Device>& device, const Evaluation& evaluation, uint32_t output,
                            int width, int height, OutputEncoding& encoding);

}  // namespace mvn::engine::gl
