/*
 * Turns the engine binary into bytes and back. It is a flat list of inputs, nodes and outputs
 * whose references are indices into those lists, where an assembly uses input uids per graph.
 * Encoding writes the fields unchecked. Decoding goes through the lists in that order and checks
 * each reference against what has already been read, so a reference can be resolved at once.
 * Faults travel as DecodeError up to decodeBinary, which turns them into error text.
 */
#include "mvn/asm/binary.h"

#include <cmath>
#include <set>

#include "bytereader.h"
#include "bytewriter.h"
#include "nodecodec.h"

namespace mvn::asm_ {

namespace {

// Six characters without a terminating zero; sizeof Magic is the length written and compared.
constexpr char Magic[6] = {'M', 'V', 'N', 'B', 'I', 'N'};

// 20 bytes: uid, identifier length, type, four bytes counted for the default value, and the graph
// uid.
constexpr size_t MinInputBytes = 4 + 4 + 4 + 4 + 4;
// Source output, source channel and the two ends of the range.
constexpr size_t ChannelBytes = 4 * 4;
// 118 bytes with an empty identifier: 20 up to the mipmap count, 1 for the size mode, 28 for the
// seven fields up to the size input, 1 for the remap flag, 64 for four channels and 4 for the
// graph uid.
constexpr size_t MinOutputBytes = 4 + 4 + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 1 + 4 * ChannelBytes + 4;

// Must stay in step with BinaryDecoder::readOutput and MinOutputBytes, since no field is tagged in
// the data.
void writeOutput(ByteWriter& out, const BinaryOutput& output) {
  out.u32(output.uid);
  out.str(output.identifier);
  out.u32(static_cast<uint32_t>(output.type));
  out.u32(output.format);
  out.u32(output.mipmaps);
  out.u8(output.relativeSize ? 1 : 0);
  out.i32(output.widthLog2);
  out.i32(output.heightLog2);
  out.u32(output.widthOverride);
  out.u32(output.heightOverride);
  out.u32(output.flip);
  out.u32(output.node);
  out.u32(output.sizeInput);
  out.u8(output.remapped ? 1 : 0);
  // The channels are written even when the output is not remapped, so an output's size varies only
  // with its identifier.
  for (const ChannelSource& channel : output.channels) {
    out.u32(channel.output);
    out.u32(channel.channel);
    out.f32(channel.rangeLow);
    out.f32(channel.rangeHigh);
  }
  out.u32(output.graphUid);
}

// Decodes one binary in a single pass; the reader's position is its only state, and everything
// else is local to decode.
class BinaryDecoder {
 public:
  BinaryDecoder(const void* data, size_t size) : in_(data, size) {}

  Binary decode() {
    in_.expect(Magic, sizeof Magic, "an engine binary");
    in_.expectVersion(BinaryVersion, "binary");
    Binary binary;
    const uint32_t inputs = in_.count(MinInputBytes, "input");
    binary.inputs.reserve(inputs);
    // Serves the inputs first and is cleared before the outputs, so uids are unique within each
    // list but an input and an output may have the same one.
    std::set<uint32_t> uids;
    for (uint32_t k = 0; k < inputs; ++k) {
      binary.inputs.push_back(within("input " + std::to_string(k) + ": ", [&] {
        BinaryInput input = readInput();
        if (!uids.insert(input.uid).second) throw DecodeError("uid " + std::to_string(input.uid) + " repeats");
        return input;
      }));
    }

    const uint32_t nodes = in_.count(MinNodeBytes, "node");
    binary.nodes.reserve(nodes);
    std::vector<ResultKind> results;
    // Here a parameter's source is an index into binary.inputs, not a uid. The list is complete
    // before the first node is read, so the size check covers every input.
    const auto inputType = [&binary](uint32_t index) {
      if (index >= binary.inputs.size())
        throw DecodeError("bound to input " + std::to_string(index) + " of " + std::to_string(binary.inputs.size()));
      return binary.inputs[index].type;
    };
    for (uint32_t k = 0; k < nodes; ++k) {
      binary.nodes.push_back(within("node " + std::to_string(k) + ": ", [&] {
        return readNode<BinaryNode>(in_, &BinaryParam::input, inputType, results);
      }));
      // Keeps results parallel to binary.nodes. It grows after each node, so a node being read
      // sees only the kinds of those before it.
      results.push_back(opTable()[binary.nodes.back().op].result);
    }

    const uint32_t outputs = in_.count(MinOutputBytes, "output");
    binary.outputs.reserve(outputs);
    uids.clear();
    for (uint32_t k = 0; k < outputs; ++k) {
      binary.outputs.push_back(within("output " + std::to_string(k) + ": ", [&] {
        // The new output is appended only after readOutput returns, so it cannot name itself as a
        // channel source. Output 2 can draw on outputs 0 and 1 only.
        BinaryOutput output = readOutput(binary, results);
        if (!uids.insert(output.uid).second) throw DecodeError("uid " + std::to_string(output.uid) + " repeats");
        return output;
      }));
    }
    // An accepted binary has no bytes left over after its last output.
    if (in_.remaining() != 0) throw DecodeError(std::to_string(in_.remaining()) + " bytes follow the last output");
    return binary;
  }

 private:
  BinaryInput readInput() {
    BinaryInput input;
    input.uid = in_.u32();
    input.identifier = in_.str();
    const uint32_t type = in_.u32();
    if (input.uid == 0) throw DecodeError("uid 0 is not allowed");
    if (!isValidIOType(type)) throw DecodeError("type " + std::to_string(type) + " is not a value type");
    input.type = static_cast<IOType>(type);
    input.defaultValue = readValue(in_);
    // The value is stored with a type of its own, which must agree with the type declared for the
    // input.
    if (input.defaultValue.type != input.type) throw DecodeError("the default value's type is not the input's");
    input.graphUid = in_.u32();
    return input;
  }

