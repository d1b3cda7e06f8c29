/*
 * Turns one output of a binary into a chain of GPU draws and a final read back. prepareImageOutput
 * evaluates the node images the output reads and collects them in Channels, which gives the
 * compose program its textures and constants. It queues one phase per mip level in the encoding's
 * computation. Each phase draws a float level and encodes it into an integer texture, and the next
 * phase reads that float level, so phases must run in order. The finish step comes last, since it
 * copies the encoded textures out.
 */
#include "gl/output.h"

#include <algorithm>

#include "gl/draw.h"
#include "gl/shaders.h"

namespace mvn::engine::gl {

namespace {

using asm_::BinaryOutput;
using asm_::ChannelSource;

// Where each channel of level 0 comes from: an input slot of the compose program and its component,
// or a constant; then the range mapping of a remapped channel.
struct Channels {
  std::vector<Source> slots;
  std::array<int, 4> slot{-1, -1, -1, -1}, component{}, mapped{};
  std::array<float, 4> constant{}, low{}, high{};
};

// Channel c of `image` read as component `from` (a grayscale image gives its value for red, green and
// blue and 1 for alpha; a value its component).
void readChannel(Channels& channels, int c, const std::shared_ptr<const NodeImage>& image, int from) {
  if (image->isValue()) {
    channels.constant[c] = image->value[from];
    return;
  }
  // Channels that read the same image share a slot. With one call for each of the four channels,
  // the slots can't exceed the four inputs the shaders declare.
  int slot = -1;
  for (size_t k = 0; k < channels.slots.size(); ++k)
    if (channels.slots[k].image == image) slot = static_cast<int>(k);
  if (slot < 0) {
    slot = static_cast<int>(channels.slots.size());
    channels.slots.push_back(sourceOf(image, 0.f));
  }
  channels.slot[c] = slot;
  channels.component[c] = from;
}

// Half floats share the 16-bit unsigned format with U16, because the encode shader writes finished
// bit patterns and not numbers to be converted.
GLenum encodingFormat(Component component) {
  switch (component) {
    case Component::U8: return GL_RGBA8UI;
    case Component::F32: return GL_RGBA32UI;
    default: return GL_RGBA16UI;
  }
}

GLenum readType(Component component) {
  switch (component) {
    case Component::U8: return GL_UNSIGNED_BYTE;
    case Component::F32: return GL_UNSIGNED_INT;
    default: return GL_UNSIGNED_SHORT;
  }
}

// The codes must match the uComponentType cases of the encode shader, where 3 stands for half
// float.
int componentCode(Component component) {
  switch (component) {
    case Component::U8: return 0;
    case Component::U16: return 1;
    case Component::F32: return 2;
    default: return 3;
  }
}

int layoutCode(Layout layout) {
  switch (layout) {
    case Layout::RGBA: return 0;
    case Layout::RGBx: return 1;
    case Layout::RGB: return 2;
    default: return 3;
  }
}

// The program that composes level 0: which input and component each channel reads, and whether it is
// mapped, are constants of it.
Shader composeShader(const Channels& channels) {
  Shader shader{"compose", shaders::compose, {}};
  for (int c = 0; c < 4; ++c) {
    const std::string n = std::to_string(c);
    shader.constants.emplace_back("uSlot" + n, channels.slot[c]);
    shader.constants.emplace_back("uComponent" + n, channels.component[c]);
    shader.constants.emplace_back("uMapped" + n, channels.mapped[c]);
  }
  return shader;
}

// Runs both phases' draws band by band (they cover the same rows).
Phase together(Phase first, Phase second) {
  Phase phase;
  // The band count is read before first is moved into the closure. Within a band the second draw
  // may read what the first has just drawn, as the encoder does with its own pixel.
  phase.bands = first.bands;
  phase.run = [first = std::move(first), second = std::move(second)](int band) {
    first.run(band);
    second.run(band);
  };
  return phase;
}

}  // namespace

// Done means only that the draws are queued; the pixels are filled when finish runs. An
// interrupted evaluation returns before the encoding is begun.
Produced prepareImageOutput(const std::shared_ptr<Device>& device, const Evaluation& e, uint32_t index, int width,
                            int height, OutputEncoding& encoding) {
  const BinaryOutput& output = e.binary.outputs[index];
  PixelLayout layout;
  producedLayout(output.format, layout);  // validated when the binary was read

  Channels channels;
  bool grayscale = false;
  if (output.remapped) {
    for (int c = 0; c < 4; ++c) {
      const ChannelSource& source = output.channels[c];
      // A skipped channel keeps slot -1, constant 0 and no mapping, so it is written as 0.
      if (source.output == ChannelSource::None || source.output >= e.binary.outputs.size()) continue;
      auto image = evaluateNode(e, e.binary.outputs[source.output].node, width, height);
      if (!image) return Produced::Interrupted;
      readChannel(channels, c, image, static_cast<int>(source.channel & 3));
      channels.mapped[c] = 1;
      channels.low[c] = source.rangeLow;
      channels.high[c] = source.rangeHigh;
    }
  } else {
    auto image = evaluateNode(e, output.node, width, height);
    if (!image) return Produced::Interrupted;
    grayscale = image->channels == 1;
    for (int c = 0; c < 4; ++c) readChannel(channels, c, image, c);
  }

  const int levelCount = mipLevelCount(width, height, output.mipmaps);
  const size_t bytes = textureBytes(output, width, height);
  uint8_t* pixels = beginEncoding(e, index, width, height, layout, levelCount, bytes, encoding);
  if (!pixels) return Produced::OutOfMemory;

  NodeComputation& work = encoding.work.computation;
  work.result = NodeImage::constant({});
  const int flipX = (output.flip & 1) != 0, flipY = (output.flip & 2) != 0;
  const GLenum encoded = encodingFormat(layout.component);
  auto levels = std::make_shared<std::vector<std::shared_ptr<const Texture>>>();
  std::shared_ptr<const Texture> previous;
  for (int k = 0; k < levelCount; ++k) {
    // A side stops at 1 while the other still shrinks: 256 x 64 gives 2 x 1 at level 7.
    const int w = std::max(1, width >> k), h = std::max(1, height >> k);
    // The next level is averaged from this float texture and not from the encoded one, so rounding
    // to the output format doesn't build up down the chain.
    auto level = device->texture(w, h, GL_RGBA32F);
    auto target = device->texture(w, h, encoded);
    Phase made = k == 0 ? drawPhase(device, level, composeShader(channels), channels.slots,
                                    [channels, flipX, flipY](Program& g) {
                                      g.set2("uFlip", flipX, flipY);
                                      g.set("uConstant", channels.constant);
                                      g.set("uLow", channels.low);
                                      g.set("uHigh", channels.high);
                                    })
                        : drawPhase(device, level, {"downsample", shaders::downsample, {}}, {textureSource(previous)},
                                    nullptr);
    const Shader encoder{"encode",
                         shaders::encode,
                         {{"uComponentType", componentCode(layout.component)},
                          {"uLayout", layoutCode(layout.layout)},
                          {"uGrayscale", grayscale ? 1 : 0}}};
    Phase encode = drawPhase(device, target, encoder, {textureSource(level)}, nullptr);
    work.phases.push_back(together(std::move(made), std::move(encode)));
    levels->push_back(target);
    previous = level;
  }
  // One read back of every level, once all are drawn.
  const int components = layout.channels;
  const GLenum type = readType(layout.component);
  const int pixelBytes = layout.pixelBytes();
  work.finish = [device, levels, pixels, components, type, pixelBytes] {
    // Levels are packed without gaps, largest first: a 4 x 4 image at 3 bytes a pixel puts level 1
    // at offset 48 and level 2 at 60.
    size_t offset = 0;
    for (const auto& level : *levels) {
      device->read(*level, components, type, pixels + offset);
      offset += static_cast<size_t>(level->width()) * level->height() * pixelBytes;
    }
    // Drops the encoded textures, which the closure would otherwise hold for as long as it lives.
    levels->clear();
  };
  return Produced::Done;
}

}  // namespace mvn::engine::gl
