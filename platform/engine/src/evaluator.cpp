/*
 * Computes one node of a binary by walking its node list, in which inputs precede their consumers.
 * evaluateNode first marks what the target depends on and gives each such node a content key. It
 * then walks down from the target to find which results are already held, and computes the others
 * in ascending order through the back end and runComputation. When the stop flag interrupts the
 * work, finished results and the node in progress move to the resume state, and a later call with
 * the same keys picks them up there.
 */
#include "evaluator.h"

#include "context.h"
#include "contenthash.h"
#include "operation.h"
#include "workerpool.h"

namespace mvn::engine {

namespace {

using asm_::Binary;
using asm_::BinaryNode;
using asm_::BinaryParam;
using asm_::IOType;
using asm_::Value;

// The type goes in first, so equal bits of different kinds hash differently. For numbers all
// stored components are hashed, whatever the type's component count; an image adds its type alone,
// and nodeKey adds the content hash.
void hashValue(ContentHash& hash, const Value& value) {
  hash.add(static_cast<uint32_t>(value.type));
  if (asm_::isFloatKind(value.type))
    for (float f : value.f) hash.addFloat(f);
  else if (asm_::isIntKind(value.type))
    for (int32_t i : value.i) hash.add(static_cast<uint32_t>(i));
  else if (value.type == IOType::String)
    hash.addText(value.text);
}

// A parameter's value: its constant, or the bound input's value converted to the parameter's type.
// Components the input does not have come from the parameter's default, so that a float3 colour bound
// to a float4 colour parameter keeps the default's opaque alpha.
Value resolveParam(const asm_::ParamSpec& spec, const BinaryParam& param, const std::vector<InputValue>& inputs,
                   std::shared_ptr<const InputImage>& image) {
  // An unbound parameter, or one whose input index is past the supplied inputs, falls back to the
  // constant stored in the binary.
  if (param.kind == BinaryParam::Kind::Constant || param.input >= inputs.size()) return param.constant;
  const InputValue& input = inputs[param.input];
  if (spec.type == IOType::Image) {
    image = input.image;
    return Value::image();
  }
  if (spec.type == IOType::String) return Value::string(input.value.text);
  const int given = asm_::componentCount(input.value.type);
  Value value = spec.defaultValue;
  if (asm_::isFloatKind(spec.type)) {
    const auto f = input.value.asFloat4();
    for (int c = 0; c < given && c < 4; ++c) value.f[c] = f[c];
  } else {
    for (int c = 0; c < given && c < 4; ++c) value.i[c] = input.value.i[c];
  }
  return value;
}

// An input must have a lower index than its consumer. The evaluation passes rely on this: going
// down they meet consumers before sources, and going up they meet sources first. An input that
// breaks the rule is treated as absent.
bool validInput(uint32_t source, uint32_t node) { return source != BinaryNode::NoNode && source < node; }

ResolvedNode resolveNode(const Evaluation& e, uint32_t index, int width, int height) {
  const BinaryNode& node = e.binary.nodes[index];
  ResolvedNode r;
  r.op = node.op;
  r.spec = &asm_::opTable()[node.op];
  r.width = width;
  r.height = height;
  r.pool = &e.context.pool();
  r.params.resize(node.params.size());
  r.inputImages.resize(node.params.size());
  // The result has as many parameters as the node stores; those past the op's own list stay
  // default-constructed.
  for (size_t k = 0; k < node.params.size() && k < r.spec->params.size(); ++k)
    r.params[k] = resolveParam(r.spec->params[k], node.params[k], e.inputs, r.inputImages[k]);
  return r;
}

// The key covers the op, the size, the parameters and the keys of the inputs, so a change upstream
// changes the keys of the nodes that depend on it. The keys of valid sources must therefore be
// filled in before this call.
uint64_t nodeKey(const ResolvedNode& node, const std::vector<uint32_t>& imageInputs, uint32_t index,
                 const std::vector<uint64_t>& keys) {
  ContentHash hash;
  hash.add(node.op).add(static_cast<uint64_t>(node.width) << 32 | static_cast<uint32_t>(node.height));
  for (size_t k = 0; k < node.params.size(); ++k) {
    hashValue(hash, node.params[k]);
    hash.add(node.inputImages[k] ? node.inputImages[k]->contentHash : 0);
  }
  // An absent input still adds a fixed word, so that inputs keep their positions in the hash.
  for (uint32_t source : imageInputs) hash.add(validInput(source, index) ? keys[source] : 0x4E6F4E6F6465ull);
  return hash.value();
}

}  // namespace

bool runComputation(const Evaluation& e, PartialNode& partial) {
  auto& phases = partial.computation.phases;
  while (partial.phase < phases.size()) {
    const Phase& phase = phases[partial.phase];
    // One flag per band. A phase that starts fresh gets cleared flags; a resumed one already has
    // the right number and keeps those that are set.
    if (partial.bandsDone.size() != static_cast<size_t>(phase.bands)) partial.bandsDone.assign(phase.bands, 0);
    size_t before = 0;
    for (uint8_t done : partial.bandsDone) before += done;
    bool complete = e.pool.run(phase.run, partial.bandsDone, e.stop);
    size_t after = 0;
    for (uint8_t done : partial.bandsDone) after += done;
    // Only bands finished in this run are counted. If a run stops after 4 of 10 bands, it counts
    // 4, and the resumed run goes from 4 to 10 and counts 6.
    e.context.countTiles(after - before);
    if (!complete) return false;
    ++partial.phase;
    partial.bandsDone.clear();
  }
  // Runs once, after the last phase; clearing it keeps a repeated call from finishing the node
  // twice.
  if (partial.computation.finish) {
    partial.computation.finish();
    partial.computation.finish = nullptr;
  }
  return true;
}

std::shared_ptr<const NodeImage> evaluateNode(const Evaluation& e, uint32_t target, int width, int height) {
  const auto& nodes = e.binary.nodes;
  if (target >= nodes.size()) return nullptr;

  // Nodes the target depends on.
  std::vector<uint8_t> reachable(target + 1, 0);
  reachable[target] = 1;
  // Descending order marks a node before its own inputs are looked at, so one pass is enough. The
  // decrement in the condition lets the unsigned index reach 0 without wrapping.
  for (uint32_t i = target + 1; i-- > 0;) {
    if (!reachable[i]) continue;
    for (uint32_t source : nodes[i].imageInputs)
      if (validInput(source, i)) reachable[source] = 1;
  }

  // Content keys, upstream first.
  std::vector<ResolvedNode> resolved(target + 1);
  std::vector<uint64_t> keys(target + 1, 0);
  for (uint32_t i = 0; i <= target; ++i) {
    if (!reachable[i]) continue;
    resolved[i] = resolveNode(e, i, width, height);
    keys[i] = nodeKey(resolved[i], nodes[i].imageInputs, i, keys);
  }

  // What is already at hand, and what must be computed: walk down from the target and stop at every
  // result that an interrupted run or the cache still holds.
  std::vector<std::shared_ptr<const NodeImage>> results(target + 1);
  std::vector<uint8_t> compute(target + 1, 0), wanted(target + 1, 0);
  wanted[target] = 1;
  for (uint32_t i = target + 1; i-- > 0;) {
    if (!wanted[i]) continue;
    const bool resuming = e.resume.partial && e.resume.partial->key == keys[i];
    if (!resuming) {
      // Results saved by an interrupted run are tried before the cache, so they are found even if
      // the cache has dropped them since. Either kind counts as a cache hit, and the walk does not
      // go on to the node's inputs.
      auto held = e.resume.finished.find(keys[i]);
      if (held != e.resume.finished.end()) results[i] = held->second;
      else results[i] = e.context.cache().find(keys[i]);
      if (results[i]) {
        e.context.countCacheHit();
        continue;
      }
    }
    compute[i] = 1;
    if (resuming) continue;  // its computation already holds its inputs
    for (uint32_t source : nodes[i].imageInputs)
      if (validInput(source, i)) wanted[source] = 1;
  }

  // Consumers of each result among the nodes still to compute, so results are dropped once used.
  std::vector<uint32_t> uses(target + 1, 0);
  const bool resumingAny = e.resume.partial != nullptr;
  for (uint32_t i = 0; i <= target; ++i)
    if (compute[i] && !(resumingAny && e.resume.partial->key == keys[i]))
      for (uint32_t source : nodes[i].imageInputs)
        if (validInput(source, i)) ++uses[source];

  for (uint32_t i = 0; i <= target; ++i) {
    if (!compute[i]) continue;
    std::unique_ptr<PartialNode> partial;
    if (e.resume.partial && e.resume.partial->key == keys[i]) {
      partial = std::move(e.resume.partial);
    } else {
      partial = std::make_unique<PartialNode>();
      partial->key = keys[i];
      ResolvedNode& node = resolved[i];
      for (uint32_t source : nodes[i].imageInputs)
        node.images.push_back(validInput(source, i) ? results[source] : nullptr);
      e.context.backend().build(node, partial->computation);
      // A back end may leave the result null, for instance when it has no builder for the op;
      // consumers then get a constant zero image.
      if (!partial->computation.result) partial->computation.result = NodeImage::constant({});
      // Without this, the resolved node would keep its input images in memory until the whole
      // evaluation returns.
      node.images.clear();
    }
    if (!runComputation(e, *partial)) {
      // Keep everything finished so far and the node in progress for the next start.
      for (uint32_t k = 0; k <= target; ++k)
        if (results[k]) e.resume.finished[keys[k]] = results[k];
      // Takes the place of any older partial node, so at most one computation is kept in progress.
      e.resume.partial = std::move(partial);
      return nullptr;
    }
    results[i] = partial->computation.result;
    e.resume.finished.erase(keys[i]);
    e.context.countNodeComputed();
    // The node's slot: this handle's node i at this size.
    ContentHash slot;
    slot.add(reinterpret_cast<uintptr_t>(e.owner)).add(i).add(static_cast<uint64_t>(width) << 32 | height);
    e.context.reportEvictions(e.context.cache().insert(keys[i], results[i], e.owner, slot.value()));
    for (uint32_t source : nodes[i].imageInputs)
      if (validInput(source, i) && uses[source] > 0 && --uses[source] == 0 && source != target)
        results[source].reset();
  }
  return results[target];
}

}  // namespace mvn::engine
