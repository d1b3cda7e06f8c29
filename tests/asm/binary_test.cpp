// Engine binary codec: round trips and the faults that decoding must reject.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "mvn/asm/binary.h"
#include "mvn/asm/optable.h"

namespace mvn::asm_ {
namespace {

// Reads back chosen fields of the sample, above all output 3, which is remapped from the channels
// of earlier outputs. Encoding the result again must give the same bytes, which covers the encoded
// fields not named here.
TEST(BinaryCodec, RoundTripKeepsEveryField) {
  const std::string bytes = encodeBinary(fixtures::sampleBinary());
  Binary decoded;
  std::string error;
  ASSERT_TRUE(decodeBinary(bytes.data(), bytes.size(), decoded, error)) << error;
  ASSERT_EQ(decoded.inputs.size(), 4u);
  EXPECT_EQ(decoded.inputs[0].identifier, "$outputsize");
  EXPECT_EQ(decoded.inputs[0].graphUid, 0x80000001u);
  ASSERT_EQ(decoded.nodes.size(), 5u);
  EXPECT_EQ(decoded.nodes[0].params[0].kind, BinaryParam::Kind::Input);
  // A binding in a binary is an index into `inputs`, not a uid as in an assembly: 1 means the
  // second input.
  EXPECT_EQ(decoded.nodes[0].params[0].input, 1u);
  ASSERT_EQ(decoded.outputs.size(), 4u);
  const BinaryOutput& created = decoded.outputs[3];
  EXPECT_EQ(created.uid, 0x40000001u);
  EXPECT_EQ(created.flip, 2u);
  EXPECT_EQ(created.widthOverride, 256u);
  EXPECT_EQ(created.heightOverride, 128u);
  EXPECT_TRUE(created.remapped);
  EXPECT_EQ(created.channels[1].output, 1u);
  EXPECT_FLOAT_EQ(created.channels[1].rangeLow, 0.25f);
  EXPECT_FLOAT_EQ(created.channels[1].rangeHigh, 0.75f);
  // None marks a channel without a source output, since 0 is a valid output index.
  EXPECT_EQ(created.channels[3].output, ChannelSource::None);
  // Also an index, so 0 is a real input here, "$outputsize"; an output without a size input needs
  // the separate marker NoInput.
  EXPECT_EQ(created.sizeInput, 0u);
  EXPECT_EQ(decoded.outputs[2].sizeInput, BinaryOutput::NoInput);
  EXPECT_EQ(encodeBinary(decoded), bytes);
}

// As for assemblies, each prefix gets a buffer of exactly its own length, so that a read past the
// cut leaves the allocation and the address sanitizer can report it.
TEST(BinaryCodec, EveryTruncationIsRejected) {
  const std::string bytes = encodeBinary(fixtures::sampleBinary());
  for (size_t length = 0; length < bytes.size(); ++length) {
    const std::vector<char> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    Binary decoded;
    std::string error;
    EXPECT_FALSE(decodeBinary(prefix.data(), prefix.size(), decoded, error)) << "length " << length;
  }
}

// The same scheme as in the assembly tests: `damage` alters a new sample before encoding, and
// `reason` is the part of the message to expect.
struct Malformed {
  const char* name;
  std::function<void(Binary&)> damage;
  const char* reason;
};

void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }

class BinaryRejects : public testing::TestWithParam<Malformed> {};

// The ASSERT ends the test if the damaged binary decodes, since there would then be no message to
// compare.
TEST_P(BinaryRejects, WithReason) {
  Binary binary = fixtures::sampleBinary();
  GetParam().damage(binary);
  const std::string bytes = encodeBinary(binary);
  Binary decoded;
  std::string error;
  ASSERT_FALSE(decodeBinary(bytes.data(), bytes.size(), decoded, error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// Indexes refer to the sample's four inputs, five nodes and four outputs. Input 4 is therefore the
// first one missing, and output 3 naming itself as a channel source is the closest case of "not an
// earlier output". Output 2 delivers a value, so it can neither feed a channel nor be remapped.
const Malformed malformedBinaries[] = {
    {"BadOpId", [](Binary& b) { b.nodes[2].op = 9999; }, "node 2: op id 9999"},
    {"WrongParameterCount", [](Binary& b) { b.nodes[3].params.pop_back(); }, "node 3: op \"blend\" takes"},
    {"BindingPastInputs", [](Binary& b) { b.nodes[0].params[0].input = 4; }, "bound to input 4 of 4"},
    {"BindingOfWrongType", [](Binary& b) { b.nodes[0].params[0].input = 3; }, "cannot be bound to an input of type image"},
    {"ForwardImageInput", [](Binary& b) { b.nodes[3].imageInputs[2] = 3; }, "refers to node 3, which is not earlier"},
    {"InputUidRepeats", [](Binary& b) { b.inputs[2].uid = b.inputs[1].uid; }, "input 2: uid 102 repeats"},
    {"OutputUidRepeats", [](Binary& b) { b.outputs[3].uid = b.outputs[0].uid; }, "output 3: uid 110 repeats"},
    {"OutputNodeMissing", [](Binary& b) { b.outputs[1].node = 17; }, "node 17 does not exist"},
    {"FlipUnknown", [](Binary& b) { b.outputs[3].flip = 4; }, "flip mode 4"},
    {"SizeInputNotInt2", [](Binary& b) { b.outputs[0].sizeInput = 2; }, "size input 2 is no int2 input"},
    {"ChannelFromLaterOutput", [](Binary& b) { b.outputs[3].channels[0].output = 3; },
     "channel 0: source output 3 is not an earlier output"},
    {"ChannelFromValueOutput", [](Binary& b) { b.outputs[3].channels[2].output = 2; }, "is not an image"},
    {"ChannelIndexTooLarge", [](Binary& b) { b.outputs[3].channels[1].channel = 4; }, "source channel 4"},
    {"ChannelRangeNotFinite",
     [](Binary& b) { b.outputs[3].channels[1].rangeHigh = std::numeric_limits<float>::quiet_NaN(); }, "not finite"},
    {"RemappedValueOutput",
     [](Binary& b) {
       // Borrowing the channels of output 3 gives the value output a filled channel table, so that
       // the message can be about its type.
       b.outputs[2].remapped = true;
       b.outputs[2].channels = b.outputs[3].channels;
     },
     "only image outputs"},
};

// The row name becomes the last part of the test name, so it must be unique in this table.
INSTANTIATE_TEST_SUITE_P(Table, BinaryRejects, testing::ValuesIn(malformedBinaries),
                         [](const testing::TestParamInfo<Malformed>& info) { return info.param.name; });

// Covers magic and version, which the table cannot reach because its rows alter the binary before
// the encoder writes the header.
TEST(BinaryCodec, RejectsBadHeader) {
  std::string bytes = encodeBinary(fixtures::sampleBinary());
  Binary decoded;
  std::string error;
  bytes[0] = 'X';
  EXPECT_FALSE(decodeBinary(bytes.data(), bytes.size(), decoded, error));
  EXPECT_NE(error.find("bad magic"), std::string::npos) << error;
  // An assembly is not a binary.
  const std::string assembly = encodeAssembly(fixtures::sampleAssembly());
  // Only the refusal is checked here, not its reason.
  EXPECT_FALSE(decodeBinary(assembly.data(), assembly.size(), decoded, error));
  bytes = encodeBinary(fixtures::sampleBinary());
  // The version's low byte follows six bytes of magic, as in an assembly.
  bytes[6] = 9;
  EXPECT_FALSE(decodeBinary(bytes.data(), bytes.size(), decoded, error));
  EXPECT_NE(error.find("version 9"), std::string::npos) << error;
}

}  // namespace
}  // namespace mvn::asm_
