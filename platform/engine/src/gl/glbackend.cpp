// The OpenGL back end: node results are float textures of the context's device, drawn by the shaders
// of each operation family; only the finished outputs come back to memory. The device runs on the thread
// that computes, so a handle computes with that thread alone.
#include "backend.h"
#include "gl/device.h"
#include "gl/ops.h"
#include "gl/output.h"

namespace mvn::engine {

namespace {

constexpr uint32_t GlEngineIdentifier = 0x334C474Fu;  // "OGL3" in memory order

class GlBackend final : public Backend {
 public:
  explicit GlBackend(std::shared_ptr<gl::Device> device) : device_(std::move(device)) {}

  int workerThreads(int) const override { return 1; }

  void build(const ResolvedNode& node, NodeComputation& out) override {
    if (gl::GpuBuilder builder = gl::findGpuBuilder(node.op)) builder(device_, node, out);
    else if (OpBuilder values = findOpBuilder(node.op)) values(node, out);
  }

  Produced prepareImageOutput(const Evaluation& evaluation, uint32_t output, int width, int height,
                              OutputEncoding& encoding) override {
    return gl::prepareImageOutput(device_, evaluation, output, width, height, encoding);
  }

  Produced runImageOutput(const Evaluation& evaluation, OutputEncoding& encoding) override {
    return mvn::engine::runImageOutput(evaluation, encoding);
  }

  void trim() override { device_->trim(); }

  std::unique_ptr<Scope> enter() override { return std::make_unique<Current>(*device_); }

 private:
  class Current final : public Scope {
   public:
    explicit Current(gl::Device& device) : device_(device) { device_.enter(); }
    ~Current() override { device_.leave(); }

   private:
    gl::Device& device_;
  };

  std::shared_ptr<gl::Device> device_;
};

}  // namespace

std::unique_ptr<Backend> createBackend(std::string& error) {
  auto device = gl::Device::create(error);
  if (!device) return nullptr;
  return std::make_unique<GlBackend>(std::move(device));
}

uint32_t engineIdentifier() { return GlEngineIdentifier; }

}  // namespace mvn::engine
