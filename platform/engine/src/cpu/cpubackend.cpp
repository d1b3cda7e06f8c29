// The CPU back end: node results are float planes in memory, computed band by band by the handle's
// worker threads with the op table's builders.
#include "backend.h"

namespace mvn::engine {

namespace {

constexpr uint32_t CpuEngineIdentifier = 0x32455353u;  // "SSE2" in memory order

class CpuBackend final : public Backend {
 public:
  int workerThreads(int granted) const override { return granted; }
  void build(const ResolvedNode& node, NodeComputation& out) override {
    if (OpBuilder builder = findOpBuilder(node.op)) builder(node, out);
  }
  Produced prepareImageOutput(const Evaluation& evaluation, uint32_t output, int width, int height,
                              OutputEncoding& encoding) override {
    return mvn::engine::prepareImageOutput(evaluation, output, width, height, encoding);
  }
  Produced runImageOutput(const Evaluation& evaluation, OutputEncoding& encoding) override {
    return mvn::engine::runImageOutput(evaluation, encoding);
  }
  void trim() override {}  // idle float blocks are the context's pool, trimmed with it
  std::unique_ptr<Scope> enter() override { return nullptr; }
};

}  // namespace

std::unique_ptr<Backend> createBackend(std::string&) { return std::make_unique<CpuBackend>(); }

uint32_t engineIdentifier() { return CpuEngineIdentifier; }

}  // namespace mvn::engine
