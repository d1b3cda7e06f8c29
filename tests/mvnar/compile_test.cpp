/*
 * Compiles a package source held in a string and checks the two halves of the result, the
 * description and the assembly. compile() wraps the text in a SourceDocument, and the lookup
 * helpers turn identifiers into uids, since uids are derived and not written in the source. The
 * same chain of nodes serves the tests of altered outputs, node order and uid stability.
 * UidAllocator and the value formatting are tested directly at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <set>

#include "mvn/asm/optable.h"
#include "mvnar/package_compiler.h"
#include "mvnar/uid_allocator.h"
#include "mvnar/value_text.h"

namespace mvn::mvnar {
namespace {

// A chain a -> b -> c fed by input "contrast", a side branch with its own input, and the system inputs.
const char* chainSource = R"({
  "graphs": [{
    "url": "pkg://test/chain",
    "inputs": {
      "contrast": {"type": "float", "default": 1},
      "side_colour": {"type": "float4", "default": [1, 0, 0, 1]},
      "unused": {"type": "int2"}
    },
    "nodes": {
      "c": {"op": "levels", "input": "b"},
      "b": {"op": "blur", "input": "a"},
      "a": {"op": "levels", "input": "noise", "gamma": "@contrast"},
      "noise": {"op": "perlin", "scale": 8},
      "side": {"op": "uniform", "color": "@side_colour"},
      "bump": {"op": "normal", "height": "side"},
      "avg": {"op": "average", "input": "c"}
    },
    "outputs": {
      "baseColor": {"node": "c"},
      "first": {"node": "a", "size": {"absolute": [64, 32]}},
      "side": {"node": "side"},
      "normal": {"node": "bump"},
      "mean": {"node": "avg", "type": "float4"}
    }
  }]
})";

CompiledPackage compile(const std::string& text) {
  SourceDocument doc(text);
  return compilePackage(doc, ".", SourceKind::Package);
}

// Returns a reference into the caller's vector, valid only while that vector lives. An unknown id
// throws, so a misspelled name fails the test with that name in the message.
const InputDescription& inputNamed(const std::vector<InputDescription>& inputs, const std::string& id) {
  auto it = std::find_if(inputs.begin(), inputs.end(), [&](const auto& in) { return in.identifier == id; });
  if (it == inputs.end()) throw std::runtime_error("no input " + id);
  return *it;
}

uint32_t outputUid(const GraphDescription& graph, const std::string& id) {
  for (const auto& out : graph.outputs)
    if (out.identifier == id) return out.uid;
  throw std::runtime_error("no output " + id);
}

// Global inputs stand apart from the graph's own in the description but are listed together in the
// assembly, so both places are searched.
uint32_t inputUid(const CompiledPackage& package, const std::string& id) {
  for (const auto& in : package.description.globalInputs)
    if (in.identifier == id) return in.uid;
  return inputNamed(package.description.graphs.at(0).inputs, id).uid;
}

// Altered outputs are expected in ascending uid order. Uids come from hashes, so that order has
// nothing to do with the order of the outputs in the source.
std::vector<uint32_t> sorted(std::vector<uint32_t> uids) {
  std::sort(uids.begin(), uids.end());
  return uids;
}

TEST(Compile, AlteredOutputsFollowTheChainOfNodes) {
  CompiledPackage package = compile(chainSource);
  const GraphDescription& graph = package.description.graphs.at(0);
  uint32_t base = outputUid(graph, "baseColor"), first = outputUid(graph, "first"), side = outputUid(graph, "side"),
           normal = outputUid(graph, "normal"), mean = outputUid(graph, "mean");
  // "contrast" sets the gamma of a, which feeds b, then c, then avg. The outputs on a, c and avg
  // are first, baseColor and mean.
  EXPECT_EQ(inputNamed(graph.inputs, "contrast").alterOutputs, sorted({base, first, mean}));
  // "side_colour" reaches the side node and, through its height input, bump, but nothing on the
  // main chain.
  EXPECT_EQ(inputNamed(graph.inputs, "side_colour").alterOutputs, sorted({side, normal}));
  EXPECT_TRUE(inputNamed(graph.inputs, "unused").alterOutputs.empty());
  // The perlin generator's "randomseed" binds to "$randomseed" by default.
  EXPECT_EQ(inputNamed(graph.inputs, "$randomseed").alterOutputs, sorted({base, first, mean}));
  // "$outputsize" alters the relatively sized image outputs only.
  EXPECT_EQ(inputNamed(graph.inputs, "$outputsize").alterOutputs, sorted({base, side, normal}));
  // The normal map's "format" binds to the global "$normalformat".
  EXPECT_EQ(inputNamed(package.description.globalInputs, "$normalformat").alterOutputs, std::vector<uint32_t>{normal});
  EXPECT_TRUE(inputNamed(package.description.globalInputs, "$time").alterOutputs.empty());
}

TEST(Compile, AssemblyNodesAreTopologicalAndBindingsTyped) {
  CompiledPackage package = compile(chainSource);
  const asm_::Graph& graph = package.assembly.graphs.at(0);
  // The source lists c before b and b before a, so copying its order would break the check on
  // upstream nodes below.
  ASSERT_EQ(graph.nodes.size(), 7u);
  for (size_t k = 0; k < graph.nodes.size(); ++k) {
    const asm_::OpSpec& op = asm_::opTable().at(graph.nodes[k].op);
    EXPECT_EQ(graph.nodes[k].params.size(), op.params.size());
    for (uint32_t upstream : graph.nodes[k].imageInputs)
      if (upstream != asm_::Node::NoNode) {
        // Each upstream index is smaller than the node's own, so one forward pass finds every
        // input already computed.
        EXPECT_LT(upstream, k);
      }
  }
  // Global inputs come first in every graph, then the graph's system inputs, then its own.
  std::vector<std::string> ids;
  for (const auto& in : graph.inputs) ids.push_back(in.identifier);
  EXPECT_EQ(ids, (std::vector<std::string>{"$time", "$normalformat", "$randomseed", "$outputsize", "$pixelsize",
                                           "contrast", "side_colour", "unused"}));
  // Every output, value outputs too, computes its images at "$outputsize" unless sized absolutely.
  for (const auto& out : graph.outputs)
    EXPECT_EQ(out.sizeInputUid, out.relativeSize ? graph.inputs[3].uid : 0u) << out.identifier;
  // Outputs keep their source order, so mean is at index 4 and first at index 1.
  const asm_::GraphOutput& mean = graph.outputs[4];
  EXPECT_TRUE(mean.relativeSize);
  EXPECT_EQ(mean.widthLog2, 0);
  const asm_::GraphOutput& first = graph.outputs[1];
  EXPECT_FALSE(first.relativeSize);
  // Sizes are held as powers of two: 64 is 2 to the 6th and 32 is 2 to the 5th.
  EXPECT_EQ(first.widthLog2, 6);
  EXPECT_EQ(first.heightLog2, 5);
}

TEST(Compile, UidsAreStableUnderEditsAndUniqueWithBit31Clear) {
  CompiledPackage before = compile(chainSource);
  std::string edited = chainSource;
  // Replacing zero characters inserts the new input ahead of "unused", which moves that one a
  // place down. A uid based on position would change with it.
  edited.replace(edited.find("\"unused\""), 0, "\"added\": {\"type\": \"float\"},\n      ");
  CompiledPackage after = compile(edited);
  std::set<uint32_t> seen;
  for (const auto& in : before.assembly.graphs[0].inputs) {
    EXPECT_NE(in.uid, 0u);
    EXPECT_EQ(in.uid & 0x80000000u, 0u);
    EXPECT_TRUE(seen.insert(in.uid).second);
    EXPECT_EQ(inputUid(after, in.identifier), in.uid) << in.identifier;
  }
  // seen already holds the input uids, so an output may not share a uid with an input either.
  for (const auto& out : before.assembly.graphs[0].outputs) EXPECT_TRUE(seen.insert(out.uid).second);
  EXPECT_EQ(before.assembly.packageUid, after.assembly.packageUid);
}

TEST(UidAllocator, ResolvesCollisionsDeterministically) {
  UidAllocator first, second;
  uint32_t a1 = first.derive("key"), b1 = first.derive("key");
  uint32_t a2 = second.derive("key"), b2 = second.derive("key");
  EXPECT_NE(a1, b1);
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(b1, b2);
  // The first use of a key gives its hash with bit 31 masked off; a repeat finds that value taken
  // and has to move to another.
  EXPECT_EQ(a1, stableHash("key") & 0x7FFFFFFFu);
  EXPECT_FALSE(first.claim(a1));
  // Zero can never be claimed, which leaves it free to mean no uid.
  EXPECT_FALSE(first.claim(0));
}

TEST(ValueText, FloatsReadBackExactlyInShortForm) {
  EXPECT_EQ(formatFloat(0.1f), "0.1");
  EXPECT_EQ(formatFloat(1e6f), "1e+06");
  EXPECT_EQ(formatFloat(-2.5f), "-2.5");
  EXPECT_EQ(formatFloat(0.5f), "0.5");  // whatever the C locale's decimal point
  // 16777217 is 2 to the 24th plus 1, which a float cannot hold, so the value tested is its
  // rounded neighbour 16777216.
  for (float v : {1.f / 3.f, 0.123456789f, 16777217.f, 1e-30f}) {
    const std::string text = formatFloat(v);
    float back = 0;
    // The returned pointer must reach the end of the text, so trailing characters that are not
    // part of the number fail as well.
    EXPECT_EQ(std::from_chars(text.data(), text.data() + text.size(), back).ptr, text.data() + text.size()) << text;
    EXPECT_EQ(back, v) << text;
  }
  EXPECT_EQ(formatValue(asm_::Value::ints(asm_::IOType::Int2, 3, -4)), "3,-4");
}

}  // namespace
}  // namespace mvn::mvnar
