#pragma once
// The textures the viewport holds: created with one reference, shared by name, destroyed with the
// last reference or with the store.
#include <maya/MTextureManager.h>

#include <memory>
#include <string>
#include <vector>

namespace mimpl {
namespace render {

class TextureStore {
 public:
  ~TextureStore();
  // A new texture; null with `error` set when the description is not a supported 2-D texture.
  MHWRender::MTexture* create(const MString& name, const MHWRender::MTextureDescription& desc, const void* pixels,
                              bool generateMipmaps, std::string& error);
  // The texture acquired under a non-empty name, with one more reference; null when there is none.
  MHWRender::MTexture* acquireNamed(const MString& name);
  bool owns(const MHWRender::MTexture* texture) const;
  void addReference(MHWRender::MTexture* texture);
  // False for a texture the store does not hold.
  bool release(const MHWRender::MTexture* texture);
  size_t size() const { return mTextures.size(); }

 private:
  std::vector<std::unique_ptr<MHWRender::MTexture>> mTextures;
};

}  // namespace render
}  // namespace mimpl
