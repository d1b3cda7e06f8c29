/*
 * Turns a graph's "nodes" object into assembly nodes, ordered so that upstream nodes precede their
 * readers. compileNodes first parses the whole object into SourceOpNode records, because a node
 * may name one that comes later in the source. TopologicalOrder then resolves those names and
 * sorts. The last pass emits nodes in that order, so the index, result kind and input uids of an
 * upstream node are known by the time a reader needs them. Faults are raised through the
 * SourceNode they concern.
 */
#include <optional>

#include "graph_parts.h"
#include "mvnar/system_inputs.h"
#include "mvnar/value_reader.h"

namespace mvn::mvnar {

using asm_::IOType;

namespace {

// A node as the source gives it, before ordering.
struct SourceOpNode {
  std::string name;
  SourceNode source;
  // Index into opTable(), which also becomes the op number of the compiled node.
  int op;
  // One entry per parameter of the op, in the op's own order, with defaults filled in.
  std::vector<asm_::ParamSource> params;
  std::vector<std::optional<SourceNode>> imageInputs;  // node names, per image input of the op
};

asm_::ParamSource readParam(GraphScope& scope, const asm_::OpSpec& op, const asm_::ParamSpec& param,
                            const SourceNode& value) {
  asm_::ParamSource out;
  // One leading '@' marks a binding and two escape it: "@tint" binds to the input "tint", while
  // "@@tint" on a string parameter is the constant "@tint".
  bool isBinding = value.isString() && value.string().rfind('@', 0) == 0 && value.string().rfind("@@", 0) != 0;
  if (isBinding) {
    std::string name = value.string().substr(1);
    const InputDescription* input = scope.findInput(name);
    if (!input) value.fail("unknown input '" + name + "'");
    if (!asm_::bindingAllowed(param.type, input->type))
      value.fail("type mismatch: input '" + name + "' is " + asm_::ioTypeName(input->type) + ", parameter '" +
                 param.name + "' of operation '" + op.name + "' takes " + asm_::ioTypeName(param.type));
    out.kind = asm_::ParamSource::Kind::Input;
    out.inputUid = input->uid;
    return out;
  }
  // A bound image parameter has returned above, so an image that gets here was given as a
  // constant.
  if (param.type == IOType::Image)
    value.fail("type mismatch: parameter '" + param.name + "' takes an image; bind it to an image input with \"@name\"");
  // Drops just the first '@' of the escape; for the other types the text goes to readValue
  // unchanged.
  if (param.type == IOType::String && value.isString() && value.string().rfind("@@", 0) == 0)
    out.constant = asm_::Value::string(value.string().substr(1));
  else
    out.constant = readValue(value, param.type);
  return out;
}

asm_::ParamSource defaultParam(GraphScope& scope, const asm_::OpSpec& op, const asm_::ParamSpec& param) {
  asm_::ParamSource out;
  out.constant = param.defaultValue;
  // An assembly-only source keeps the plain constant, so no binding appears that the source does
  // not spell out.
  if (scope.package.assemblyOnly) return out;
  std::string binding = defaultBinding(op, param);
  // The op's default binding may name an input this graph does not have; the constant then stays
  // in force.
  if (const InputDescription* input = binding.empty() ? nullptr : scope.findInput(binding)) {
    out.kind = asm_::ParamSource::Kind::Input;
    out.inputUid = input->uid;
  }
  return out;
}

SourceOpNode readNode(GraphScope& scope, const std::string& name, const SourceNode& source) {
  SourceNode opName = source.member("op");
  int op = asm_::findOp(opName.string());
  if (op < 0) opName.fail("unknown operation '" + opName.string() + "' (see \"mvnar ops\")");
  const asm_::OpSpec& spec = asm_::opTable()[op];
  SourceOpNode node{name, source, op, {}, std::vector<std::optional<SourceNode>>(spec.imageInputs.size())};
  // Empty slots tell a parameter left out from one that was given, so that defaults fill just the
  // gaps.
  std::vector<std::optional<asm_::ParamSource>> params(spec.params.size());
  for (const auto& [key, value] : source.members()) {
    if (key == "op") continue;
    if (int p = spec.findParam(key); p >= 0) {
      params[p] = readParam(scope, spec, spec.params[p], value);
    } else if (int i = spec.findImageInput(key); i >= 0) {
      value.string();  // fails unless it names a node
      // Whether that node exists is checked in TopologicalOrder, once all the names have been
      // read.
      node.imageInputs[i] = value;
    } else {
      source.failKey(key, "unknown parameter '" + key + "' of operation '" + spec.name + "'");
    }
  }
  // Follows the op's parameter order rather than the source's, since compiled parameters carry no
  // name and are known by position.
  for (size_t p = 0; p < params.size(); ++p)
    node.params.push_back(params[p] ? *params[p] : defaultParam(scope, spec, spec.params[p]));
  for (size_t i = 0; i < spec.imageInputs.size(); ++i)
    if (spec.imageInputs[i].required && !node.imageInputs[i])
      source.fail("missing image input '" + spec.imageInputs[i].name + "' of operation '" + spec.name + "'");
  return node;
}

// Orders the nodes so that each comes after the nodes it reads, keeping the source order where the
// dependencies allow; fails on a cycle, naming it.
class TopologicalOrder {
 public:
  // Keeps references, so both arguments must outlive the object, and `byName` must map names to
  // positions in `nodes`.
  TopologicalOrder(const std::vector<SourceOpNode>& nodes, const std::map<std::string, size_t>& byName)
      : nodes_(nodes), byName_(byName), state_(nodes.size(), State::New) {}

