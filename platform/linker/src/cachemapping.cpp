/*
 * Matches the nodes of two binaries by reducing each node to a class number. The number comes from
 * a byte key made of the op, the parameters and the classes of the upstream nodes, so equal
 * numbers mean equal structure all the way up. Both binaries must go through the same
 * StructureClasses object, or their numbers could not be compared.
 */
#include "cachemapping.h"

#include <cstring>
#include <map>
#include <string>

namespace mvn::linker {

namespace {

void appendWord(std::string& key, uint32_t word) { key.append(reinterpret_cast<const char*>(&word), sizeof word); }

void appendValue(std::string& key, const asm_::Value& value) {
  appendWord(key, static_cast<uint32_t>(value.type));
  for (float component : value.f) {
    // The bits are compared, not the values: 0.0 and -0.0 give different keys, while two NaNs with
    // the same bits match.
    uint32_t bits;
    std::memcpy(&bits, &component, sizeof bits);
    appendWord(key, bits);
  }
  for (int32_t component : value.i) appendWord(key, static_cast<uint32_t>(component));
  // The length goes first so that the end of the text cannot be confused with the bytes that
  // follow it in the key.
  appendWord(key, static_cast<uint32_t>(value.text.size()));
  key += value.text;
}

// Gives every distinct node structure a class number; nodes of either binary with equal classes are the
// same computation.
class StructureClasses {
 public:
  std::vector<uint32_t> classify(const LinkedBinary& linked) {
    std::vector<uint32_t> classes;
    classes.reserve(linked.binary.nodes.size());
    for (const asm_::BinaryNode& node : linked.binary.nodes) {
      std::string key;
      appendWord(key, node.op);
      for (const asm_::BinaryParam& param : node.params) {
        appendWord(key, static_cast<uint32_t>(param.kind));
        if (param.kind == asm_::BinaryParam::Kind::Input) {
          appendWord(key, linked.inputOrigins[param.input].graphUid);
          appendWord(key, linked.inputOrigins[param.input].assemblyUid);
        } else {
          appendValue(key, param.constant);
        }
      }
      // Sources come earlier in the node list, so their classes are already known.
      for (uint32_t source : node.imageInputs)
        appendWord(key, source == asm_::BinaryNode::NoNode ? asm_::CacheMapping::None : classes[source]);
      // The candidate number is the map's size before the insertion, so new structures get 0, 1, 2
      // and so on. A key seen before keeps its old number.
      classes.push_back(classes_.emplace(std::move(key), static_cast<uint32_t>(classes_.size())).first->second);
    }
    return classes;
  }

 private:
  std::map<std::string, uint32_t> classes_;
};

}  // namespace

std::vector<uint32_t> mapNodes(const LinkedBinary& previous, const LinkedBinary& current) {
  StructureClasses structures;
  const std::vector<uint32_t> before = structures.classify(previous);
  const std::vector<uint32_t> after = structures.classify(current);
  std::map<uint32_t, uint32_t> firstNodeOfClass;
  // emplace keeps the first entry, so duplicates resolve to the lowest index: classes 0, 1, 1 map
  // class 1 to node 1. Several current nodes may therefore map to the same previous node.
  for (size_t k = 0; k < before.size(); ++k) firstNodeOfClass.emplace(before[k], static_cast<uint32_t>(k));
  std::vector<uint32_t> mapping(after.size(), asm_::CacheMapping::None);
  for (size_t k = 0; k < after.size(); ++k) {
    const auto found = firstNodeOfClass.find(after[k]);
    if (found != firstNodeOfClass.end()) mapping[k] = found->second;
  }
  return mapping;
}

}  // namespace mvn::linker
