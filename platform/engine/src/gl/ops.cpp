/*
 * Turns a resolved node into the GPU work that computes it: a result image, the phases that draw
 * it and, for the average, a final read-back. findGpuBuilder() maps an operation's index to its
 * builder through a table made once from operation names. A builder decodes the parameters when it
 * is called and gives them by value to a setup function, which sends them as uniforms for each
 * band drawn later. Builders already create textures, and may upload an image, so they too must
 * run between the device's enter() and leave().
 */
#include "gl/ops.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gl/draw.h"
#include "gl/shaders.h"
#include "opparams.h"
#include "ops/grayinputs.h"

namespace mvn::engine::gl {

namespace {

using DevicePtr = std::shared_ptr<Device>;

// One draw of a result of `channels` from `sources` with `shader`.
void drawn(const DevicePtr& device, const ResolvedNode& node, NodeComputation& out, int channels, Shader shader,
           std::vector<Source> sources, std::function<void(Program&)> setup) {
  // The result comes first because the phase takes its target texture from it.
  out.result = newResult(*device, node, channels);
  out.phases.push_back(drawPhase(device, *out.result, std::move(shader), std::move(sources), std::move(setup)));
}

Shader generator(int op, std::vector<std::pair<std::string, int>> more = {}) {
  // Each operation becomes a program of its own from the shared source. Tiles in mode 2 get the
  // key "generators uMode=2 uOp=3", as uOp is added last.
  more.emplace_back("uOp", op);
  return {"generators", shaders::generators, std::move(more)};
}

// ---- Generators ----

void buildUniform(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::uniform(node);
  // The only generator with four channels; the others draw one plane.
  drawn(d, node, out, 4, generator(0), {}, [p](Program& g) {
    g.set("uColor", p.color);
  });
}

void buildGradientLinear(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::gradientLinear(node);
  drawn(d, node, out, 1, generator(1), {}, [p](Program& g) {
    g.set("uAlongY", p.alongY ? 1 : 0);
    g.set("uMirror", p.mirror ? 1 : 0);
    g.set("uRepeat", p.repeat);
  });
}

void buildGradientRadial(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::gradientRadial(node);
  drawn(d, node, out, 1, generator(2), {}, [p](Program& g) {
    g.set("uCx", p.cx);
    g.set("uCy", p.cy);
    g.set("uRadius", p.radius);
  });
}

void buildTiles(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::tiles(node);
  // The mode is compiled in, so a new mode means another program; the values below are uniforms
  // and can change without compiling.
  drawn(d, node, out, 1, generator(3, {{"uMode", p.mode}}), {}, [p](Program& g) {
    g.set("uNx", p.nx);
    g.set("uNy", p.ny);
    g.set("uOffset", p.offset);
    g.set("uMortar", p.mortar);
    g.set("uBevel", p.bevel);
    g.set("uJitter", p.jitter);
    g.set("uAspect", p.aspect);
    g.set("uSeed", p.seed);
  });
}

void buildShape(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::shape(node);
  drawn(d, node, out, 1, generator(4, {{"uKind", p.kind}}), {}, [p](Program& g) {
    // Not named uSize, which drawPhase() sets to the size of the target.
    g.set("uShapeSize", p.size);
    g.set("uTiling", p.tiling);
    g.set("uSoftness", p.softness);
  });
}

// ---- Noise ----

void fractalDraw(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out, const kernels::FractalParams& p) {
  // The setup keeps a reference to the device's function table; the phase holds the device itself,
  // so the table outlives it.
  drawn(d, node, out, 1, {"noise", shaders::noise, {{"uOp", 0}}}, {}, [p, &gl = d->api()](Program& g) {
    // Sized for the largest octave count, which p.octaveCount must not exceed. Only the first
    // octaveCount elements are filled and sent.
    int periods[kernels::MaxOctaves];
    uint32_t seeds[kernels::MaxOctaves];
    float amplitudes[kernels::MaxOctaves], steps[kernels::MaxOctaves];
    for (int o = 0; o < p.octaveCount; ++o) {
      periods[o] = p.octaves[o].periods;
      seeds[o] = p.octaves[o].seed;
      amplitudes[o] = p.octaves[o].amplitude;
      // Lattice units per pixel along x, as the CPU kernels compute them.
      steps[o] = static_cast<float>(p.octaves[o].periods) / static_cast<float>(p.width);
    }
    g.set("uOctaves", p.octaveCount);
    g.set("uScale", p.scale);
    gl.Uniform1iv(g.at("uPeriods"), p.octaveCount, periods);
    gl.Uniform1uiv(g.at("uSeeds"), p.octaveCount, seeds);
    gl.Uniform1fv(g.at("uAmplitudes"), p.octaveCount, amplitudes);
    gl.Uniform1fv(g.at("uSteps"), p.octaveCount, steps);
  });
}

void buildPerlin(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  fractalDraw(d, node, out, params::perlin(node));
}

void buildFractal(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  fractalDraw(d, node, out, params::fractal(node));
}

void buildCellular(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::cellular(node);
  const Shader shader{"noise",
                      shaders::noise,
                      {{"uOp", 1}, {"uMode", static_cast<int>(p.mode)}, {"uMetric", static_cast<int>(p.metric)}}};
  drawn(d, node, out, 1, shader, {}, [p](Program& g) {
    g.set("uCells", p.cells);
    g.set("uSeed", p.seed);
    g.set("uJitter", p.jitter);
    // Cells per pixel along x: 16 cells over 512 pixels give 0.03125.
    g.set("uStep", static_cast<float>(p.cells) / static_cast<float>(p.width));
  });
}

// ---- Colour ----

void colorDraw(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out, int channels, int op,
               std::vector<Source> sources, std::function<void(Program&)> setup = nullptr, int mode = 0) {
  // Both constants are defined for every colour operation, with mode 0 where there are no modes:
  // inverting a colour texture has the key "color uOp=4 uMode=0 uKind0=2".
  drawn(d, node, out, channels, {"color", shaders::color, {{"uOp", op}, {"uMode", mode}}}, std::move(sources),
        std::move(setup));
}

// Operations that keep grey, opaque pixels grey store one plane for grey inputs, as the CPU engine does.
int channelsFor(bool gray) { return gray ? 1 : 4; }

void buildBlend(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::blend(node);
  // The mask has no say in the channel count; one plane is enough only when both blended inputs
  // read as grey.
  const bool gray = readsAsGray(node.input("foreground").get()) && readsAsGray(node.input("background").get());
  colorDraw(d, node, out, channelsFor(gray), 0,
            {sourceOf(node.input("foreground"), 0.f), sourceOf(node.input("background"), 0.f),
             sourceOf(node.input("mask"), 1.f)},
            [p](Program& g) { g.set("uOpacity", p.opacity); }, p.mode);
}

void buildLevels(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::levels(node);
  colorDraw(d, node, out, 4, 1, {sourceOf(node.input("input"), 0.f)}, [p](Program& g) {
    g.set("uInLow", p.inLow);
    g.set("uSpan", p.span);
    g.set("uExponent", p.exponent);
    g.set("uOutLow", p.outLow);
    g.set("uOutHigh", p.outHigh);
  });
}

void buildGradientMap(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::gradientMap(node);
  colorDraw(d, node, out, 4, 2, {sourceOf(node.input("input"), 0.f)}, [p, &gl = d->api()](Program& g) {
    g.set("uCount", p.count);
    g.set("uPositions", p.positions);
    // One pointer covers all four colours, 16 floats, so they must lie back to back in memory. All
    // four are sent whatever p.count is.
    gl.Uniform4fv(g.at("uColors"), 4, p.colors[0].data());
  });
}

void buildHsl(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::hsl(node);
  const auto input = node.input("input");
  colorDraw(d, node, out, channelsFor(readsAsGray(input.get())), 3, {sourceOf(input, 0.f)}, [p](Program& g) {
    g.set("uHue", p.hueShift);
    g.set("uSaturation", p.saturation);
    g.set("uLightness", p.lightness);
  });
}

void buildInvert(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  colorDraw(d, node, out, 4, 4, {sourceOf(node.input("input"), 0.f)});
}

void buildMerge(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::merge(node);
  // Each channel takes the red (grayscale value) of its input, its default when unconnected.
  std::vector<Source> sources;
  const char* const names[] = {"red", "green", "blue", "alpha"};
  // The order of the names fixes which texture unit each channel uses, and the four inputs fill
  // all the units there are.
  for (int k = 0; k < 4; ++k) sources.push_back(sourceOf(node.input(names[k]), p.defaults[k], p.defaults[k]));
  colorDraw(d, node, out, 4, 5, std::move(sources));
}

void buildGrayscale(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  colorDraw(d, node, out, 1, 6, {sourceOf(node.input("input"), 0.f)});
}

void buildChannel(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  // Sent as a uniform, so one program serves whichever channel is picked.
  const int channel = params::channel(node);
  colorDraw(d, node, out, 1, 7, {sourceOf(node.input("input"), 0.f)},
            [channel](Program& g) { g.set("uChannel", channel); });
}

// ---- Spatial ----

// Three box passes along the rows, then three down the columns, alternating between the result and a
// scratch texture so that the last pass lands in the result. A line shorter than the box is averaged
// whole; with no box the input is copied.
void buildBlur(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const int w = node.width, h = node.height;
  const int box = params::blurBox(node);
  // The radius is capped so that the window of 2 * radius + 1 fits the line: a width of 5 allows
  // radius 2, a width of 4 only radius 1, and a width of 1 gives no passes across.
  const int across = std::min(box, (w - 1) / 2), down = box > 0 ? std::min(box, (h - 1) / 2) : 0;
  struct Pass {
    int dx, dy, radius;
  };
  std::vector<Pass> passes;
  for (int k = 0; k < 3 && across > 0; ++k) passes.push_back({1, 0, across});
  for (int k = 0; k < 3 && down > 0; ++k) passes.push_back({0, 1, down});
  // Radius 0 has a window of one pixel and a scale of 1, which makes this the copying pass.
  if (passes.empty()) passes.push_back({1, 0, 0});
  out.result = newResult(*d, node, 4);
  auto result = std::static_pointer_cast<const Texture>(out.result->device);
  std::shared_ptr<const Texture> scratch = passes.size() > 1 ? d->texture(w, h, GL_RGBA32F) : nullptr;
  std::shared_ptr<const Texture> previous;
  for (size_t k = 0; k < passes.size(); ++k) {
    const Pass pass = passes[k];
    // Counted back from the last pass: of six, passes 0, 2 and 4 draw to scratch and 1, 3 and 5 to
    // the result; of three, 0 and 2 draw to the result. Neighbouring passes thus differ in target,
    // and none reads the texture it draws into.
    auto target = (passes.size() - 1 - k) % 2 == 0 ? result : scratch;
    Source input = k == 0 ? sourceOf(node.input("input"), 0.f) : textureSource(previous);
    out.phases.push_back(drawPhase(d, target, {"blur", shaders::blurPass, {}}, {input}, [pass](Program& g) {
      g.set2("uDirection", pass.dx, pass.dy);
      g.set("uRadius", pass.radius);
      g.set("uBoxScale", 1.f / static_cast<float>(2 * pass.radius + 1));
    }));
    previous = target;
  }
}

void resampleDraw(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out, int op,
                  std::vector<Source> sources, std::function<void(Program&)> setup) {
  // A moved grey input stays grey (an image input is colour).
  const int channels = op == 3 ? 4 : channelsFor(readsAsGray(sources[0].image.get()));
  // The first source alone decides the channels, so there must be at least one, and it is examined
  // before the sources are moved away.
  drawn(d, node, out, channels, {"resample", shaders::resample, {{"uOp", op}}}, std::move(sources), std::move(setup));
}

void buildWarp(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::warp(node);
  resampleDraw(d, node, out, 0, {sourceOf(node.input("input"), 0.f), sourceOf(node.input("intensity"), 0.f)},
               [p](Program& g) {
                 g.set("uDx", p.dx);
                 g.set("uDy", p.dy);
               });
}

void buildVectorWarp(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const float amount = params::vectorWarpAmount(node);
  resampleDraw(d, node, out, 1, {sourceOf(node.input("input"), 0.f), sourceOf(node.input("vector"), 0.5f)},
               [amount](Program& g) { g.set("uAmount", amount); });
}

void buildTransform(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::transform(node);
  resampleDraw(d, node, out, 2, {sourceOf(node.input("input"), 0.f)}, [p](Program& g) {
    g.set("uC", p.c);
    g.set("uS", p.s);
    g.set("uOx", p.ox);
    g.set("uOy", p.oy);
    g.set("uSx", p.sx);
    g.set("uSy", p.sy);
    g.set("uWrap", p.wrap ? 1 : 0);
  });
}

// The input's pixels go to the device once, on first use, and stay with the input.
std::shared_ptr<const Texture> uploaded(Device& device, const InputImage& image) {
  // The cached texture belongs to the input image, so later nodes using the same image skip the
  // conversion and upload.
  if (image.device) return std::static_pointer_cast<const Texture>(image.device);
  auto texture = device.texture(image.width, image.height, GL_RGBA32F);
  const size_t count = static_cast<size_t>(image.width) * image.height;
  std::vector<float> interleaved(count * 4);
  // The image stores whole planes, the texture wants RGBA per pixel. In an image of two pixels,
  // the green of pixel 1 moves from index 1 * 2 + 1 = 3 to index 4 * 1 + 1 = 5.
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 4; ++c) interleaved[4 * i + c] = image.rgba[c * count + i];
  const Api& gl = device.api();
  gl.BindTexture(GL_TEXTURE_2D, texture->id());
  // This only fills storage that already exists, so the texture must have been made with this
  // size. Rows of four floats per pixel need no padding.
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_FLOAT, interleaved.data());
  gl.BindTexture(GL_TEXTURE_2D, 0);
  image.device = texture;
  return texture;
}

