// Building blocks of the GPU computations: node inputs bound as textures or constants, result textures,
// and phases that draw a result band of rows after band of rows.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "gl/device.h"
#include "operation.h"

namespace mvn::engine::gl {

// How a program reads one of its four inputs: a constant, a grayscale or a colour texture.
struct Source {
  std::shared_ptr<const NodeImage> image;  // kept alive while the computation reads it
  const Texture* texture = nullptr;
  int kind = 0;  // 0 constant, 1 grayscale texture, 2 colour texture
  std::array<float, 4> constant{};
};

// A node result as an input. `missing` is read where there is no input: red, green and blue, with an
// alpha of `missingAlpha`; a value reads as its components.
Source sourceOf(std::shared_ptr<const NodeImage> image, float missing, float missingAlpha = 1.f);
// A texture of the device read as a colour input.
Source textureSource(std::shared_ptr<const Texture> texture);

const Texture& textureOf(const NodeImage& image);
// A result of the node's size with one (R32F) or four (RGBA32F) channels.
std::shared_ptr<NodeImage> newResult(Device& device, const ResolvedNode& node, int channels);

// A program: its family's fragment source, specialised by constants fixed when it is compiled (an
// operation's mode, say), so that each pixel runs only the code of its own case.
struct Shader {
  const char* family;
  std::string (*source)();
  std::vector<std::pair<std::string, int>> constants;
};

// A phase that draws rows of `target` with `shader`, `sources` bound as inputs 0.. (their kinds are
// constants of the program too) and the program's uniforms set by `setup`.
Phase drawPhase(std::shared_ptr<Device> device, std::shared_ptr<const Texture> target, Shader shader,
                std::vector<Source> sources, std::function<void(Program&)> setup);
// The same, drawing into a node result.
Phase drawPhase(std::shared_ptr<Device> device, const NodeImage& target, Shader shader, std::vector<Source> sources,
                std::function<void(Program&)> setup);

}  // namespace mvn::engine::gl
