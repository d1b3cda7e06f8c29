/*
 * Looks up a node's parameters and inputs by name and turns row work into parallel phases. Each
 * lookup goes through the node's spec to an index, then into the matching vector; a missing spec,
 * name or entry gives zeros or null. Op indices lead to builders through a table filled from the
 * op families.
 */
#include "operation.h"

#include <algorithm>

#include "contenthash.h"

namespace mvn::engine {

namespace {

const asm_::Value* findValue(const ResolvedNode& node, const char* name) {
  int k = node.spec ? node.spec->findParam(name) : -1;
  return k < 0 || static_cast<size_t>(k) >= node.params.size() ? nullptr : &node.params[k];
}

std::vector<OpBuilder> buildBuilderTable() {
  const auto& table = asm_::opTable();
  std::vector<OpBuilder> builders(table.size(), nullptr);
  // Slots stay null for table ops that no family registers, and names the table lacks are skipped.
  for (const auto& family : {generatorOps(), noiseOps(), colorOps(), spatialOps(), heightOps(), valueOps()})
    for (const auto& entry : family) {
      int op = asm_::findOp(entry.name);
      if (op >= 0) builders[op] = entry.builder;
    }
  return builders;
}

}  // namespace

float ResolvedNode::f(const char* name) const { return f4(name)[0]; }

std::array<float, 4> ResolvedNode::f4(const char* name) const {
  const asm_::Value* v = findValue(*this, name);
  return v ? v->asFloat4() : std::array<float, 4>{};
}

int32_t ResolvedNode::i(const char* name) const { return i4(name)[0]; }

std::array<int32_t, 4> ResolvedNode::i4(const char* name) const {
  const asm_::Value* v = findValue(*this, name);
  if (!v) return {};
  if (asm_::isIntKind(v->type)) return v->i;
  std::array<int32_t, 4> r{};
  // Casting a float beyond the int32 range is undefined, hence the clamp; the cast drops the
  // fraction, so 2.9 reads as 2.
  for (int k = 0; k < 4; ++k) r[k] = static_cast<int32_t>(std::clamp(v->f[k], -2.1e9f, 2.1e9f));
  return r;
}

std::shared_ptr<const InputImage> ResolvedNode::image(const char* name) const {
  int k = spec ? spec->findParam(name) : -1;
  return k < 0 || static_cast<size_t>(k) >= inputImages.size() ? nullptr : inputImages[k];
}

std::shared_ptr<const NodeImage> ResolvedNode::input(const char* name) const {
  int k = spec ? spec->findImageInput(name) : -1;
  return k < 0 || static_cast<size_t>(k) >= images.size() ? nullptr : images[k];
}

uint32_t ResolvedNode::seed() const {
  ContentHash hash(0x5EEDu);
  hash.add(static_cast<uint32_t>(i("seed")));
  hash.add(static_cast<uint32_t>(i("randomseed")));
  const asm_::Value* text = findValue(*this, "seedtext");
  // Empty text adds nothing to the hash, so it gives the same seed as an op without this
  // parameter.
  if (text && !text->text.empty()) hash.addText(text->text);
  return static_cast<uint32_t>(hash.value());
}

int bandRows(int width, int height) {
  // A width of 1024 gives 64 rows; a width above 65536 divides to 0, which the clamp raises to 1.
  int rows = 65536 / std::max(width, 1);
  return std::clamp(rows, 1, std::max(height, 1));
}

Phase rowPhase(int width, int height, std::function<void(int y0, int y1)> fn) {
  const int rows = bandRows(width, height);
  Phase phase;
  // Rounded up so that the last band takes the remainder: 1000 rows in bands of 64 make 16 bands,
  // the last covering 960 to 1000.
  phase.bands = (height + rows - 1) / rows;
  phase.run = [rows, height, fn = std::move(fn)](int band) {
    int y0 = band * rows;
    fn(y0, std::min(height, y0 + rows));
  };
  return phase;
}

OpBuilder findOpBuilder(uint32_t op) {
  // Built on the first call, then shared by all later ones.
  static const std::vector<OpBuilder> builders = buildBuilderTable();
  return op < builders.size() ? builders[op] : nullptr;
}

}  // namespace mvn::engine
