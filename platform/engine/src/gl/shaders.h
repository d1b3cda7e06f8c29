// Fragment shader sources of the GPU back end, one per family of operations. Each draws one node
// result (or one output level) per pixel from gl_FragCoord; integer hashes are computed in 32-bit
// unsigned arithmetic exactly as the CPU computes them, so noise lattices match bit for bit.
#pragma once

#include <string>

namespace mvn::engine::gl::shaders {

std::string generators();  // uniform, gradients, tiles, shapes
std::string noise();       // Perlin and fractal sums, cellular
std::string color();       // blends, levels, gradient maps, HSL, inversion, channels
std::string blurPass();    // one box pass along a row or a column
std::string resample();    // warps, transforms and image inputs, sampled bilinearly
std::string height();      // normals, ambient occlusion, curvature
std::string reduce();      // sums of 2 x 2 blocks of RGBA (averages)
std::string compose();     // an output's level 0 from its channel sources, flipped and mapped
std::string downsample();  // the next mipmap level
std::string encode();      // a level as the integers of the output's pixel format

}  // namespace mvn::engine::gl::shaders
