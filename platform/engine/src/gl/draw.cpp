/*
 * Turns node inputs into shader sources and shader draws into phases that run one band of rows at
 * a time. Building a phase only fixes the program's key and the band count; the program is
 * fetched, compiled if need be, and its uniforms are set when a band runs. A phase holds its own
 * references to the device, the target and the inputs, so it may run after its builder has
 * returned.
 */
#include "gl/draw.h"

#include <algorithm>

namespace mvn::engine::gl {

namespace {

// Rows per band: about a million pixels, so that a stop is honoured between draws of a large image
// (four bands of a 2048 x 2048 node) while each draw stays large enough for a device to fill.
constexpr int BandPixels = 1 << 20;

}  // namespace

Source sourceOf(std::shared_ptr<const NodeImage> image, float missing, float missingAlpha) {
  Source s;
  if (!image) {
    s.constant = {missing, missing, missing, missingAlpha};
  } else if (image->isValue()) {
    s.constant = image->value;
  } else {
    s.texture = &textureOf(*image);
    s.kind = image->channels == 1 ? 1 : 2;
  }
  s.image = std::move(image);
  return s;
}

Source textureSource(std::shared_ptr<const Texture> texture) {
  Source s;
  s.texture = texture.get();
  s.kind = 2;
  // The size is read first because the move below may empty the pointer before the other arguments
  // are evaluated.
  const int width = texture->width(), height = texture->height();
  s.image = NodeImage::onDevice(width, height, 4, std::move(texture));
  return s;
}

// The cast is unchecked: the image must hold a texture of this back end, not a constant.
const Texture& textureOf(const NodeImage& image) { return static_cast<const Texture&>(*image.device); }

std::shared_ptr<NodeImage> newResult(Device& device, const ResolvedNode& node, int channels) {
  return NodeImage::onDevice(node.width, node.height, channels,
                             device.texture(node.width, node.height, channels == 1 ? GL_R32F : GL_RGBA32F));
}

Phase drawPhase(std::shared_ptr<Device> device, std::shared_ptr<const Texture> target, Shader shader,
                std::vector<Source> sources, std::function<void(Program&)> setup) {
  for (size_t k = 0; k < sources.size(); ++k) shader.constants.emplace_back("uKind" + std::to_string(k), sources[k].kind);
  std::string key = shader.family, defines;
  for (const auto& [name, value] : shader.constants) {
    key += " " + name + "=" + std::to_string(value);
    defines += "#define " + name + " " + std::to_string(value) + "\n";
  }
  auto source = [generate = shader.source, defines] {
    std::string text = generate();
    text.insert(text.find('\n') + 1, defines);  // after the version line
    return text;
  };
  const int width = target->width(), height = target->height();
  // A width of 4096 gives 256 rows a band; a width over BandPixels still gives one row, and a
  // height of 0 gives no bands.
  const int rows = std::clamp(BandPixels / std::max(width, 1), 1, std::max(height, 1));
  Phase phase;
  phase.bands = (height + rows - 1) / rows;
  phase.run = [=](int band) {
    Program& p = device->program(key, source);
    p.set2("uSize", width, height);
    // All four inputs are set for every band, since another phase sharing the program or the
    // texture units may have run in between.
    for (size_t k = 0; k < 4; ++k) {
      const std::string n = std::to_string(k);
      const Source* s = k < sources.size() ? &sources[k] : nullptr;
      device->bind(static_cast<int>(k), s ? s->texture : nullptr);
      p.set(("uTex" + n).c_str(), static_cast<int>(k));
      p.set(("uConst" + n).c_str(), s ? s->constant : std::array<float, 4>{});
    }
    if (setup) setup(p);
    const int y0 = band * rows;
    device->drawRows(*target, y0, std::min(height, y0 + rows));
  };
  return phase;
}

Phase drawPhase(std::shared_ptr<Device> device, const NodeImage& target, Shader shader, std::vector<Source> sources,
                std::function<void(Program&)> setup) {
  auto texture = std::static_pointer_cast<const Texture>(target.device);
  return drawPhase(std::move(device), std::move(texture), std::move(shader), std::move(sources), std::move(setup));
}

}  // namespace mvn::engine::gl