  // `binary.outputs` holds the outputs read so far: channel sources may only name those, so that
  // remapped outputs form no cycle.
  BinaryOutput readOutput(const Binary& binary, const std::vector<ResultKind>& results) {
    // All fields are read first and judged afterwards, so a truncated output is reported as
    // truncated and not by the content of its first fields.
    BinaryOutput output;
    output.uid = in_.u32();
    output.identifier = in_.str();
    const uint32_t type = in_.u32();
    output.format = in_.u32();
    output.mipmaps = in_.u32();
    const uint8_t relative = in_.u8();
    output.widthLog2 = in_.i32();
    output.heightLog2 = in_.i32();
    output.widthOverride = in_.u32();
    output.heightOverride = in_.u32();
    output.flip = in_.u32();
    output.node = in_.u32();
    output.sizeInput = in_.u32();
    const uint8_t remapped = in_.u8();
    for (ChannelSource& channel : output.channels) {
      channel.output = in_.u32();
      channel.channel = in_.u32();
      channel.rangeLow = in_.f32();
      channel.rangeHigh = in_.f32();
    }
    output.graphUid = in_.u32();

    if (output.uid == 0) throw DecodeError("uid 0 is not allowed");
    if (!isValidIOType(type)) throw DecodeError("type " + std::to_string(type) + " is not a value type");
    // Only 0 and 1 are accepted, so a decoded flag encodes to the same byte again.
    if (relative > 1 || remapped > 1) throw DecodeError("a flag byte is neither 0 nor 1");
    output.type = static_cast<IOType>(type);
    output.relativeSize = relative == 1;
    output.remapped = remapped == 1;
    // Guards the results[output.node] lookup in the checkOutput call; with no nodes at all, every
    // output fails here.
    if (output.node >= results.size())
      throw DecodeError("node " + std::to_string(output.node) + " does not exist (" +
                        std::to_string(results.size()) + " nodes)");
    // The same rules as for an assembly's output; an empty string means no problem.
    const std::string problem = checkOutput({output.type, output.format, output.mipmaps, output.relativeSize,
                                             output.widthLog2, output.heightLog2, results[output.node]});
    if (!problem.empty()) throw DecodeError(problem);
    // Modes 0 to 3 exist.
    if (output.flip > 3) throw DecodeError("flip mode " + std::to_string(output.flip) + " is unknown");
    // The order of the conditions matters: NoInput is let through first, then the index is
    // bounded, and only then is the input's type looked up.
    if (output.sizeInput != BinaryOutput::NoInput &&
        (output.sizeInput >= binary.inputs.size() || binary.inputs[output.sizeInput].type != IOType::Int2))
      throw DecodeError("size input " + std::to_string(output.sizeInput) + " is no int2 input");
    // Channel sources are checked only when they are in use. Without the flag they are kept as
    // read, whatever they hold.
    if (output.remapped) {
      if (output.type != IOType::Image) throw DecodeError("only image outputs can remap channels");
      for (size_t c = 0; c < output.channels.size(); ++c) checkChannel(binary, c, output.channels[c]);
    }
    return output;
  }

  static void checkChannel(const Binary& binary, size_t index, const ChannelSource& channel) {
    const std::string where = "channel " + std::to_string(index) + ": ";
    // A channel without a source passes before its other fields are looked at, so its channel
    // number and range may hold anything.
    if (channel.output == ChannelSource::None) return;
    // binary.outputs still lacks the current output, so its size is the current output's own
    // index.
    if (channel.output >= binary.outputs.size())
      throw DecodeError(where + "source output " + std::to_string(channel.output) + " is not an earlier output");
    if (binary.outputs[channel.output].type != IOType::Image)
      throw DecodeError(where + "source output " + std::to_string(channel.output) + " is not an image");
    if (channel.channel > 3) throw DecodeError(where + "source channel " + std::to_string(channel.channel) + " is not 0-3");
    // Rejects NaN and infinities only. The ends are not compared, so a reversed range such as 1 to
    // 0 passes.
    if (!std::isfinite(channel.rangeLow) || !std::isfinite(channel.rangeHigh))
      throw DecodeError(where + "the range is not finite");
  }

  ByteReader in_;
};

}  // namespace

// Writes the lists in the order in which the decoder needs them: inputs before the nodes that
// index them, nodes before the outputs.
std::string encodeBinary(const Binary& binary) {
  ByteWriter out;
  out.raw(Magic, sizeof Magic);
  out.u16(BinaryVersion);
  out.count(binary.inputs.size());
  for (const BinaryInput& input : binary.inputs) {
    out.u32(input.uid);
    out.str(input.identifier);
    out.u32(static_cast<uint32_t>(input.type));
    writeValue(out, input.defaultValue);
    out.u32(input.graphUid);
  }
  out.count(binary.nodes.size());
  for (const BinaryNode& node : binary.nodes) writeNode(out, node, &BinaryParam::input);
  out.count(binary.outputs.size());
  for (const BinaryOutput& output : binary.outputs) writeOutput(out, output);
  return out.take();
}

// `out` is replaced only after a complete decode and `error` is set only on failure. Exceptions
// other than DecodeError are not caught.
bool decodeBinary(const void* data, size_t size, Binary& out, std::string& error) {
  try {
    out = BinaryDecoder(data, size).decode();
    return true;
  } catch (const DecodeError& e) {
    error = e.what();
    return false;
  }
}

}  // namespace mvn::asm_