void buildImage(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto source = node.image("image");
  Source input = sourceOf(nullptr, 0.f);
  // Read only when there is no image: the texture source below replaces the whole input, constant
  // included.
  input.constant = params::imageFallback(node);
  if (source) input = textureSource(uploaded(*d, *source));
  resampleDraw(d, node, out, 3, {input}, nullptr);
}

// ---- Heights ----

void heightDraw(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out, int channels, int op,
                std::function<void(Program&)> setup) {
  drawn(d, node, out, channels, {"height", shaders::height, {{"uOp", op}}}, {sourceOf(node.input("height"), 0.f)},
        std::move(setup));
}

void buildNormal(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::normal(node);
  heightDraw(d, node, out, 4, 0, [p](Program& g) {
    g.set("uStrength", p.strength);
    g.set("uGreenSign", p.greenSign);
  });
}

void buildAmbientOcclusion(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::ambientOcclusion(node);
  // Flattened for upload: taps (1, 0) and (0, 2) at distances 1 and 2 give offsets 1, 0, 0, 2 and
  // squared distances 1, 4.
  std::vector<int> offsets;
  std::vector<float> distances2;
  for (const auto& tap : p.taps) {
    offsets.push_back(tap.dx);
    offsets.push_back(tap.dy);
    distances2.push_back(tap.distance * tap.distance);
  }
  heightDraw(d, node, out, 1, 1, [p, offsets, distances2, &gl = d->api()](Program& g) {
    // Taken from the distances because Uniform2iv counts pairs: two taps are a count of 2, though
    // offsets holds four numbers.
    const GLsizei count = static_cast<GLsizei>(distances2.size());
    g.set("uIntensity", p.intensity);
    gl.Uniform2iv(g.at("uTaps"), count, offsets.data());
    gl.Uniform1fv(g.at("uTapDistances2"), count, distances2.data());
  });
}

