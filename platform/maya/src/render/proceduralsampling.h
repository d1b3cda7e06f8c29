#pragma once
// Evaluates a shading network on the CPU over the uv square, as the viewport bakes a procedural
// texture into an image.
#include "dg/node.h"

#include <string>
#include <vector>

namespace mimpl {
namespace render {

// Four floats per pixel, rows top first (v = 1 at the top), pixel centres at ((x + 0.5) / width,
// 1 - (y + 0.5) / height). Colour comes from `plug` (its three children, or its value as grey),
// alpha from the node's outAlpha when the plug is not outAlpha itself, else 1. The node's uvCoord
// reads the sample position; a node without one gives the same value everywhere.
std::vector<float> sampleOverUvSquare(const PlugAddr& plug, unsigned int width, unsigned int height);

}  // namespace render
}  // namespace mimpl
