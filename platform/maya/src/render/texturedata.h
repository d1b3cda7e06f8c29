#pragma once
// What a viewport texture holds: its description, texel layout and the bytes of every mipmap level
// (rows top row first, tightly packed).
#include "render/rasterformat.h"
#include "render/texelbuffer.h"

#include <maya/MTextureManager.h>

#include <cstdint>
#include <vector>

namespace mimpl {
namespace render {

struct TextureData {
  MString name;
  MHWRender::MTextureDescription desc;
  const RasterLayout* layout = nullptr;
  std::vector<TexelBuffer> levels;
  int references = 1;
  // What MTexture::hasAlpha reports: the format's alpha unless set otherwise.
  bool hasAlpha = false;

  unsigned int levelWidth(unsigned int level) const;
  unsigned int levelHeight(unsigned int level) const;
  size_t levelRowBytes(unsigned int level) const { return levelWidth(level) * layout->bytesPerPixel(); }
  // Copies level 0 from rows of `rowPitch` bytes (tight when 0; null data clears it) and, with
  // `generateMipmaps`, rebuilds levels 1.., each the 2 x 2 box average of the level above.
  void replaceLevel0(const void* pixels, unsigned int rowPitch, bool generateMipmaps);
  // One level as four floats per texel.
  std::vector<float> decodeLevel(unsigned int level) const;
  // One row of a level as four floats per texel.
  void decodeRow(unsigned int level, unsigned int row, float* rgba) const;
  // Stores one row of a level from four floats per texel, leaving in `rgba` the values as stored.
  void storeRow(unsigned int level, unsigned int row, float* rgba);
};

// The number of levels a description asks for, limited to the full chain of its size.
unsigned int mipLevelCount(const MHWRender::MTextureDescription& desc);

}  // namespace render
}  // namespace mimpl
