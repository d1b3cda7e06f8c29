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

// One level as float channels: each channel is a plane of the level's size or a constant. Channels
// that read the same plane share it, so a grey node's red, green and blue are averaged once per level.
struct FloatLevel {
  int width = 0, height = 0;
  std::array<const float*, 4> plane{};  // null: the channel is constant[c]
  std::array<float*, 4> made{};         // the planes this level makes itself, once per distinct plane
  std::array<float, 4> constant{};
  std::vector<BufferPool::Block> owned;
};

// Where level 0's channel c comes from, through the flip and the range mapping of a remapped channel.
struct ChannelOrigin {
  ChannelReader reader;
  bool mapped = false;
  float low = 0.f, high = 1.f;
  float map(float v) const { return mapped ? low + (high - low) * v : v; }
  bool sameAs(const ChannelOrigin& o) const {
    return reader.plane() == o.reader.plane() && mapped == o.mapped && low == o.low && high == o.high;
  }
};

// The channels an encoding reads: luminance needs red alone for a grey source, red, green and blue
// otherwise; alpha only when stored.
std::array<bool, 4> channelsRead(const PixelLayout& layout, bool grayscale) {
  switch (layout.layout) {
    case Layout::L: return {true, !grayscale, !grayscale, false};
    case Layout::RGBA: return {true, true, true, true};
    default: return {true, true, true, false};
  }
}

// A plane the level makes for channel c.
void makePlane(FloatLevel& level, int c, BufferPool* pool) {
  level.owned.push_back(BufferPool::acquire(pool, static_cast<size_t>(level.width) * level.height));
  level.made[c] = level.owned.back().get();
  level.plane[c] = level.made[c];
}

// Level 0: the sources as they are when nothing moves or maps them, otherwise composed into planes.
FloatLevel baseLevel(const std::array<ChannelOrigin, 4>& origins, const std::array<bool, 4>& read, int width,
                     int height, bool compose, BufferPool* pool) {
  FloatLevel level;
  level.width = width;
  level.height = height;
  for (int c = 0; c < 4; ++c) {
    if (!read[c]) continue;
    const ChannelOrigin& origin = origins[c];
    if (!origin.reader.plane()) {
      level.constant[c] = origin.map(origin.reader.constant());
      continue;
    }
    if (!compose) {
      level.plane[c] = origin.reader.plane();
      continue;
    }
    int shared = -1;
    for (int k = 0; k < c; ++k)
      if (read[k] && origins[k].reader.plane() && origins[k].sameAs(origin)) shared = k;
    if (shared >= 0) level.plane[c] = level.plane[shared];
    else makePlane(level, c, pool);
  }
  return level;
}

// The next level's layout: every distinct plane averaged into a plane of its own, constants averaged
// as the planes would be.
FloatLevel nextLevel(const FloatLevel& from, int width, int height, BufferPool* pool) {
  FloatLevel level;
  level.width = width;
  level.height = height;
  for (int c = 0; c < 4; ++c) {
    if (!from.plane[c]) {
      const float v = from.constant[c];
      level.constant[c] = 0.25f * (v + v + v + v);
      continue;
    }
    int shared = -1;
    for (int k = 0; k < c; ++k)
      if (from.plane[k] == from.plane[c]) shared = k;
    if (shared >= 0) level.plane[c] = level.plane[shared];
    else makePlane(level, c, pool);
  }
  return level;
}

void downsampleRows(const float* src, int fromWidth, int fromHeight, float* dst, int width, int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    const float* ra = src + static_cast<size_t>(std::min(2 * y, fromHeight - 1)) * fromWidth;
    const float* rb = src + static_cast<size_t>(std::min(2 * y + 1, fromHeight - 1)) * fromWidth;
    float* out = dst + static_cast<size_t>(y) * width;
    if (2 * width <= fromWidth) {
      for (int x = 0; x < width; ++x) out[x] = 0.25f * (ra[2 * x] + ra[2 * x + 1] + rb[2 * x] + rb[2 * x + 1]);
    } else {
      for (int x = 0; x < width; ++x) {
        const int xa = std::min(2 * x, fromWidth - 1), xb = std::min(2 * x + 1, fromWidth - 1);
        out[x] = 0.25f * (ra[xa] + ra[xb] + rb[xa] + rb[xb]);
      }
    }
  }
}

