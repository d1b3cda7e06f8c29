#include "outputencoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "context.h"

namespace mvn::engine {

namespace {

using asm_::BinaryOutput;
using asm_::ChannelSource;

struct Level {
  int width, height;
  size_t offset;  // bytes from the start of the texture
};

std::vector<Level> levelsOf(int width, int height, int count, int pixelBytes) {
  std::vector<Level> levels;
  size_t offset = 0;
  for (int k = 0; k < count; ++k) {
    Level level{std::max(1, width >> k), std::max(1, height >> k), offset};
    offset += static_cast<size_t>(level.width) * level.height * pixelBytes;
    levels.push_back(level);
  }
  return levels;
}

// Level 0 in float planes: the node's channels, or the remapped sources, read through the flip.
struct Composer {
  std::array<ChannelReader, 4> readers;
  std::array<float, 4> low{}, high{};
  std::array<bool, 4> mapped{};
  std::vector<std::shared_ptr<const NodeImage>> keep;
  int width = 0, height = 0;
  bool flipX = false, flipY = false;

  float at(int c, int x, int y) const {
    int sx = flipX ? width - 1 - x : x, sy = flipY ? height - 1 - y : y;
    float v = readers[c][static_cast<size_t>(sy) * width + sx];
    return mapped[c] ? low[c] + (high[c] - low[c]) * v : v;
  }
};

void downsample(const NodeImage& from, NodeImage& to, int y0, int y1) {
  for (int c = 0; c < 4; ++c) {
    const float* src = from.plane(c);
    float* dst = to.plane(c);
    for (int y = y0; y < y1; ++y) {
      int ya = std::min(2 * y, from.height - 1), yb = std::min(2 * y + 1, from.height - 1);
      for (int x = 0; x < to.width; ++x) {
        int xa = std::min(2 * x, from.width - 1), xb = std::min(2 * x + 1, from.width - 1);
        dst[static_cast<size_t>(y) * to.width + x] =
            0.25f * (src[static_cast<size_t>(ya) * from.width + xa] + src[static_cast<size_t>(ya) * from.width + xb] +
                     src[static_cast<size_t>(yb) * from.width + xa] + src[static_cast<size_t>(yb) * from.width + xb]);
      }
    }
  }
}

void encodeRows(const PixelLayout& layout, const NodeImage& level, bool grayscale, uint8_t* destination, int y0,
                int y1) {
  const size_t start = static_cast<size_t>(y0) * level.width, count = static_cast<size_t>(y1 - y0) * level.width;
  const float* planes[4] = {level.plane(0) + start, level.plane(1) + start, level.plane(2) + start,
                            level.plane(3) + start};
  encodePixels(layout, planes, grayscale, count, destination + start * layout.pixelBytes());
}

}  // namespace

int mipLevelCount(int width, int height, uint32_t requested) {
  int full = 1;
  for (int side = std::max(width, height); side > 1; side >>= 1) ++full;
  return requested == 0 ? full : std::min<int>(full, static_cast<int>(std::min<uint32_t>(requested, 255)));
}

uint64_t textureBytes(const BinaryOutput& output, int width, int height) {
  PixelLayout layout;
  producedLayout(output.format, layout);
  const auto levels = levelsOf(width, height, mipLevelCount(width, height, output.mipmaps), layout.pixelBytes());
  const Level& last = levels.back();
  return last.offset + static_cast<uint64_t>(last.width) * last.height * layout.pixelBytes();
}

uint64_t workingMemory(const BinaryOutput& output, int width, int height) {
  const uint64_t nodes = 2 * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 * sizeof(float);
  return nodes + (output.type == asm_::IOType::Image ? textureBytes(output, width, height) : 0);
}

Produced prepareImageOutput(const Evaluation& e, uint32_t index, int width, int height, OutputEncoding& encoding) {
  const BinaryOutput& output = e.binary.outputs[index];
  PixelLayout layout;
  producedLayout(output.format, layout);  // validated when the binary was read

  auto composer = std::make_shared<Composer>();
  composer->width = width;
  composer->height = height;
  composer->flipX = (output.flip & 1) != 0;
  composer->flipY = (output.flip & 2) != 0;
  bool grayscale = false;
  if (output.remapped) {
    for (int c = 0; c < 4; ++c) {
      const ChannelSource& source = output.channels[c];
      if (source.output == ChannelSource::None || source.output >= e.binary.outputs.size()) {
        composer->readers[c] = ChannelReader(nullptr, c, 0.f);
        continue;
      }
      auto image = evaluateNode(e, e.binary.outputs[source.output].node, width, height);
      if (!image) return Produced::Interrupted;
      composer->keep.push_back(image);
      composer->readers[c] = ChannelReader(image.get(), static_cast<int>(source.channel & 3), 0.f);
      composer->mapped[c] = true;
      composer->low[c] = source.rangeLow;
      composer->high[c] = source.rangeHigh;
    }
  } else {
    auto image = evaluateNode(e, output.node, width, height);
    if (!image) return Produced::Interrupted;
    grayscale = image->channels == 1;
    composer->keep.push_back(image);
    for (int c = 0; c < 4; ++c) composer->readers[c] = ChannelReader(image.get(), c, c == 3 ? 1.f : 0.f);
  }

  const int levelCount = mipLevelCount(width, height, output.mipmaps);
  const auto levels = levelsOf(width, height, levelCount, layout.pixelBytes());
  const Level& last = levels.back();
  const size_t bytes = last.offset + static_cast<size_t>(last.width) * last.height * layout.pixelBytes();
  auto* pixels = static_cast<uint8_t*>(e.context.allocatePixels(bytes));
  if (!pixels) return Produced::OutOfMemory;

  encoding = OutputEncoding{};
  encoding.output = index;
  encoding.width = width;
  encoding.height = height;
  encoding.texture.platform = MORVANE_PLATFORM_MEMORY;
  MorvaneTexture& texture = encoding.texture.data.memory;
  texture.pixels = pixels;
  texture.width = static_cast<uint16_t>(width);
  texture.height = static_cast<uint16_t>(height);
  texture.format = static_cast<uint8_t>(layout.format);
  texture.channelOrder = 0xE4;
  texture.mipCount = static_cast<uint8_t>(levelCount);

  // One phase per level: level 0 composed from the sources, each further level averaged from the one
  // before; each level encoded band by band as it is made.
  auto floatLevels = std::make_shared<std::vector<std::shared_ptr<NodeImage>>>();
  for (const Level& level : levels) floatLevels->push_back(NodeImage::image(level.width, level.height, 4));
  NodeComputation& work = encoding.work.computation;
  work.result = NodeImage::constant({});
  for (int k = 0; k < levelCount; ++k) {
    const Level level = levels[k];
    work.phases.push_back(rowPhase(level.width, level.height, [=](int y0, int y1) {
      NodeImage& current = *(*floatLevels)[k];
      if (k == 0) {
        for (int c = 0; c < 4; ++c)
          for (int y = y0; y < y1; ++y) {
            float* row = current.plane(c) + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) row[x] = composer->at(c, x, y);
          }
      } else {
        downsample(*(*floatLevels)[k - 1], current, y0, y1);
      }
      encodeRows(layout, current, grayscale, pixels + level.offset, y0, y1);
    }));
  }
  // Levels are no longer needed once encoded; the one before feeds the next.
  work.finish = [floatLevels] { floatLevels->clear(); };
  return Produced::Done;
}

Produced runImageOutput(const Evaluation& e, OutputEncoding& encoding) {
  return runComputation(e, encoding.work) ? Produced::Done : Produced::Interrupted;
}

Produced produceValueOutput(const Evaluation& e, uint32_t index, int width, int height, uint8_t bytes[16]) {
  const BinaryOutput& output = e.binary.outputs[index];
  auto result = evaluateNode(e, output.node, width, height);
  if (!result) return Produced::Interrupted;
  std::memset(bytes, 0, 16);
  const int n = asm_::componentCount(output.type);
  for (int k = 0; k < n; ++k) {
    float v = result->isValue() ? result->value[k] : 0.f;
    if (asm_::isIntKind(output.type)) {
      int32_t i = std::isfinite(v) ? static_cast<int32_t>(std::lround(std::clamp(v, -2.147e9f, 2.147e9f))) : 0;
      std::memcpy(bytes + 4 * k, &i, 4);
    } else {
      std::memcpy(bytes + 4 * k, &v, 4);
    }
  }
  return Produced::Done;
}

}  // namespace mvn::engine
