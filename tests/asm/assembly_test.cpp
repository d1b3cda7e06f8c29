// Assembly codec: round trips and the faults that decoding must reject.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "mvn/asm/assembly.h"
#include "mvn/asm/optable.h"

namespace mvn::asm_ {
namespace {

using fixtures::bind;
using fixtures::constant;
using fixtures::makeNode;

// Sets some fields of a second graph, then reads them back along with fields from the fixture. The
// byte comparison at the end also covers the encoded fields that no expectation names.
TEST(AssemblyCodec, RoundTripKeepsEveryField) {
  Assembly assembly = fixtures::sampleAssembly();
  assembly.graphs.push_back(fixtures::sampleGraph(200, "pkg://second"));
  assembly.graphs[1].outputs[0].relativeSize = false;
  // As base-2 logarithms, 9 and 10 mean 512 and 1024. They differ, so a swapped width and height
  // would show.
  assembly.graphs[1].outputs[0].widthLog2 = 9;
  assembly.graphs[1].outputs[0].heightLog2 = 10;
  assembly.graphs[1].nodes[1].params[3] = constant(Value::string("grain"));  // perlin "seedtext"
  const std::string bytes = encodeAssembly(assembly);

  Assembly decoded;
  std::string error;
  // ASSERT rather than EXPECT, because the lines below index into vectors that a failed decode may
  // have left empty.
  ASSERT_TRUE(decodeAssembly(bytes.data(), bytes.size(), decoded, error)) << error;
  EXPECT_EQ(decoded.packageUid, 7u);
  ASSERT_EQ(decoded.graphs.size(), 2u);
  const Graph& second = decoded.graphs[1];
  EXPECT_EQ(second.packageUrl, "pkg://second");
  ASSERT_EQ(second.inputs.size(), 4u);
  EXPECT_EQ(second.inputs[1].identifier, "tint");
  EXPECT_EQ(second.inputs[1].defaultValue, Value::floats(IOType::Float4, 1, 0.5f, 0.25f, 1));
  EXPECT_EQ(second.inputs[3].type, IOType::Image);
  EXPECT_EQ(second.nodes[1].params[3].constant.text, "grain");
  EXPECT_EQ(second.nodes[0].params[0].kind, ParamSource::Kind::Input);
  // Uids follow the base given to sampleGraph: with 200 the colour parameter is bound to 202,
  // where the first graph has 102.
  EXPECT_EQ(second.nodes[0].params[0].inputUid, 202u);
  EXPECT_EQ(second.nodes[3].imageInputs, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_FALSE(second.outputs[0].relativeSize);
  EXPECT_EQ(second.outputs[0].widthLog2, 9);
  EXPECT_EQ(second.outputs[0].heightLog2, 10);
  EXPECT_EQ(second.outputs[1].format, PixelFormat::L16);
  EXPECT_EQ(second.outputs[1].mipmaps, 1u);
  EXPECT_EQ(second.outputs[2].type, IOType::Float);
  EXPECT_EQ(second.outputs[0].sizeInputUid, 201u);
  // Encoding is deterministic and decoding loses nothing.
  EXPECT_EQ(encodeAssembly(decoded), bytes);
}

// The mask is the last of blend's three image inputs. NoNode is accepted in that slot, while in
// slot 0 it is an error (RequiredImageInputUnconnected below), so the decoder has to tell optional
// slots from required ones.
TEST(AssemblyCodec, OptionalImageInputMayStayUnconnected) {
  Assembly assembly = fixtures::sampleAssembly();
  assembly.graphs[0].nodes[3].imageInputs[2] = Node::NoNode;  // blend mask
  const std::string bytes = encodeAssembly(assembly);
  Assembly decoded;
  std::string error;
  EXPECT_TRUE(decodeAssembly(bytes.data(), bytes.size(), decoded, error)) << error;
}

// A uid may occur in more than one graph as long as it stands for the same input in each. The
// first half shares an identical input and must decode; the second half changes one copy and must
// fail.
TEST(AssemblyCodec, SharedPackageInputMayRepeatAcrossGraphs) {
  Assembly assembly = fixtures::sampleAssembly();
  Graph second = fixtures::sampleGraph(200, "pkg://second");
  second.inputs[2] = assembly.graphs[0].inputs[2];  // "scale", uid 103, in both graphs
  // The binding moves along with the input. Left on the uid that was replaced, it would name no
  // input of this graph and the decode would fail for that reason.
  second.nodes[1].params[0] = bind(103);
  assembly.graphs.push_back(second);
  std::string bytes = encodeAssembly(assembly);
  Assembly decoded;
  std::string error;
  EXPECT_TRUE(decodeAssembly(bytes.data(), bytes.size(), decoded, error)) << error;

  // Type and default value still agree here, so the rejection shows that the identifier takes part
  // in the comparison.
  assembly.graphs[1].inputs[2].identifier = "other";  // same uid, another input: rejected
  bytes = encodeAssembly(assembly);
  EXPECT_FALSE(decodeAssembly(bytes.data(), bytes.size(), decoded, error));
  EXPECT_NE(error.find("uid 103 names another input"), std::string::npos) << error;
}

// Cuts the encoding at each length from 0 to one byte short of the whole. No proper prefix may
// decode, and each failure has to leave a reason.
TEST(AssemblyCodec, EveryTruncationIsRejected) {
  const std::string bytes = encodeAssembly(fixtures::sampleAssembly());
  for (size_t length = 0; length < bytes.size(); ++length) {
    Assembly decoded;
    // Declared inside the loop, so that text from an earlier length cannot satisfy the check that
    // `error` is filled.
    std::string error;
    // A copy of exactly `length` bytes, so that a read past the end is caught by the address sanitizer.
    const std::vector<char> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(decodeAssembly(prefix.data(), prefix.size(), decoded, error)) << "length " << length;
    EXPECT_FALSE(error.empty());
  }
}

// Patches the encoded bytes, since an assembly with so many graphs cannot reasonably be built.
// Numbers are stored low byte first, so the four bytes read as 0x7fffffff, or 2147483647. The
// error must name the count itself, not some later read that ran out of data.
TEST(AssemblyCodec, HugeCountIsRejectedBeforeAllocating) {
  std::string bytes = encodeAssembly(fixtures::sampleAssembly());
  // The graph count follows magic (6), version (2) and package uid (4).
  bytes.replace(12, 4, "\xff\xff\xff\x7f", 4);
  Assembly decoded;
  std::string error;
  EXPECT_FALSE(decodeAssembly(bytes.data(), bytes.size(), decoded, error));
  EXPECT_NE(error.find("graph count"), std::string::npos) << error;
}

// One row of the table: a fault to put into the sample and the message that it must produce.
struct Malformed {
  const char* name;
  // Runs on the decoded form, before encoding. The encoder therefore has to write the fault out as
  // it stands and leave the rejection to the decoder.
  std::function<void(Assembly&)> damage;
  const char* reason;  // expected part of the error text
};

// gtest finds this overload by the argument's namespace and prints the row's name instead of its
// raw bytes.
void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }

class AssemblyRejects : public testing::TestWithParam<Malformed> {};

// Each row starts from a new sample, so faults never add up. The reason is matched as a substring,
// which lets a row leave out the position or the rest of the message.
TEST_P(AssemblyRejects, WithReason) {
  Assembly assembly = fixtures::sampleAssembly();
  GetParam().damage(assembly);
  const std::string bytes = encodeAssembly(assembly);
  Assembly decoded;
  std::string error;
  ASSERT_FALSE(decodeAssembly(bytes.data(), bytes.size(), decoded, error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// Returns a reference, so that a row changes the assembly it was given and not a copy.
Graph& g0(Assembly& a) { return a.graphs[0]; }

// The rows depend on the layout of the sample, and a change to the fixture can shift both indexes
// and messages. Node 0 is uniform, node 1 perlin and node 3 blend; node 4 delivers a value. Input
// 1 is a float4, input 2 an int and input 3 an image. Boundary values are used where they exist:
// an op id equal to the table size is the first invalid one, node 5 is the first past the five
// nodes, and a node that names itself is already "not earlier".
const Malformed malformedAssemblies[] = {
    {"BadOpId", [](Assembly& a) { g0(a).nodes[4].op = static_cast<uint32_t>(opTable().size()); },
     "graph 0: node 4: op id"},
    {"MissingParameter", [](Assembly& a) { g0(a).nodes[1].params.pop_back(); }, "node 1: op \"perlin\" takes"},
    {"ExtraParameter", [](Assembly& a) { g0(a).nodes[0].params.push_back(constant(Value::floats(IOType::Float, 1))); },
     "node 0: op \"uniform\" takes"},
    {"ConstantOfWrongType",
     [](Assembly& a) { g0(a).nodes[3].params[1] = constant(Value::ints(IOType::Int, 1)); },
     "parameter \"opacity\" (float) has a constant of type int"},
    {"BindingOfWrongType", [](Assembly& a) { g0(a).nodes[1].params[0] = bind(102); },
     "parameter \"scale\" (int) cannot be bound to an input of type float4"},
    {"BindingToMissingInput", [](Assembly& a) { g0(a).nodes[0].params[0] = bind(999); },
     "node 0: parameter 0: bound to uid 999, which is no input of this graph"},
    {"ImageParameterAsConstant",
     [](Assembly& a) { g0(a).nodes[2].params[0] = constant(Value::image()); }, "must be bound to an image input"},
    {"ForwardImageInput", [](Assembly& a) { g0(a).nodes[3].imageInputs[0] = 4; },
     "node 3: image input 0 refers to node 4, which is not earlier"},
    {"SelfReference", [](Assembly& a) { g0(a).nodes[3].imageInputs[1] = 3; },
     "image input 1 refers to node 3, which is not earlier"},
    {"ImageInputFromValueNode",
     [](Assembly& a) {
       // The swap puts the value node at index 3 and blend at index 4, so blend's reference to 3
       // points backwards and passes the order check. Outputs 0 and 2 follow their nodes;
       // otherwise their types would no longer match and there would be further faults.
       std::swap(g0(a).nodes[3], g0(a).nodes[4]);
       g0(a).nodes[4].imageInputs[1] = 3;
       g0(a).outputs[0].node = 4;
       g0(a).outputs[2].node = 3;
     },
     "which delivers a value, not an image"},
    {"RequiredImageInputUnconnected", [](Assembly& a) { g0(a).nodes[3].imageInputs[0] = Node::NoNode; },
     "required image input 0 is not connected"},
    {"WrongImageInputCount", [](Assembly& a) { g0(a).nodes[3].imageInputs.pop_back(); }, "takes 3 image inputs"},
    {"InputTypeSeven", [](Assembly& a) { g0(a).inputs[2].type = static_cast<IOType>(7); }, "input 2: type 7"},
    {"DefaultOfOtherType", [](Assembly& a) { g0(a).inputs[2].defaultValue = Value::floats(IOType::Float, 1); },
     "input 2: the default value has type 0"},
    {"InputUidZero", [](Assembly& a) { g0(a).inputs[1].uid = 0; }, "input 1: uid 0"},
    {"InputUidRepeats", [](Assembly& a) { g0(a).inputs[1].uid = 101; }, "input 1: uid 101 repeats"},
    {"InputIdentifierRepeats", [](Assembly& a) { g0(a).inputs[2].identifier = "tint"; }, "\"tint\" repeats"},
    {"OutputUidIsInputUid", [](Assembly& a) { g0(a).outputs[1].uid = 102; }, "output 1: uid 102 is also an input's"},
    {"OutputUidRepeats", [](Assembly& a) { g0(a).outputs[1].uid = 110; }, "output 1: uid 110 repeats"},
    {"OutputNodeMissing", [](Assembly& a) { g0(a).outputs[0].node = 5; }, "output 0: node 5 does not exist"},
    {"ImageOutputOfValueNode", [](Assembly& a) { g0(a).outputs[0].node = 4; }, "delivered by a value node"},
    {"ValueOutputOfImageNode", [](Assembly& a) { g0(a).outputs[2].node = 1; }, "delivered by an image node"},
    {"StringOutput", [](Assembly& a) { g0(a).outputs[2].type = IOType::String; }, "cannot be an output"},
    {"UnknownFormat", [](Assembly& a) { g0(a).outputs[0].format = 2; }, "format 2 is not a pixel format"},
    {"TooManyMipmaps", [](Assembly& a) { g0(a).outputs[0].mipmaps = 40; }, "mipmap count 40"},
    {"AbsoluteSizeTooLarge",
     [](Assembly& a) {
       // The exponent is tested in absolute mode, where 40 would ask for a width of 2 to the power
       // of 40.
       g0(a).outputs[0].relativeSize = false;
       g0(a).outputs[0].widthLog2 = 40;
     },
     "out of range"},
    {"SizeInputNotInt2", [](Assembly& a) { g0(a).outputs[0].sizeInputUid = 103; }, "size input uid 103"},
    {"NonFiniteConstant",
     [](Assembly& a) { g0(a).nodes[3].params[1] = constant(Value::floats(IOType::Float, 1.f / 0.f)); },
     "not finite"},
};

// Each row becomes a test of its own, such as Table/AssemblyRejects.WithReason/BadOpId. gtest
// therefore needs row names that are unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, AssemblyRejects, testing::ValuesIn(malformedAssemblies),
                         [](const testing::TestParamInfo<Malformed>& info) { return info.param.name; });

// Damages the encoded bytes directly and goes back to the good copy before each fault, so that
// every message belongs to one change.
TEST(AssemblyCodec, RejectsBadHeaderAndTrailingBytes) {
  const std::string good = encodeAssembly(fixtures::sampleAssembly());
  Assembly decoded;
  std::string error;

  std::string bytes = good;
  // Index 3 lies within the six bytes of magic.
  bytes[3] = 'X';
  EXPECT_FALSE(decodeAssembly(bytes.data(), bytes.size(), decoded, error));
  EXPECT_NE(error.find("bad magic"), std::string::npos) << error;

  bytes = good;
  // The low byte of the version, directly after the magic.
  bytes[6] = 2;
  EXPECT_FALSE(decodeAssembly(bytes.data(), bytes.size(), decoded, error));
  EXPECT_NE(error.find("version 2 is not supported"), std::string::npos) << error;

  // A complete assembly with one spare byte: the content decodes, but the input must end with it.
  bytes = good + '\0';
  EXPECT_FALSE(decodeAssembly(bytes.data(), bytes.size(), decoded, error));
  EXPECT_NE(error.find("1 bytes follow"), std::string::npos) << error;

  // The source kind of node 0's colour parameter, bound to input 102: kind 1 followed by the uid.
  bytes = good;
  // 0x66 is 102, low byte first. The search takes the first match, and the message expected below
  // confirms that it was node 0's parameter.
  const size_t at = bytes.find(std::string("\x01\x66\x00\x00\x00", 5));
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 7;
  EXPECT_FALSE(decodeAssembly(bytes.data(), bytes.size(), decoded, error));
  EXPECT_NE(error.find("node 0: parameter 0: source kind 7"), std::string::npos) << error;

  // A null pointer must be refused even when the length claims data.
  EXPECT_FALSE(decodeAssembly(nullptr, 100, decoded, error));
}

}  // namespace
}  // namespace mvn::asm_