// Encodes rows [y0, y1) of a level; constant channels read from a row filled with their value.
void encodeLevelRows(const PixelLayout& layout, const FloatLevel& level, bool grayscale, uint8_t* destination,
                     int y0, int y1) {
  std::array<std::vector<float>, 4> constantRows;
  for (int y = y0; y < y1; ++y) {
    const float* row[4];
    for (int c = 0; c < 4; ++c) {
      if (level.plane[c]) {
        row[c] = level.plane[c] + static_cast<size_t>(y) * level.width;
        continue;
      }
      if (constantRows[c].empty()) constantRows[c].assign(level.width, level.constant[c]);
      row[c] = constantRows[c].data();
    }
    encodePixels(layout, row, grayscale, level.width,
                 destination + static_cast<size_t>(y) * level.width * layout.pixelBytes());
  }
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

uint8_t* beginEncoding(const Evaluation& e, uint32_t output, int width, int height, const PixelLayout& layout,
                       int levelCount, size_t bytes, OutputEncoding& encoding) {
  auto* pixels = static_cast<uint8_t*>(e.context.allocatePixels(bytes));
  if (!pixels) return nullptr;
  encoding = OutputEncoding{};
  encoding.output = output;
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
  return pixels;
}

Produced prepareImageOutput(const Evaluation& e, uint32_t index, int width, int height, OutputEncoding& encoding) {
  const BinaryOutput& output = e.binary.outputs[index];
  PixelLayout layout;
  producedLayout(output.format, layout);  // validated when the binary was read

  // Where each channel comes from; the node results stay alive while the encoding reads them.
  auto keep = std::make_shared<std::vector<std::shared_ptr<const NodeImage>>>();
  std::array<ChannelOrigin, 4> origins;
  bool grayscale = false;
  if (output.remapped) {
    for (int c = 0; c < 4; ++c) {
      const ChannelSource& source = output.channels[c];
      if (source.output == ChannelSource::None || source.output >= e.binary.outputs.size()) {
        origins[c].reader = ChannelReader(nullptr, c, 0.f);
        continue;
      }
      auto image = evaluateNode(e, e.binary.outputs[source.output].node, width, height);
      if (!image) return Produced::Interrupted;
      keep->push_back(image);
      origins[c].reader = ChannelReader(image.get(), static_cast<int>(source.channel & 3), 0.f);
      origins[c].mapped = true;
      origins[c].low = source.rangeLow;
      origins[c].high = source.rangeHigh;
    }
  } else {
    auto image = evaluateNode(e, output.node, width, height);
    if (!image) return Produced::Interrupted;
    grayscale = image->channels == 1;
    keep->push_back(image);
    for (int c = 0; c < 4; ++c) origins[c].reader = ChannelReader(image.get(), c, c == 3 ? 1.f : 0.f);
  }
  const bool flipX = (output.flip & 1) != 0, flipY = (output.flip & 2) != 0;
  const bool compose = flipX || flipY || output.remapped;

  const int levelCount = mipLevelCount(width, height, output.mipmaps);
  const auto levels = levelsOf(width, height, levelCount, layout.pixelBytes());
  const Level& last = levels.back();
  const size_t bytes = last.offset + static_cast<size_t>(last.width) * last.height * layout.pixelBytes();

  // Float levels: level 0 read straight from the sources unless composed, each further level averaged
  // from the one before, in the channels the format stores only.
  BufferPool* pool = &e.context.pool();
  const auto read = channelsRead(layout, grayscale);
  auto floatLevels = std::make_shared<std::vector<FloatLevel>>();
  floatLevels->push_back(baseLevel(origins, read, width, height, compose, pool));
  for (int k = 1; k < levelCount; ++k)
    floatLevels->push_back(nextLevel(floatLevels->back(), levels[k].width, levels[k].height, pool));

  uint8_t* pixels = beginEncoding(e, index, width, height, layout, levelCount, bytes, encoding);
  if (!pixels) return Produced::OutOfMemory;

  // Rows [y0, y1) of level k: level 0 composed when it must be, each further level averaged from the
  // one before; encoded as soon as they are made.
  auto makeRows = [=](int k, int y0, int y1) {
    const Level& level = levels[k];
    const FloatLevel& current = (*floatLevels)[k];
    if (k == 0) {
      for (int c = 0; c < 4; ++c) {
        float* plane = current.made[c];
        if (!plane) continue;
        const ChannelOrigin& origin = origins[c];
        for (int y = y0; y < y1; ++y) {
          const size_t sy = static_cast<size_t>(flipY ? height - 1 - y : y) * width;
          float* row = plane + static_cast<size_t>(y) * width;
          if (flipX) {
            for (int x = 0; x < width; ++x) row[x] = origin.map(origin.reader[sy + (width - 1 - x)]);
          } else {
            for (int x = 0; x < width; ++x) row[x] = origin.map(origin.reader[sy + x]);
          }
        }
      }
    } else {
      const FloatLevel& before = (*floatLevels)[k - 1];
      for (int c = 0; c < 4; ++c)
        if (current.made[c])
          downsampleRows(before.plane[c], before.width, before.height, current.made[c], level.width, y0, y1);
    }
    encodeLevelRows(layout, current, grayscale, pixels + level.offset, y0, y1);
  };
  // Level 0 in bands of rows, each band going on with the rows of the next levels that its own rows
  // make (while the band's height and the image's halve evenly), so that most of the chain is made in
  // parallel and while its rows are in cache; the small levels left are made in one last step.
  const int bandHeight = bandRows(width, height);
  int inBands = 0;  // the last level made band by band
  while (inBands + 1 < levelCount && bandHeight % (2 << inBands) == 0 && height % (2 << inBands) == 0) ++inBands;
  NodeComputation& work = encoding.work.computation;
  work.result = NodeImage::constant({});
  Phase bands;
  bands.bands = (height + bandHeight - 1) / bandHeight;
  bands.run = [=](int band) {
    const int y0 = band * bandHeight, y1 = std::min(height, y0 + bandHeight);
    for (int k = 0; k <= inBands; ++k) makeRows(k, y0 >> k, y1 >> k);
  };
  work.phases.push_back(std::move(bands));
  if (inBands + 1 < levelCount) {
    Phase rest;
    rest.bands = 1;
    rest.run = [=](int) {
      for (int k = inBands + 1; k < levelCount; ++k) makeRows(k, 0, levels[k].height);
    };
    work.phases.push_back(std::move(rest));
  }
  // Levels are no longer needed once encoded; the one before feeds the next.
  work.finish = [floatLevels, keep] {
    floatLevels->clear();
    keep->clear();
  };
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