  std::vector<size_t> run() {
    // Starting from each node in turn preserves the source order: for a, b, c where a reads c, the
    // result is c, a, b.
    for (size_t k = 0; k < nodes_.size(); ++k) visit(k);
    return order_;
  }

 private:
  // Visiting means the node is on the trail, so reaching it again closes a cycle; Done means it is
  // already in the order.
  enum class State { New, Visiting, Done };

  // Depth first with an explicit stack, so that a long chain of nodes cannot exhaust the call stack.
  // `trail_` holds the nodes being visited and, per node, the next image input to follow.
  void visit(size_t root) {
    if (state_[root] == State::Done) return;
    enter(root);
    while (!trail_.empty()) {
      // Both names refer into `trail_`: enter() may reallocate it and pop_back() ends the element,
      // so neither may be used after such a call.
      auto& [k, next] = trail_.back();
      const auto& inputs = nodes_[k].imageInputs;
      if (next == inputs.size()) {
        state_[k] = State::Done;
        order_.push_back(k);
        trail_.pop_back();
        continue;
      }
      // The position moves on before enter() is called, so this node resumes at its next input
      // once the upstream node is done.
      const auto& input = inputs[next++];
      if (!input) continue;
      auto it = byName_.find(input->string());
      if (it == byName_.end()) input->fail("unknown node '" + input->string() + "'");
      if (state_[it->second] == State::Visiting) failCycle(*input, it->second);
      // A Done input needs no further step, which lets several nodes share one upstream node.
      if (state_[it->second] == State::New) enter(it->second);
    }
  }

  void enter(size_t k) {
    state_[k] = State::Visiting;
    trail_.emplace_back(k, 0);
  }

  [[noreturn]] void failCycle(const SourceNode& at, size_t start) {
    std::string cycle;
    bool inCycle = false;
    // The trail may begin before the cycle: with x, a, b on it and b reading a, x is skipped and
    // the message ends in "a -> b -> a".
    for (const auto& [k, next] : trail_) {
      inCycle = inCycle || k == start;
      if (inCycle) cycle += nodes_[k].name + " -> ";
    }
    at.fail("cycle: " + cycle + nodes_[start].name);
  }

  const std::vector<SourceOpNode>& nodes_;
  const std::map<std::string, size_t>& byName_;
  std::vector<State> state_;
  std::vector<std::pair<size_t, size_t>> trail_;
  std::vector<size_t> order_;
};

}  // namespace

CompiledNodes compileNodes(GraphScope& scope, const SourceNode& nodes) {
  std::vector<SourceOpNode> read;
  std::map<std::string, size_t> byName;
  for (const auto& [name, source] : nodes.members()) {
    checkIdentifier(nodes, name, false);
    byName[name] = read.size();
    read.push_back(readNode(scope, name, source));
  }
  CompiledNodes out;
  // `k` is a position in the source, while readers store the position in this order; the two can
  // differ.
  for (size_t k : TopologicalOrder(read, byName).run()) {
    const SourceOpNode& node = read[k];
    const asm_::OpSpec& spec = asm_::opTable()[node.op];
    asm_::Node compiled;
    compiled.op = static_cast<uint32_t>(node.op);
    compiled.params = node.params;
    // The graph inputs this node depends on, through its own parameters or its upstream nodes; a
    // set, since several paths can lead to one input.
    std::set<uint32_t> uids;
    for (const auto& param : node.params)
      if (param.kind == asm_::ParamSource::Kind::Input) uids.insert(param.inputUid);
    for (const auto& input : node.imageInputs) {
      if (!input) {
        // An optional image input left open still takes its place, so that the ones after it keep
        // their positions.
        compiled.imageInputs.push_back(asm_::Node::NoNode);
        continue;
      }
      // The entry exists because the order has already emitted the upstream node.
      uint32_t upstream = out.indexByName.at(input->string());
      if (out.results[upstream] == asm_::ResultKind::Value)
        input->fail("type mismatch: node '" + input->string() + "' gives a value, not an image");
      compiled.imageInputs.push_back(upstream);
      uids.insert(out.inputUids[upstream].begin(), out.inputUids[upstream].end());
    }
    // Taken before the push, so the size is the index this node is about to get. `nodes`,
    // `results` and `inputUids` grow together and share that index.
    out.indexByName[node.name] = static_cast<uint32_t>(out.nodes.size());
    out.nodes.push_back(std::move(compiled));
    out.results.push_back(spec.result);
    out.inputUids.push_back(std::move(uids));
  }
  return out;
}

}  // namespace mvn::mvnar
