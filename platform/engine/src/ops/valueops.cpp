// Operations whose result is one four-component value, for numerical outputs.
#include <algorithm>
#include <cmath>

#include "operation.h"

namespace mvn::engine {

namespace {

// Results here hold a single value instead of pixel planes. Constants and arithmetic are worked
// out while the node is built and queue no phases. Averaging an image has to wait for its pixels,
// so it queues a phase that sums rows and a finish step that turns the sums into the value.
void buildValue(const ResolvedNode& node, NodeComputation& out) { out.result = NodeImage::constant(node.f4("value")); }

void buildArithmetic(const ResolvedNode& node, NodeComputation& out) {
  // Codes out of range are clamped: -3 becomes 0 and adds, 9 becomes 5 and takes the maximum.
  const int operation = std::clamp(node.i("operation"), 0, 5);
  const auto a = node.f4("a"), b = node.f4("b");
  std::array<float, 4> r{};
  for (int k = 0; k < 4; ++k) {
    switch (operation) {
      case 1: r[k] = a[k] - b[k]; break;
      case 2: r[k] = a[k] * b[k]; break;
      // A zero divisor gives 0 for that component instead of infinity or NaN.
      case 3: r[k] = b[k] != 0.f ? a[k] / b[k] : 0.f; break;
      case 4: r[k] = std::min(a[k], b[k]); break;
      case 5: r[k] = std::max(a[k], b[k]); break;
      default: r[k] = a[k] + b[k]; break;
    }
  }
  out.result = NodeImage::constant(r);
}

}  // namespace

// Row sums in double, one per row, added in row order: the same result whatever thread computed
// which row.
void averageComputation(const std::shared_ptr<const NodeImage>& input, NodeComputation& out) {
  out.result = NodeImage::constant({});
  // Nothing to sum: a missing input averages to zeros, and a value is its own average.
  if (!input || input->isValue()) {
    if (input) out.result->value = input->value;
    return;
  }
  const int w = input->width, h = input->height;
  // Shared by the phase and the finish step. Each row has its own four slots, so threads on
  // different rows never write the same one.
  auto rowSums = std::make_shared<std::vector<double>>(static_cast<size_t>(h) * 4, 0.0);
  out.phases.push_back(rowPhase(w, h, [input, rowSums, w](int y0, int y1) {
    for (int c = 0; c < 4; ++c) {
      ChannelReader reader(input.get(), c, 0.f);
      for (int y = y0; y < y1; ++y) {
        double sum = 0.0;
        for (int x = 0; x < w; ++x) sum += reader[static_cast<size_t>(y) * w + x];
        (*rowSums)[static_cast<size_t>(y) * 4 + c] = sum;
      }
    }
  }));
  NodeImage* result = out.result.get();
  out.finish = [rowSums, result, w, h] {
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int y = 0; y < h; ++y) sum += (*rowSums)[static_cast<size_t>(y) * 4 + c];
      result->value[c] = static_cast<float>(sum / (static_cast<double>(w) * h));
    }
  };
}

namespace {

void buildAverage(const ResolvedNode& node, NodeComputation& out) { averageComputation(node.input("input"), out); }

}  // namespace

std::vector<OpRegistration> valueOps() {
  return {{"value", buildValue}, {"arithmetic", buildArithmetic}, {"average", buildAverage}};
}

}  // namespace mvn::engine
