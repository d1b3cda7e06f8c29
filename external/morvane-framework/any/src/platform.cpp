/*
 * Gives access to a platform-neutral texture's concrete data after asserting that its platform
 * matches.
 */
#include "morvane/framework/platform.h"

#include "details/detailsassert.h"

namespace MorvaneAir {

const MorvaneTexture& castToConcrete(const TextureAgnostic& texture) {
  MORVANE_ASSERT(isPlatformMatch(texture));
  return texture.data.concrete;
}

}  // namespace MorvaneAir
