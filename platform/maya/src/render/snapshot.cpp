/*
 * Draws the uv square on the CPU, one sampleTexture call per pixel, from the texture and sampler
 * found in the shader's parameters.
 */
#include "render/snapshot.h"

#include "render/shaderdata.h"
#include "render/texturesampling.h"

#include <algorithm>
#include <cmath>

namespace mimpl {
namespace render {

using MHWRender::MShaderInstance;

std::vector<float> drawSquare(const ShadingNodeDraw& draw, unsigned int size) {
  std::vector<float> pixels(static_cast<size_t>(size) * size * 4, 0.0f);
  // Alpha starts at 1 so that the early return without a texture gives opaque black.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 1.0f;
  const ShaderData& shader = draw.shader->data();
  const ShaderParameter* map = shader.firstOfType(MShaderInstance::kTexture2);
  const ShaderParameter* sampler = shader.firstOfType(MShaderInstance::kSampler);
  if (!map || !map->texture) return pixels;
  MHWRender::MSamplerStateDesc desc;
  if (sampler && sampler->sampler) sampler->sampler->desc(desc);
  const TextureData& texture = map->texture->data();
  // Texels per pixel along the longer side: 1024 x 512 texels on 256 pixels give 4, so lod 2. A
  // texture smaller than the square gives a negative lod, which magnifies.
  float footprint = static_cast<float>(std::max(texture.desc.fWidth, texture.desc.fHeight)) / size;
  float lod = std::log2(footprint);
  for (unsigned int y = 0; y < size; ++y)
    for (unsigned int x = 0; x < size; ++x)
      sampleTexture(texture, desc, (x + 0.5f) / size, (y + 0.5f) / size, lod,
                    &pixels[(static_cast<size_t>(y) * size + x) * 4]);
  return pixels;
}

}  // namespace render
}  // namespace mimpl
