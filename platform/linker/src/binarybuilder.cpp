/*
 * Flattens the session's pushes into one binary in four passes: inputs get their indices, a walk
 * over the slots marks the ones to deliver, the nodes behind those are copied and renumbered, and
 * the outputs are written last. The order is fixed because the later passes read tables filled by
 * the earlier ones: nodes look up input indices and marked slots, and outputs look up node and
 * input indices. A builder serves a single build, since its result is moved out at the end.
 */
#include "binarybuilder.h"

#include <map>

namespace mvn::linker {

namespace {

using asm_::Binary;
using asm_::BinaryNode;
using asm_::BinaryOutput;
using asm_::BinaryParam;

// Stands in the index tables for a node or slot that has no place in the binary.
constexpr uint32_t Absent = 0xFFFFFFFFu;

class BinaryBuilder {
 public:
  explicit BinaryBuilder(const LinkSession& session) : session_(session) {}

  LinkedBinary build() {
    addInputs();
    markNeededOutputs();
    addNodes();
    addOutputs();
    return std::move(linked_);
  }

 private:
  void addInputs() {
    const auto& pushes = session_.pushes();
    inputIndex_.resize(pushes.size());
    for (size_t p = 0; p < pushes.size(); ++p) {
      for (const asm_::Graph& graph : pushes[p].assembly.graphs) {
        for (const asm_::GraphInput& input : graph.inputs) {
          if (inputIndex_[p].count(input.uid)) continue;  // a package-wide input seen in an earlier graph
          inputIndex_[p][input.uid] = static_cast<uint32_t>(linked_.binary.inputs.size());
          linked_.binary.inputs.push_back({pushes[p].inputUids.at(input.uid), input.identifier, input.type,
                                           input.defaultValue, pushes[p].graphUid});
          // inputOrigins grows in step with binary.inputs, so one index serves both; mapNodes
          // relies on this when it looks up the origin of a node's parameter.
          linked_.inputOrigins.push_back({pushes[p].graphUid, input.uid});
        }
      }
    }
  }

  // Selected slots and, transitively, the slots they take channels from (always earlier ones).
  void markNeededOutputs() {
    const auto& slots = session_.slots();
    neededSlot_.assign(slots.size(), false);
    // Walking from the last slot to the first settles chains in one pass. If slot 2 is selected
    // and takes a channel from slot 1, which takes one from slot 0, then 2 marks 1 before 1 is
    // visited, and 1 marks 0 in the same way.
    for (size_t s = slots.size(); s-- > 0;) {
      if (!slots[s].selected && !neededSlot_[s]) continue;
      neededSlot_[s] = true;
      for (const ChannelRef& channel : slots[s].channels)
        if (slots[s].remapped && channel.slot != ChannelRef::None) neededSlot_[channel.slot] = true;
    }
  }

  void addNodes() {
    const auto& pushes = session_.pushes();
    nodeIndex_.resize(pushes.size());
    for (size_t p = 0; p < pushes.size(); ++p) {
      const auto& graphs = pushes[p].assembly.graphs;
      nodeIndex_[p].resize(graphs.size());
      for (size_t g = 0; g < graphs.size(); ++g) {
        const auto& nodes = graphs[g].nodes;
        // Node indices are local to a graph, so the flags start afresh for each one. They are
        // seeded with the nodes that the needed slots of this push and graph deliver.
        std::vector<bool> needed(nodes.size(), false);
        const auto& slots = session_.slots();
        for (size_t s = 0; s < slots.size(); ++s)
          if (neededSlot_[s] && slots[s].push == p && slots[s].graph == g)
            needed[session_.outputOf(slots[s]).node] = true;
        // Nodes only read earlier nodes, so one backward pass finds everything upstream.
        for (size_t k = nodes.size(); k-- > 0;)
          if (needed[k])
            for (uint32_t source : nodes[k].imageInputs)
              if (source != asm_::Node::NoNode) needed[source] = true;

        std::vector<uint32_t>& index = nodeIndex_[p][g];
        // Kept nodes are numbered on from those of earlier graphs. With four nodes, the second not
        // needed and 10 already in the binary, the index becomes 10, Absent, 11, 12.
        index.assign(nodes.size(), Absent);
        for (size_t k = 0; k < nodes.size(); ++k) {
          if (!needed[k]) continue;
          index[k] = static_cast<uint32_t>(linked_.binary.nodes.size());
          // The index is passed while it is still being filled. That works because a node reads
          // only earlier nodes, and the sources of a needed node were marked needed too, so their
          // entries are already final.
          linked_.binary.nodes.push_back(translateNode(p, index, nodes[k]));
        }
      }
    }
  }

