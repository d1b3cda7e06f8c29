#include <gtest/gtest.h>

#include <string>

#include "mvn/asm/optable.h"
#include "mvnar/package_compiler.h"

namespace mvn::mvnar {
namespace {

CompiledPackage compile(const std::string& text) {
  SourceDocument document(text);
  return compilePackage(document, "/nonexistent-mvnar-source-dir", SourceKind::Package);
}

std::string graphWithNodes(const std::string& nodes, const std::string& outputNode) {
  return R"({"graphs": [{"url": "pkg://tests/large", "nodes": {)" + nodes + R"(}, "outputs": {"o": {"node": ")" +
         outputNode + R"("}}}]})";
}

// One object of 150,000 members and a chain of 150,000 nodes compile whole, in order. (Their time is
// measured by bench/mvnar/pack-scaling.)
TEST(LargeSources, ObjectOf150000NodesAndChainOf150000) {
  constexpr size_t count = 150000;
  std::string flat, chain = R"("n0": {"op": "perlin"})";
  for (size_t k = 0; k < count; ++k) {
    flat += (k ? ", " : "") + std::string("\"n") + std::to_string(k) + R"(": {"op": "uniform"})";
    if (k) chain += ", \"n" + std::to_string(k) + R"(": {"op": "blur", "input": "n)" + std::to_string(k - 1) + "\"}";
  }
  CompiledPackage many = compile(graphWithNodes(flat, "n0"));
  ASSERT_EQ(many.assembly.graphs.size(), 1u);
  EXPECT_EQ(many.assembly.graphs[0].nodes.size(), count);

  CompiledPackage linked = compile(graphWithNodes(chain, "n" + std::to_string(count - 1)));
  const asm_::Graph& graph = linked.assembly.graphs.at(0);
  ASSERT_EQ(graph.nodes.size(), count);
  const int blur = asm_::findOp("blur");
  for (size_t k = 1; k < count; ++k) {
    ASSERT_EQ(graph.nodes[k].op, static_cast<uint32_t>(blur)) << k;
    ASSERT_EQ(graph.nodes[k].imageInputs.at(0), k - 1) << k;
  }
  EXPECT_EQ(graph.outputs.at(0).node, count - 1);
}

TEST(LargeSources, ChainWrittenBackwardsIsOrdered) {
  constexpr size_t count = 150000;
  std::string nodes;
  for (size_t k = count; k-- > 1;)
    nodes += "\"n" + std::to_string(k) + R"(": {"op": "blur", "input": "n)" + std::to_string(k - 1) + "\"}, ";
  nodes += R"("n0": {"op": "perlin"})";
  CompiledPackage linked = compile(graphWithNodes(nodes, "n" + std::to_string(count - 1)));
  const asm_::Graph& graph = linked.assembly.graphs.at(0);
  ASSERT_EQ(graph.nodes.size(), count);
  EXPECT_EQ(graph.nodes[0].op, static_cast<uint32_t>(asm_::findOp("perlin")));
  for (size_t k = 1; k < count; ++k) ASSERT_EQ(graph.nodes[k].imageInputs.at(0), k - 1) << k;
}

// Nesting beyond the limit fails as a source error wherever it stands; up to the limit it parses.
TEST(LargeSources, DeepNestingIsASourceError) {
  const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const std::string places[] = {
      nested(100000),
      R"({"graphs": )" + nested(100000) + "}",
      graphWithNodes(R"("n": {"op": "uniform", "color": )" + nested(100000) + "}", "n"),
  };
  for (const std::string& text : places) {
    try {
      SourceDocument document(text);
      ADD_FAILURE() << "no error for " << text.substr(0, 40);
    } catch (const SourceError& e) {
      EXPECT_EQ(e.message(), "nesting deeper than 256 levels");
      EXPECT_EQ(e.position().line, 1);
    }
  }
  EXPECT_NO_THROW(SourceDocument(nested(MaxSourceNesting)));
  EXPECT_THROW(SourceDocument(nested(MaxSourceNesting + 1)), SourceError);
}

}  // namespace
}  // namespace mvn::mvnar
