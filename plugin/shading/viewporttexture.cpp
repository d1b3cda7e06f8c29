// The float RGBA viewport texture of an image buffer, made or updated in place.
#include "shading/imagebuffer.h"

#include "core/resolution.h"

#include <maya/MViewport2Renderer.h>

namespace Qor {
namespace Maya {
namespace Shading {

MHWRender::MTexture* ImageBuffer::createViewportTexture(const MString& textureName) {
  MHWRender::MTextureManager* manager = viewportTextureManager();
  if (manager == nullptr) return nullptr;
  // The pointer leads into the shared conversion memory, so it must be used before another buffer
  // converts.
  const float* data = toRgbaFloat();
  // Four components of 4 bytes each, matching the 32-bit float RGBA format set below.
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
  // Each level halves the width: 1024 has exponent 10 and gets 4 levels, 1024, 512, 256 and 128.
  // Widths below 256 keep the base level alone.
  description.fMipmaps = widthExponent < 7 ? 1 : widthExponent - 6;
  description.fArraySlices = 1;
  description.fFormat = MHWRender::kR32G32B32A32_FLOAT;
  description.fTextureType = MHWRender::kImage2D;
  description.fEnvMapType = MHWRender::kEnvNone;
  // The data holds only the base level; the final argument has the smaller ones generated.
  return manager->acquireTexture(textureName, description, data, true);
}

bool ImageBuffer::updateViewportTexture(MHWRender::MTexture* texture) {
  if (texture == nullptr || mPixels.empty()) return false;
  MHWRender::MTextureDescription description;
  texture->textureDescription(description);
  // A texture of another size is refused before the conversion, which leaves the shared memory as
  // it was.
  if (description.fWidth != mWidth || description.fHeight != mHeight) return false;
  const float* data = toRgbaFloat();
  return data != nullptr && texture->update(data, true) == MStatus::kSuccess;
}

}  // namespace Shading
}  // namespace Maya
}  // namespace Qor