  BinaryNode translateNode(size_t push, const std::vector<uint32_t>& index, const asm_::Node& node) const {
    BinaryNode out;
    out.op = node.op;
    for (const asm_::ParamSource& param : node.params) {
      BinaryParam translated;
      // The number is carried over unchanged, so the two Kind enumerations must agree on their
      // values.
      translated.kind = static_cast<BinaryParam::Kind>(param.kind);
      // The lookup throws when a parameter names an input that no graph of this push declares; the
      // link call of the C interface turns that into a failure code.
      if (param.kind == asm_::ParamSource::Kind::Input)
        translated.input = inputIndex_[push].at(param.inputUid);
      else
        translated.constant = param.constant;
      out.params.push_back(std::move(translated));
    }
    for (uint32_t source : node.imageInputs)
      out.imageInputs.push_back(source == asm_::Node::NoNode ? BinaryNode::NoNode : index[source]);
    return out;
  }

  void addOutputs() {
    const auto& slots = session_.slots();
    // Maps a slot to its position among the written outputs. With slots 0 and 2 needed it ends as
    // 0, Absent, 1.
    std::vector<uint32_t> outputIndex(slots.size(), Absent);
    for (size_t s = 0; s < slots.size(); ++s) {
      if (!neededSlot_[s]) continue;
      const OutputSlot& slot = slots[s];
      const asm_::GraphOutput& output = session_.outputOf(slot);
      BinaryOutput out;
      out.uid = slot.uid;
      out.identifier = output.identifier;
      out.type = output.type;
      out.format = slot.format;
      out.mipmaps = slot.mipmaps;
      out.relativeSize = output.relativeSize;
      out.widthLog2 = output.widthLog2;
      out.heightLog2 = output.heightLog2;
      out.widthOverride = slot.widthOverride;
      out.heightOverride = slot.heightOverride;
      out.flip = slot.flip;
      // The node of a needed slot was a seed in addNodes, so this entry is a real index and not
      // Absent.
      out.node = nodeIndex_[slot.push][slot.graph][output.node];
      // An assembly uid of 0 means that the output takes its size from no input.
      out.sizeInput = output.sizeInputUid ? inputIndex_[slot.push].at(output.sizeInputUid) : BinaryOutput::NoInput;
      out.remapped = slot.remapped;
      for (size_t c = 0; c < out.channels.size(); ++c) {
        const ChannelRef& channel = slot.channels[c];
        // A channel's source slot comes earlier and was marked as needed, so its output index is
        // already known here.
        out.channels[c].output = channel.slot == ChannelRef::None ? asm_::ChannelSource::None : outputIndex[channel.slot];
        out.channels[c].channel = channel.channel;
        out.channels[c].rangeLow = channel.rangeLow;
        out.channels[c].rangeHigh = channel.rangeHigh;
      }
      out.graphUid = session_.pushes()[slot.push].graphUid;
      outputIndex[s] = static_cast<uint32_t>(linked_.binary.outputs.size());
      linked_.binary.outputs.push_back(std::move(out));
    }
  }

  // Held by reference, so the session must outlive the builder and stay unchanged during the
  // build.
  const LinkSession& session_;
  LinkedBinary linked_;
  std::vector<std::map<uint32_t, uint32_t>> inputIndex_;     // per push: assembly uid -> binary input
  std::vector<std::vector<std::vector<uint32_t>>> nodeIndex_;  // per push and graph: node -> binary node
  // One flag per slot, set by markNeededOutputs and read by both addNodes and addOutputs.
  std::vector<bool> neededSlot_;
};

}  // namespace

LinkedBinary buildBinary(const LinkSession& session) { return BinaryBuilder(session).build(); }

}  // namespace mvn::linker
