#pragma once
// Reading a texture as a shader does: a sampler state's filtering and addressing at a point and
// level of detail.
#include "render/texturedata.h"

#include <maya/MStateManager.h>

namespace mimpl {
namespace render {

// The colour at (u, t): u across, t down from the top row, both in texture widths; `lod` is the
// mipmap level the footprint asks for (0 the full-size level).
void sampleTexture(const TextureData& texture, const MHWRender::MSamplerStateDesc& sampler, float u, float t,
                   float lod, float rgba[4]);

}  // namespace render
}  // namespace mimpl
