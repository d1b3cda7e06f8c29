/*
 * Turns a document node into a constant of a requested type, or fails at the node's position with
 * the expected and the found kind. Strings and images are settled first; other types start from a
 * zero value whose components are then filled in one loop, with a scalar treated as a list of one
 * part.
 */
#include "mvnar/value_reader.h"

#include <cmath>
#include <limits>

namespace mvn::mvnar {

using asm_::IOType;

namespace {

float readFloat(const SourceNode& node, IOType type) {
  if (!node.isNumber())
    node.fail(std::string("type mismatch: expected ") + describeType(type) + ", found " + jsonKindName(node.json()));
  double v = node.number();
  // The check follows the narrowing, since 1e39 is finite as a double but infinite as a float.
  if (!std::isfinite(static_cast<float>(v))) node.fail("number out of range");
  return static_cast<float>(v);
}

int32_t readInt(const SourceNode& node, IOType type) {
  if (!node.isInteger())
    node.fail(std::string("type mismatch: expected ") + describeType(type) + ", found " + jsonKindName(node.json()));
  return node.int32();
}

}  // namespace

std::string describeType(IOType type) {
  std::string name = asm_::ioTypeName(type);
  int count = asm_::componentCount(type);
  if (type == IOType::String) return name + " (a string)";
  if (type == IOType::Image) return name;
  const char* element = asm_::isFloatKind(type) ? "number" : "integer";
  if (count == 1) return name + " (" + (asm_::isFloatKind(type) ? "a number" : "an integer") + ")";
  return name + " (an array of " + std::to_string(count) + " " + element + "s)";
}

asm_::Value zeroValue(IOType type) {
  if (type == IOType::String) return asm_::Value::string("");
  if (type == IOType::Image) return asm_::Value::image();
  if (asm_::isFloatKind(type)) return asm_::Value::floats(type, 0.f);
  return asm_::Value::ints(type, 0);
}

asm_::Value readValue(const SourceNode& node, IOType type) {
  // Images must be turned away here, because zeroValue() would accept the type and return an empty
  // image.
  if (type == IOType::Image) node.fail("type mismatch: an image has no constant value");
  if (type == IOType::String) {
    if (!node.isString())
      node.fail(std::string("type mismatch: expected ") + describeType(type) + ", found " + jsonKindName(node.json()));
    return asm_::Value::string(node.string());
  }
  asm_::Value value = zeroValue(type);
  int count = asm_::componentCount(type);
  std::vector<SourceNode> parts;
  if (count == 1) {
    parts.push_back(node);
  } else {
    // The length has to match exactly; nothing is padded or cut. Two elements for a type of three
    // are reported as "an array of 2".
    if (!node.isArray() || node.json().size() != static_cast<size_t>(count))
      node.fail(std::string("type mismatch: expected ") + describeType(type) + ", found " + jsonKindName(node.json()) +
                (node.isArray() ? " of " + std::to_string(node.json().size()) : ""));
    // Each element is a node with its own path, so a bad component is reported at its own place
    // and not at the array.
    parts = node.elements();
  }
  for (int k = 0; k < count; ++k) {
    if (asm_::isFloatKind(type))
      value.f[k] = readFloat(parts[k], type);
    else
      value.i[k] = readInt(parts[k], type);
  }
  return value;
}

}  // namespace mvn::mvnar
