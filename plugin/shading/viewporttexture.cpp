// The float RGBA viewport texture of an image buffer.
#include "shading/imagebuffer.h"

#include "core/resolution.h"

#include <maya/MViewport2Renderer.h>

namespace Qor {
namespace Maya {
namespace Shading {

MHWRender::MTexture* ImageBuffer::createViewportTexture(const MString& textureName) const {
  MHWRender::MTextureManager* manager = viewportTextureManager();
  if (manager == nullptr) return nullptr;
  const std::unique_ptr<float[]> data = toRgbaFloat();
  constexpr unsigned int BytesPerPixel = 16;
  MHWRender::MTextureDescription description;
  description.setToDefault2DTexture();
  description.fWidth = mWidth;
  description.fHeight = mHeight;
  description.fDepth = 1;
  description.fBytesPerRow = mWidth * BytesPerPixel;
  description.fBytesPerSlice = mHeight * mWidth * BytesPerPixel;
  // The mipmap chain stops at 128 pixels wide.
  const unsigned int widthExponent = Core::log2Floor(mWidth);
  description.fMipmaps = widthExponent < 7 ? 1 : widthExponent - 6;
  description.fArraySlices = 1;
  description.fFormat = MHWRender::kR32G32B32A32_FLOAT;
  description.fTextureType = MHWRender::kImage2D;
  description.fEnvMapType = MHWRender::kEnvNone;
  return manager->acquireTexture(textureName, description, data.get(), true);
}

}  // namespace Shading
}  // namespace Maya
}  // namespace Qor