void buildCurvature(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::curvature(node);
  heightDraw(d, node, out, 1, 2, [p](Program& g) {
    g.set("uIntensity", p.intensity);
    g.set("uStepSize", p.step);
  });
}

// ---- Values ----

// The average RGBA: sums of 2 x 2 blocks, level after level down to one texel, which is read back.
void buildAverage(const DevicePtr& d, const ResolvedNode& node, NodeComputation& out) {
  const auto input = node.input("input");
  // The result is a constant, not a texture; for a drawn input its value is not known until finish
  // has run.
  out.result = NodeImage::constant({});
  // A constant is its own average and no input leaves the initial value, so neither needs a phase.
  if (!input || input->isValue()) {
    if (input) out.result->value = input->value;
    return;
  }
  Source from = sourceOf(input, 0.f);
  int w = input->width, h = input->height;
  std::shared_ptr<const Texture> level;
  // Sizes halve rounding up, so odd edges are kept: 5 x 3 goes to 3 x 2, 2 x 1 and 1 x 1. The body
  // runs at least once, which gives a 1 x 1 input a level to read back too.
  do {
    const int fromW = w, fromH = h;
    w = (w + 1) / 2;
    h = (h + 1) / 2;
    // Earlier levels stay alive through the phases that draw and read them; this variable ends up
    // holding the last one.
    level = d->texture(w, h, GL_RGBA32F);
    out.phases.push_back(drawPhase(d, level, {"reduce", shaders::reduce, {}}, {from}, [fromW, fromH](Program& g) {
      g.set2("uFrom", fromW, fromH);
    }));
    from = textureSource(level);
  } while (w > 1 || h > 1);
  // A plain pointer that does not keep the image alive, so the result must still exist when finish
  // runs.
  NodeImage* result = out.result.get();
  // The pixels of the input, not of the rounded-up levels: a 5 x 3 input is divided by 15.
  const double count = static_cast<double>(input->width) * input->height;
  // Must run after all phases, when the last level holds the total.
  out.finish = [d, level, result, count] {
    float sum[4] = {};
    d->readFloats(*level, sum);
    for (int c = 0; c < 4; ++c) result->value[c] = static_cast<float>(sum[c] / count);
  };
}

