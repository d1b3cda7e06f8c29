#pragma once
// Sampler states: how a shader reads a texture (filtering, addressing, level of detail).
#include <maya/MStatus.h>
#include <maya/MViewport2Renderer.h>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

class MSamplerStateDesc;

class MSamplerState {
 public:
  enum TextureFilter {
    kMinMagMipPoint = 0x00,
    kMinMagPoint_MipLinear = 0x01,
    kMinPoint_MagLinear_MipPoint = 0x04,
    kMinPoint_MagMipLinear = 0x05,
    kMinLinear_MagMipPoint = 0x10,
    kMinLinear_MagPoint_MipLinear = 0x11,
    kMinMagLinear_MipPoint = 0x14,
    kMinMagMipLinear = 0x15,
    kAnisotropic = 0x55
  };
  enum TextureAddress { kTexWrap = 1, kTexMirror, kTexClamp, kTexBorder, kTexMirrorOnce };

  void desc(MSamplerStateDesc& desc) const;

  // Internal.
  explicit MSamplerState(const MSamplerStateDesc& desc);
  ~MSamplerState();

 private:
  MSamplerState(const MSamplerState&) = delete;
  MSamplerState& operator=(const MSamplerState&) = delete;
  MSamplerStateDesc* mDesc;
};

class MSamplerStateDesc {
 public:
  MSamplerStateDesc();
  // Trilinear filtering, wrapping in every direction, no bias, every level, anisotropy 1.
  void setDefaults();
  bool operator==(const MSamplerStateDesc& other) const;

  MSamplerState::TextureFilter filter;
  MSamplerState::TextureAddress addressU, addressV, addressW;
  float borderColor[4];
  float mipLODBias;
  float minLOD, maxLOD;
  int maxAnisotropy;
  unsigned int coordCount;
  int elementIndex;
};

class MStateManager {
 public:
  // A shared state object for `desc` (equal descriptions share one); null without a viewport or
  // for an invalid description.
  static const MSamplerState* acquireSamplerState(const MSamplerStateDesc& desc);
  // Drops one reference to a state acquired before.
  static MStatus releaseSamplerState(const MSamplerState* state);
};

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
