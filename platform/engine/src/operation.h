// What the operations of the op table see and produce: a node with its parameter values resolved and
// its upstream results at hand, turned into a computation made of parallel phases.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "inputimage.h"
#include "mvn/asm/optable.h"
#include "nodeimage.h"

namespace mvn::engine {

struct ResolvedNode {
  uint32_t op = 0;
  const asm_::OpSpec* spec = nullptr;
  std::vector<asm_::Value> params;                      // one per op parameter, in table order
  std::vector<std::shared_ptr<const NodeImage>> images;  // one per image input, null when unconnected
  std::vector<std::shared_ptr<const InputImage>> inputImages;  // per parameter: the bound image, or null
  int width = 1, height = 1;
  BufferPool* pool = nullptr;  // where result planes come from (null: the plain allocator)

  // A result image of the node's size with `channels` planes.
  std::shared_ptr<NodeImage> newResult(int channels) const { return NodeImage::image(width, height, channels, pool); }

  // Parameter values by name; a name the op does not have reads as 0 (a programming error caught by
  // the operation tests).
  float f(const char* name) const;
  std::array<float, 4> f4(const char* name) const;
  int32_t i(const char* name) const;
  std::array<int32_t, 4> i4(const char* name) const;
  std::shared_ptr<const InputImage> image(const char* name) const;
  std::shared_ptr<const NodeImage> input(const char* name) const;
  // The variation of randomised generators: "seed", "randomseed" and "seedtext" hashed together.
  uint32_t seed() const;
};

// One parallel step: `bands` independent pieces of work, run(band) for each.
struct Phase {
  int bands = 0;
  std::function<void(int band)> run;
};

struct NodeComputation {
  std::shared_ptr<NodeImage> result;
  std::vector<Phase> phases;           // run in order; each phase's bands in any order, in parallel
  std::function<void()> finish;        // optional, after the last phase, on one thread
};

// Rows per band for an image of this width: about 64K pixels, so that a band takes a millisecond or
// two and a stop is honoured quickly.
int bandRows(int width, int height);
// A phase over the rows of a width x height image: fn(y0, y1) per band.
Phase rowPhase(int width, int height, std::function<void(int y0, int y1)> fn);

// The average RGBA of an image as a value computation (a value input gives its value).
void averageComputation(const std::shared_ptr<const NodeImage>& input, NodeComputation& out);

using OpBuilder = void (*)(const ResolvedNode& node, NodeComputation& out);

// The builder of op table entry `op`, or null for an unknown op.
OpBuilder findOpBuilder(uint32_t op);

// Registration of each family of operations (one file per family).
struct OpRegistration {
  const char* name;
  OpBuilder builder;
};
std::vector<OpRegistration> generatorOps();
std::vector<OpRegistration> noiseOps();
std::vector<OpRegistration> colorOps();
std::vector<OpRegistration> spatialOps();
std::vector<OpRegistration> heightOps();
std::vector<OpRegistration> valueOps();

}  // namespace mvn::engine
