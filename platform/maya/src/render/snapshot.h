#pragma once
// A picture of what a shading node's shader shows: the square [0,1]^2 of uv drawn with the texture
// and sampler bound to it, written to an image file.
#include "render/shadingnodedraws.h"

#include <string>
#include <vector>

namespace mimpl {
namespace render {

// size x size pixels of four floats, rows top first; the top row shows v = 1. The shader's first
// 2-D texture parameter is read with its first sampler parameter (defaults when none is bound);
// without a bound texture the square is black.
std::vector<float> drawSquare(const ShadingNodeDraw& draw, unsigned int size);

}  // namespace render
}  // namespace mimpl
