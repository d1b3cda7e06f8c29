/*
 * Checks decoded nodes and outputs against the operation table and the type rules, and reports the
 * first problem as text. checkNode goes from the op id to its parameters and then to its image
 * inputs, each step relying on the one before; readNode turns a non-empty answer into a
 * DecodeError. checkOutput applies separate rules to image and value outputs. Nothing is stored
 * between calls.
 */
#include "nodecheck.h"

namespace mvn::asm_ {

namespace {

// ioTypeName gives an empty string for an unknown type, in which case the number is shown instead.
std::string typeText(IOType type) {
  const char* name = ioTypeName(type);
  return *name ? name : std::to_string(static_cast<uint32_t>(type));
}

// A relative size may shrink, so -1 passes there, but as an absolute exponent it is refused.
bool log2InRange(bool relative, int32_t value) {
  return relative ? value >= -MaxRelativeLog2 && value <= MaxRelativeLog2 : value >= 0 && value <= MaxAbsoluteLog2;
}

}  // namespace

std::string checkNode(uint32_t op, const std::vector<ParamCheck>& params,
                      const std::vector<uint32_t>& imageInputs, const std::vector<ResultKind>& earlierResults) {
  const auto& table = opTable();
  // This test must come first because the id is used directly as an index into the table.
  if (op >= table.size()) return "op id " + std::to_string(op) + " is not an operation";
  const OpSpec& entry = table[op];
  if (params.size() != entry.params.size())
    return "op \"" + entry.name + "\" takes " + std::to_string(entry.params.size()) + " parameters, not " +
           std::to_string(params.size());
  for (size_t k = 0; k < params.size(); ++k) {
    const ParamSpec& want = entry.params[k];
    const ParamCheck& have = params[k];
    if (have.bound) {
      // A bound input may be narrower than the parameter, such as an Int feeding a Float2, while a
      // constant must have exactly the declared type.
      if (!bindingAllowed(want.type, have.type))
        return "parameter \"" + want.name + "\" (" + typeText(want.type) + ") cannot be bound to an input of type " +
               typeText(have.type);
    } else if (want.type == IOType::Image) {
      // Tested before the type comparison, which a constant of type Image would otherwise pass.
      return "parameter \"" + want.name + "\" is an image and must be bound to an image input";
    } else if (have.type != want.type) {
      return "parameter \"" + want.name + "\" (" + typeText(want.type) + ") has a constant of type " +
             typeText(have.type);
    }
  }
  if (imageInputs.size() != entry.imageInputs.size())
    return "op \"" + entry.name + "\" takes " + std::to_string(entry.imageInputs.size()) + " image inputs, not " +
           std::to_string(imageInputs.size());
  for (size_t k = 0; k < imageInputs.size(); ++k) {
    const uint32_t source = imageInputs[k];
    // All bits set marks an unconnected input. The slot is still present in the list, so the count
    // above includes optional inputs.
    if (source == 0xFFFFFFFFu) {
      if (entry.imageInputs[k].required) return "required image input " + std::to_string(k) + " is not connected";
      continue;
    }
    // Sources must come earlier, which rules out cycles and self-references: node 3 sees three
    // earlier results and may use only 0 to 2.
    if (source >= earlierResults.size())
      return "image input " + std::to_string(k) + " refers to node " + std::to_string(source) +
             ", which is not earlier";
    if (earlierResults[source] == ResultKind::Value)
      return "image input " + std::to_string(k) + " refers to node " + std::to_string(source) +
             ", which delivers a value, not an image";
  }
  return {};
}

std::string checkOutput(const OutputCheck& output) {
  if (output.type == IOType::Image) {
    if (output.result == ResultKind::Value) return "an image output is delivered by a value node";
    if (!isUncompressedFormat(output.format) && !isCompressedFormat(output.format))
      return "format " + std::to_string(output.format) + " is not a pixel format";
    if (output.mipmaps > MaxMipmaps) return "mipmap count " + std::to_string(output.mipmaps) + " is too large";
    if (!log2InRange(output.relativeSize, output.widthLog2) || !log2InRange(output.relativeSize, output.heightLog2))
      return "size " + std::to_string(output.widthLog2) + "x" + std::to_string(output.heightLog2) +
             (output.relativeSize ? " (relative)" : " (absolute)") + " is out of range";
    return {};
  }
  // For value outputs the format, mipmap and size fields are not looked at. Strings are refused
  // here, as they are not numerical.
  if (!isNumerical(output.type)) return "type " + typeText(output.type) + " cannot be an output";
  if (output.result != ResultKind::Value) return "a value output is delivered by an image node";
  return {};
}

}  // namespace mvn::asm_