// Operations are listed by name, so this table does not depend on their numbering.
struct Registration {
  const char* name;
  GpuBuilder builder;
};

const Registration Registrations[] = {
    {"uniform", buildUniform},       {"gradient_linear", buildGradientLinear},
    {"gradient_radial", buildGradientRadial}, {"tiles", buildTiles},
    {"shape", buildShape},           {"perlin", buildPerlin},
    {"fractal", buildFractal},       {"cellular", buildCellular},
    {"blend", buildBlend},           {"levels", buildLevels},
    {"gradient_map", buildGradientMap}, {"hsl", buildHsl},
    {"invert", buildInvert},         {"merge", buildMerge},
    {"grayscale", buildGrayscale},   {"channel", buildChannel},
    {"blur", buildBlur},             {"warp", buildWarp},
    {"vector_warp", buildVectorWarp}, {"transform", buildTransform},
    {"image", buildImage},           {"normal", buildNormal},
    {"ambient_occlusion", buildAmbientOcclusion}, {"curvature", buildCurvature},
    {"average", buildAverage},
};

std::vector<GpuBuilder> buildTable() {
  // Operations without a GPU builder keep null, which makes the back end look for a builder that
  // works without the device.
  std::vector<GpuBuilder> table(asm_::opTable().size(), nullptr);
  for (const Registration& r : Registrations) {
    const int op = asm_::findOp(r.name);
    // A name the operation table does not know gives a negative index and is skipped.
    if (op >= 0) table[op] = r.builder;
  }
  return table;
}

}  // namespace

GpuBuilder findGpuBuilder(uint32_t op) {
  // Built on the first call, once even if threads arrive together, and only read afterwards. An
  // index past the end gives null, like an operation without a builder.
  static const std::vector<GpuBuilder> table = buildTable();
  return op < table.size() ? table[op] : nullptr;
}

}  // namespace mvn::engine::gl
