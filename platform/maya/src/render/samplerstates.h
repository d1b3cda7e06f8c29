#pragma once
// The sampler state objects of the viewport: one per distinct description, counted references.
#include <maya/MStateManager.h>

#include <memory>
#include <vector>

namespace mimpl {
namespace render {

class SamplerStates {
 public:
  // The state for `desc` with one more reference; null for an invalid description.
  const MHWRender::MSamplerState* acquire(const MHWRender::MSamplerStateDesc& desc);
  bool owns(const MHWRender::MSamplerState* state) const;
  void addReference(const MHWRender::MSamplerState* state);
  // False for a state the viewport does not hold.
  bool release(const MHWRender::MSamplerState* state);
  size_t size() const { return mEntries.size(); }

 private:
  struct Entry {
    std::unique_ptr<MHWRender::MSamplerState> state;
    int references;
  };
  std::vector<Entry> mEntries;
};

}  // namespace render
}  // namespace mimpl
