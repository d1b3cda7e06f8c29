/*
 * Shares sampler states between users that ask for equal descriptions. acquire checks the
 * description, then hands out the held state that matches it or makes a new one, and counts the
 * caller. addReference and release look a state up by address and move that count; the entry goes
 * with its last reference.
 */
#include "render/samplerstates.h"

#include <algorithm>

namespace mimpl {
namespace render {

using MHWRender::MSamplerState;

namespace {
// Filter values are bit combinations with gaps between them, so a range test would let undefined
// ones through.
bool validFilter(int filter) {
  const int filters[] = {MSamplerState::kMinMagMipPoint,          MSamplerState::kMinMagPoint_MipLinear,
                         MSamplerState::kMinPoint_MagLinear_MipPoint, MSamplerState::kMinPoint_MagMipLinear,
                         MSamplerState::kMinLinear_MagMipPoint,   MSamplerState::kMinLinear_MagPoint_MipLinear,
                         MSamplerState::kMinMagLinear_MipPoint,   MSamplerState::kMinMagMipLinear,
                         MSamplerState::kAnisotropic};
  return std::find(std::begin(filters), std::end(filters), filter) != std::end(filters);
}
bool validAddress(int address) { return address >= MSamplerState::kTexWrap && address <= MSamplerState::kTexMirrorOnce; }

bool valid(const MHWRender::MSamplerStateDesc& d) {
  return validFilter(d.filter) && validAddress(d.addressU) && validAddress(d.addressV) && validAddress(d.addressW) &&
         d.maxAnisotropy >= 1 && d.maxAnisotropy <= 16 && d.minLOD <= d.maxLOD;
}
}  // namespace

const MSamplerState* SamplerStates::acquire(const MHWRender::MSamplerStateDesc& desc) {
  if (!valid(desc)) return nullptr;
  for (auto& e : mEntries) {
    MHWRender::MSamplerStateDesc held;
    e.state->desc(held);
    if (held == desc) {
      ++e.references;
      return e.state.get();
    }
  }
  // Each state is allocated on its own, so pointers handed out stay valid when the vector grows or
  // erases other entries.
  mEntries.push_back({std::make_unique<MSamplerState>(desc), 1});
  return mEntries.back().state.get();
}

bool SamplerStates::owns(const MSamplerState* state) const {
  return std::any_of(mEntries.begin(), mEntries.end(), [&](const Entry& e) { return e.state.get() == state; });
}

void SamplerStates::addReference(const MSamplerState* state) {
  for (auto& e : mEntries)
    if (e.state.get() == state) ++e.references;
}

bool SamplerStates::release(const MSamplerState* state) {
  auto it = std::find_if(mEntries.begin(), mEntries.end(), [&](const Entry& e) { return e.state.get() == state; });
  if (it == mEntries.end()) return false;
  // A state acquired twice survives the first release (2 to 1); the second destroys it and leaves
  // the caller's pointer dangling.
  if (--it->references <= 0) mEntries.erase(it);
  return true;
}

}  // namespace render
}  // namespace mimpl
