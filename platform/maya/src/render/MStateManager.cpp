/*
 * Describes sampler states and hands them out through the viewport's sampler store.
 * acquireSamplerState passes a description to the store, and releaseSamplerState gives the
 * resulting pointer back. Without a viewport, acquiring gives null and releasing reports
 * kInvalidParameter.
 */
#include "render/viewport.h"

#include <maya/MStateManager.h>

#include <cfloat>
#include <cstring>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

MSamplerStateDesc::MSamplerStateDesc() { setDefaults(); }

void MSamplerStateDesc::setDefaults() {
  filter = MSamplerState::kMinMagMipLinear;
  addressU = addressV = addressW = MSamplerState::kTexWrap;
  for (float& c : borderColor) c = 0.0f;
  mipLODBias = 0.0f;
  minLOD = 0.0f;
  maxLOD = FLT_MAX;
  maxAnisotropy = 1;
  coordCount = 0;
  elementIndex = 0;
}

// The border colour is compared byte by byte, so 0.0 and -0.0 differ there, while the other float
// fields use the ordinary comparison that takes them as equal.
bool MSamplerStateDesc::operator==(const MSamplerStateDesc& o) const {
  return filter == o.filter && addressU == o.addressU && addressV == o.addressV && addressW == o.addressW &&
         std::memcmp(borderColor, o.borderColor, sizeof borderColor) == 0 && mipLODBias == o.mipLODBias &&
         minLOD == o.minLOD && maxLOD == o.maxLOD && maxAnisotropy == o.maxAnisotropy &&
         coordCount == o.coordCount && elementIndex == o.elementIndex;
}

// Keeps its own heap copy of the description, deleted in the destructor, so later changes to the
// caller's object do not reach the state.
MSamplerState::MSamplerState(const MSamplerStateDesc& desc) : mDesc(new MSamplerStateDesc(desc)) {}
MSamplerState::~MSamplerState() { delete mDesc; }
void MSamplerState::desc(MSamplerStateDesc& desc) const { desc = *mDesc; }

const MSamplerState* MStateManager::acquireSamplerState(const MSamplerStateDesc& desc) {
  mimpl::render::Viewport* viewport = mimpl::render::viewport();
  return viewport ? viewport->samplers().acquire(desc) : nullptr;
}

MStatus MStateManager::releaseSamplerState(const MSamplerState* state) {
  mimpl::render::Viewport* viewport = mimpl::render::viewport();
  return viewport && viewport->samplers().release(state) ? MStatus::kSuccess : MStatus::kInvalidParameter;
}

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
