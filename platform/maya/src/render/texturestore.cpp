/*
 * Owns the viewport's textures and counts their references. create validates a description,
 * allocates the mipmap levels and fills them, and the new texture starts with one reference for
 * its caller. acquireNamed and addReference add to the count, release takes from it, and the
 * texture is destroyed when none is left.
 */
#include "render/texturestore.h"

#include "render/texturedata.h"

#include <algorithm>

namespace mimpl {
namespace render {

using MHWRender::MTexture;

TextureStore::~TextureStore() = default;

MTexture* TextureStore::create(const MString& name, const MHWRender::MTextureDescription& desc, const void* pixels,
                               bool generateMipmaps, std::string& error) {
  // May be null here; the type and size checks come first and do not use it, and the format check
  // precedes its first use.
  const RasterLayout* layout = rasterLayout(desc.fFormat);
  if (desc.fTextureType != MHWRender::kImage2D || desc.fDepth > 1 || desc.fArraySlices > 1) {
    error = "only single 2-D textures are supported";
    return nullptr;
  }
  if (desc.fWidth == 0 || desc.fHeight == 0 || desc.fWidth > 16384 || desc.fHeight > 16384) {
    error = "the texture size " + std::to_string(desc.fWidth) + " x " + std::to_string(desc.fHeight) +
            " is out of range";
    return nullptr;
  }
  if (!layout) {
    error = "the raster format " + std::to_string(desc.fFormat) + " is not supported for textures";
    return nullptr;
  }
  // Zero means tightly packed rows; a larger value allows padding at the end of each row.
  if (desc.fBytesPerRow != 0 && desc.fBytesPerRow < desc.fWidth * layout->bytesPerPixel()) {
    error = "the row size " + std::to_string(desc.fBytesPerRow) + " is too small for the format";
    return nullptr;
  }
  auto data = std::make_unique<TextureData>();
  data->name = name;
  data->layout = layout;
  data->hasAlpha = layout->hasAlpha();
  data->desc = desc;
  data->desc.fDepth = 1;
  data->desc.fArraySlices = 1;
  // A request of 0 gives the full chain: 8 x 4 texels get 4 levels.
  data->desc.fMipmaps = mipLevelCount(desc);
  // Stored rows are tight even when the source is padded: 100 texels of 4 bytes take 400 bytes
  // here though the source pitch may be 512.
  data->desc.fBytesPerRow = desc.fWidth * layout->bytesPerPixel();
  data->desc.fBytesPerSlice = data->desc.fBytesPerRow * desc.fHeight;
  // replaceLevel0 writes into these buffers, so they must exist first. Without generateMipmaps the
  // levels below the first stay zero.
  for (unsigned int level = 0; level < data->desc.fMipmaps; ++level)
    data->levels.emplace_back(data->levelRowBytes(level) * data->levelHeight(level), 0);
  // Takes the caller's pitch, not the tight one stored above, to step through the source rows.
  data->replaceLevel0(pixels, desc.fBytesPerRow, generateMipmaps);
  mTextures.push_back(std::make_unique<MTexture>(std::move(data)));
  return mTextures.back().get();
}

MTexture* TextureStore::acquireNamed(const MString& name) {
  // Unnamed textures are not shared, so an empty name matches nothing.
  if (name.length() == 0) return nullptr;
  // create does not refuse a name already in use; the oldest texture with the name is the one
  // found.
  for (auto& t : mTextures) {
    if (t->name() == name) {
      ++t->data().references;
      return t.get();
    }
  }
  return nullptr;
}

bool TextureStore::owns(const MTexture* texture) const {
  return texture && std::any_of(mTextures.begin(), mTextures.end(), [&](const auto& t) { return t.get() == texture; });
}

void TextureStore::addReference(MTexture* texture) {
  if (owns(texture)) ++texture->data().references;
}

bool TextureStore::release(const MTexture* texture) {
  // Compares addresses only, so an unknown or null pointer is not dereferenced and gives false.
  auto it = std::find_if(mTextures.begin(), mTextures.end(), [&](const auto& t) { return t.get() == texture; });
  if (it == mTextures.end()) return false;
  if (--(*it)->data().references <= 0) mTextures.erase(it);
  return true;
}

}  // namespace render
}  // namespace mimpl
