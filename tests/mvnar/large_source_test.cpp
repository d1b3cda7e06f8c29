#include <gtest/gtest.h>

#include <pthread.h>

#include <exception>
#include <functional>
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

// Runs `work` on a thread with a 1 MiB stack, far less than a walk that recursed once per node of a long
// chain would need; its exception, if any, is rethrown here.
void onSmallStack(const std::function<void()>& work) {
  struct Job {
    const std::function<void()>* work;
    std::exception_ptr failure;
  } job{&work, nullptr};
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
  pthread_t thread;
  const auto body = [](void* data) -> void* {
    auto* job = static_cast<Job*>(data);
    try {
      (*job->work)();
    } catch (...) {
      job->failure = std::current_exception();
    }
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, &job), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  if (job.failure) std::rethrow_exception(job.failure);
}

// Sanitizers make every allocation costly: they run a chain that still overflows a recursive walk.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MVNAR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MVNAR_SANITIZED 1
#endif
#endif
#ifdef MVNAR_SANITIZED
constexpr size_t LargeCount = 20000;
#else
constexpr size_t LargeCount = 150000;
#endif

// One "nodes" object of 150,000 members forming a chain, written from its end so that ordering it walks
// the whole chain at once: it compiles whole and in order. (Its time is measured by
// bench/mvnar/pack-scaling.)
TEST(LargeSources, ObjectOf150000NodesWrittenAsABackwardChain) {
  std::string nodes;
  for (size_t k = LargeCount; k-- > 1;)
    nodes += "\"n" + std::to_string(k) + R"(": {"op": "blur", "input": "n)" + std::to_string(k - 1) + "\"}, ";
  nodes += R"("n0": {"op": "perlin"})";
  const std::string source = graphWithNodes(nodes, "n" + std::to_string(LargeCount - 1));
  CompiledPackage package;
  onSmallStack([&] { package = compile(source); });
  ASSERT_EQ(package.assembly.graphs.size(), 1u);
  const asm_::Graph& graph = package.assembly.graphs[0];
  ASSERT_EQ(graph.nodes.size(), LargeCount);
  EXPECT_EQ(graph.nodes[0].op, static_cast<uint32_t>(asm_::findOp("perlin")));
  for (size_t k = 1; k < LargeCount; ++k) ASSERT_EQ(graph.nodes[k].imageInputs.at(0), k - 1) << k;
  EXPECT_EQ(graph.outputs.at(0).node, LargeCount - 1);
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
      onSmallStack([&] { SourceDocument document(text); });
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
