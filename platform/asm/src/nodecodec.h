// Encoding of a node, shared by the assembly and the binary: u32 op, u32 parameter count, per parameter
// a u8 source kind followed by a Value (constant) or a u32 reference (input), then u32 image input count
// and one u32 node index each. The reference is an input uid in assemblies and an input index in binaries.
#pragma once

#include <vector>

#include "bytereader.h"
#include "bytewriter.h"
#include "mvn/asm/optable.h"
#include "nodecheck.h"
#include "valuecodec.h"

namespace mvn::asm_ {

constexpr size_t MinNodeBytes = 3 * 4;

template <class NodeT, class ParamT>
void writeNode(ByteWriter& out, const NodeT& node, uint32_t ParamT::*reference) {
  out.u32(node.op);
  out.count(node.params.size());
  for (const ParamT& param : node.params) {
    out.u8(static_cast<uint8_t>(param.kind));
    if (param.kind == ParamT::Kind::Input)
      out.u32(param.*reference);
    else
      writeValue(out, param.constant);
  }
  out.count(node.imageInputs.size());
  for (uint32_t source : node.imageInputs) out.u32(source);
}

// Reads and checks one node. `inputType(reference)` returns the type of the referenced input or throws
// DecodeError when there is none; `earlier` holds the result kinds of the nodes before this one.
template <class NodeT, class ParamT, class InputType>
NodeT readNode(ByteReader& in, uint32_t ParamT::*reference, InputType&& inputType,
               const std::vector<ResultKind>& earlier) {
  constexpr size_t MinParamBytes = 1 + 4;
  NodeT node;
  node.op = in.u32();
  const uint32_t params = in.count(MinParamBytes, "parameter");
  std::vector<ParamCheck> checks(params);
  node.params.resize(params);
  for (uint32_t k = 0; k < params; ++k) {
    within("parameter " + std::to_string(k) + ": ", [&] {
      ParamT& param = node.params[k];
      const uint8_t kind = in.u8();
      if (kind == static_cast<uint8_t>(ParamT::Kind::Constant)) {
        param.constant = readValue(in);
        checks[k].type = param.constant.type;
      } else if (kind == static_cast<uint8_t>(ParamT::Kind::Input)) {
        param.kind = ParamT::Kind::Input;
        param.*reference = in.u32();
        checks[k] = {true, inputType(param.*reference)};
      } else {
        throw DecodeError("source kind " + std::to_string(kind) + " is neither constant nor input");
      }
    });
  }
  const uint32_t images = in.count(4, "image input");
  node.imageInputs.resize(images);
  for (uint32_t k = 0; k < images; ++k) node.imageInputs[k] = in.u32();
  const std::string problem = checkNode(node.op, checks, node.imageInputs, earlier);
  if (!problem.empty()) throw DecodeError(problem);
  return node;
}

}  // namespace mvn::asm_
