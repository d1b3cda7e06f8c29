/*
 * Builds the table that describes the operations: name, kind of result, parameters with their
 * defaults, and image inputs. opTable builds it once on first use, and the lookups by name and
 * checkNode read that same table. An operation's position in it is its id in encoded nodes, and
 * parameters and image inputs are likewise matched by position. bindingAllowed adds the rule for
 * which input types may drive a parameter.
 */
#include "mvn/asm/optable.h"


namespace mvn::asm_ {

namespace {

// This helper and its siblings below state the type once for the parameter and once for its
// default; the two must agree.
ParamSpec f1(const char* name, float v, const char* doc) {
  return {name, IOType::Float, Value::floats(IOType::Float, v), doc};
}
ParamSpec f2(const char* name, float x, float y, const char* doc) {
  return {name, IOType::Float2, Value::floats(IOType::Float2, x, y), doc};
}
ParamSpec f4(const char* name, float x, float y, float z, float w, const char* doc) {
  return {name, IOType::Float4, Value::floats(IOType::Float4, x, y, z, w), doc};
}
ParamSpec i1(const char* name, int32_t v, const char* doc) {
  return {name, IOType::Int, Value::ints(IOType::Int, v), doc};
}
ParamSpec i2(const char* name, int32_t x, int32_t y, const char* doc) {
  return {name, IOType::Int2, Value::ints(IOType::Int2, x, y), doc};
}

// Randomised generators take three seed parameters that the engine hashes together: a per-node
// "seed", the graph-wide "randomseed" (the packer binds it to "$randomseed" unless the source sets it)
// and "seedtext", so that a string input can drive the variation.
void addSeeds(std::vector<ParamSpec>& params) {
  // The three are appended after the operation's own parameters, so their positions vary: "perlin"
  // has one of its own and gets its seeds at 1 to 3, "tiles" has six and gets them at 6 to 8.
  params.push_back(i1("seed", 0, "per-node variation"));
  params.push_back(i1("randomseed", 0, "graph-wide variation; bound to $randomseed by default"));
  params.push_back({"seedtext", IOType::String, Value::string(""), "text hashed into the seed"});
}

// The order of the add calls is part of the encoded format: "uniform" is id 0, "gradient_linear"
// 1, and "average", the last, 26. Inserting or moving an entry shifts the ids behind it, and
// stored nodes would then name other operations; appending leaves existing ids alone. The same
// holds for order inside a parameter list, where even an appended parameter changes the count that
// checkNode demands. Ranges such as ">= 1" are given in the doc text only, as checkNode compares
// counts and types, not values.
std::vector<OpSpec> buildTable() {
  std::vector<OpSpec> t;
  auto add = [&t](OpSpec op) { t.push_back(std::move(op)); };
  // `required` decides whether checkNode accepts the unconnected marker in this slot. An optional
  // slot still takes its place in the list, so "blend" needs three entries even without a mask.
  auto in = [](const char* name, bool required, const char* doc) {
    return ImageInputSpec{name, required, doc};
  };

  // Generators. Every one tiles seamlessly over the unit square.
  add({"uniform", ResultKind::Color, {f4("color", 0.5f, 0.5f, 0.5f, 1.f, "RGBA colour")}, {},
       "a single colour"});
  add({"gradient_linear", ResultKind::Gray,
       {i1("direction", 0, "0 along x, 1 along y"), i1("repeat", 1, "ramps across the tile (>= 1)"),
        i1("mirror", 0, "1: ramps go up and down, so no edge")},
       {}, "a linear ramp from 0 to 1"});
  add({"gradient_radial", ResultKind::Gray,
       {f2("center", 0.5f, 0.5f, "centre in uv"), f1("radius", 0.5f, "distance at which the value reaches 0")},
       {}, "1 at the centre falling to 0 at the radius (distances wrap around the tile)"});
  {
    std::vector<ParamSpec> p{i1("scale", 4, "noise periods across the tile (>= 1)")};
    addSeeds(p);
    add({"perlin", ResultKind::Gray, p, {}, "gradient noise in [0,1]"});
  }
  {
    std::vector<ParamSpec> p{i1("scale", 4, "periods of the first octave across the tile (>= 1)"),
                             i1("octaves", 6, "number of octaves (1-12)"),
                             f1("lacunarity", 2.f, "frequency factor between octaves (rounded to keep tiling)"),
                             f1("gain", 0.5f, "amplitude factor between octaves")};
    // Seeds follow the four parameters above, at positions 4 to 6.
    addSeeds(p);
    add({"fractal", ResultKind::Gray, p, {}, "sum of Perlin octaves, normalised to [0,1]"});
  }
  {
    std::vector<ParamSpec> p{i1("scale", 8, "cells across the tile (>= 1)"),
                             i1("mode", 0, "0 F1 distance, 1 F2 distance, 2 F2-F1 (borders), 3 random value per cell"),
                             i1("metric", 0, "0 euclidean, 1 manhattan, 2 chebyshev"),
                             f1("jitter", 1.f, "0 regular grid .. 1 fully random feature points")};
    addSeeds(p);
    add({"cellular", ResultKind::Gray, p, {}, "cellular (Worley) noise in [0,1]"});
  }
  {
    std::vector<ParamSpec> p{i2("count", 8, 4, "tiles across and down"),
                             f1("offset", 0.5f, "row offset in tile widths (0.5 gives bricks)"),
                             f1("mortar", 0.05f, "joint width as a fraction of a tile"),
                             f1("bevel", 0.05f, "edge softness as a fraction of a tile"),
                             f1("jitter", 0.f, "random brightness variation between tiles (0-1)"),
                             i1("mode", 0, "0 tile mask with bevels, 1 random value per tile, 2 tile uv ramp")};
    addSeeds(p);
    add({"tiles", ResultKind::Gray, p, {}, "tiles and bricks separated by mortar"});
  }
  add({"shape", ResultKind::Gray,
       {i1("kind", 0, "0 disc, 1 square, 2 ring, 3 bell, 4 pyramid"), f1("size", 0.8f, "extent within a cell"),
        i1("tiling", 1, "repetitions across the tile (>= 1)"), f1("softness", 0.02f, "edge falloff")},
       {}, "a repeated shape"});

  // Filters.
  add({"blend", ResultKind::Color,
       {i1("mode", 0, "0 normal, 1 add, 2 subtract, 3 multiply, 4 screen, 5 overlay, 6 darken, 7 lighten, "
                      "8 difference, 9 divide"),
        f1("opacity", 1.f, "strength of the foreground")},
       {in("foreground", true, ""), in("background", true, ""), in("mask", false, "unconnected: 1")},
       "blends the foreground over the background"});
  // The defaults map 0..1 onto 0..1 with a gamma of 1, so an untouched node leaves that range as
  // it is.
  add({"levels", ResultKind::Color,
       {f1("inlow", 0.f, ""), f1("inhigh", 1.f, ""), f1("gamma", 1.f, ""), f1("outlow", 0.f, ""),
        f1("outhigh", 1.f, "")},
       {in("input", true, "")}, "remaps the range of each colour channel (alpha kept)"});
  // Parameter lists have a fixed length, so all four keys are present whatever `count` says. The
  // positions share one Float4, one component per key. By default two keys are used, black at 0
  // and white at 1, and the spare keys repeat the white end.
  add({"gradient_map", ResultKind::Color,
       {i1("count", 2, "keys used (2-4)"), f4("positions", 0.f, 1.f, 1.f, 1.f, "position of each key"),
        f4("color0", 0.f, 0.f, 0.f, 1.f, ""), f4("color1", 1.f, 1.f, 1.f, 1.f, ""),
        f4("color2", 1.f, 1.f, 1.f, 1.f, ""), f4("color3", 1.f, 1.f, 1.f, 1.f, "")},
       {in("input", true, "luminance is mapped")}, "maps luminance onto a colour ramp"});
  add({"hsl", ResultKind::Color,
       {f1("hue", 0.f, "hue shift in turns"), f1("saturation", 1.f, "saturation factor"),
        f1("lightness", 0.f, "lightness offset")},
       {in("input", true, "")}, "hue, saturation and lightness adjustment"});
  // An empty parameter list is a rule as well: a node of this kind that carries any parameter is
  // refused.
  add({"invert", ResultKind::Color, {}, {in("input", true, "")}, "1 - colour (alpha kept)"});
  add({"grayscale", ResultKind::Gray, {}, {in("input", true, "")}, "luminance of a colour"});
  add({"blur", ResultKind::Color, {f1("radius", 0.01f, "radius as a fraction of the image width")},
       {in("input", true, "")}, "gaussian-like blur that wraps around the edges"});
  add({"warp", ResultKind::Color,
       {f1("angle", 0.f, "direction in turns"), f1("amount", 0.05f, "displacement as a fraction of the image")},
       {in("input", true, ""), in("intensity", true, "displacement strength")},
       "moves pixels along one direction by the intensity"});
  add({"vector_warp", ResultKind::Color, {f1("amount", 0.05f, "displacement as a fraction of the image")},
       {in("input", true, ""), in("vector", true, "red and green, centred on 0.5, give the offset")},
       "moves pixels by a vector map"});
  // The defaults amount to no change: no offset, no rotation and one repetition.
  add({"transform", ResultKind::Color,
       {f2("offset", 0.f, 0.f, "translation in uv"), f1("rotation", 0.f, "rotation in turns"),
        f2("scale", 1.f, 1.f, "repetitions; whole numbers keep tiling"), i1("tile", 1, "1 wrap, 0 clamp")},
       {in("input", true, "")}, "moves, rotates and scales an image"});
  add({"channel", ResultKind::Gray, {i1("channel", 0, "0 red, 1 green, 2 blue, 3 alpha")},
       {in("input", true, "")}, "one channel of a colour image"});
  // None of the four inputs is required, so a node with every slot unconnected is still valid and
  // takes its colour from "defaults".
  add({"merge", ResultKind::Color, {f4("defaults", 0.f, 0.f, 0.f, 1.f, "value of unconnected channels")},
       {in("red", false, ""), in("green", false, ""), in("blue", false, ""), in("alpha", false, "")},
       "builds a colour from grayscale channels"});
  add({"normal", ResultKind::Color,
       {f1("intensity", 1.f, "slope scale"),
        i1("format", 0, "0 OpenGL (green up), 1 DirectX; bound to $normalformat by default")},
       {in("height", true, "")}, "tangent-space normal map from a height map"});
  add({"ambient_occlusion", ResultKind::Gray,
       {f1("radius", 0.05f, "search radius as a fraction of the image"), f1("intensity", 1.f, "")},
       {in("height", true, "")}, "occlusion from a height map"});
  add({"curvature", ResultKind::Gray, {f1("intensity", 1.f, "")}, {in("height", true, "")},
       "convexity from a height map (0.5 flat)"});
  // The picture arrives through a parameter of type Image, not through the image input list, which
  // refers to other nodes. checkNode insists that this parameter is bound, so the default here
  // only fills the field. The entry is written out because the helpers above cover numbers only.
  add({"image", ResultKind::Color,
       {{"image", IOType::Image, Value::image(), "bound to an image input"},
        f4("fallback", 0.5f, 0.5f, 0.5f, 1.f, "colour when no image is set")},
       {}, "samples an image input (bilinear, wrapping)"});

  // Value operations (results feed value outputs).
  add({"value", ResultKind::Value, {f4("value", 0.f, 0.f, 0.f, 0.f, "")}, {}, "a constant or forwarded input"});
  // The operands are parameters, which take a constant or a graph input but never another node, so
  // value operations cannot be chained. As Float4 they accept every numerical input type.
  add({"arithmetic", ResultKind::Value,
       {i1("operation", 0, "0 add, 1 subtract, 2 multiply, 3 divide, 4 min, 5 max"),
        f4("a", 0.f, 0.f, 0.f, 0.f, ""), f4("b", 0.f, 0.f, 0.f, 0.f, "")},
       {}, "component-wise arithmetic"});
  // The one entry that takes an image and delivers a value; its result can feed a value output,
  // but not another node's image input.
  add({"average", ResultKind::Value, {}, {in("input", true, "")}, "average RGBA of an image"});
  return t;
}

}  // namespace

// Returns the position that the parameter has in a node's list too, or -1 when the name is
// unknown, so test the result before indexing. The comparison is exact and case-sensitive.
int OpSpec::findParam(std::string_view param) const {
  for (size_t k = 0; k < params.size(); ++k)
    if (params[k].name == param) return static_cast<int>(k);
  return -1;
}

// Same contract as findParam, but for the image input list; the two lists are numbered separately.
int OpSpec::findImageInput(std::string_view input) const {
  for (size_t k = 0; k < imageInputs.size(); ++k)
    if (imageInputs[k].name == input) return static_cast<int>(k);
  return -1;
}

// The local static is initialised once, even with several threads calling, and is not changed
// afterwards, so references into the table stay valid while the program runs.
const std::vector<OpSpec>& opTable() {
  static const std::vector<OpSpec> table = buildTable();
  return table;
}

// The index returned is the op id. Names are searched from the front, so a second entry with the
// same name could not be found.
int findOp(std::string_view name) {
  const auto& t = opTable();
  for (size_t k = 0; k < t.size(); ++k)
    if (t[k].name == name) return static_cast<int>(k);
  return -1;
}

// Strings and images bind only to their own type, since neither counts as float or int.
bool bindingAllowed(IOType param, IOType input) {
  if (param == input) return true;
  // Integers may widen to floats and fewer components may feed more: Int3 into Float4 passes with
  // 3 <= 4, while Float3 into Float2 fails.
  if (isFloatKind(param) && isNumerical(input)) return componentCount(input) <= componentCount(param);
  // An integer parameter takes integers only, so a Float input is refused even when the component
  // counts match.
  if (isIntKind(param) && isIntKind(input)) return componentCount(input) <= componentCount(param);
  return false;
}

}  // namespace mvn::asm_
