#include "render/proceduralsampling.h"

#include "dg/evaluation.h"
#include "dg/plugoverride.h"
#include "dg/plugs.h"

namespace mimpl {
namespace render {

std::vector<float> sampleOverUvSquare(const PlugAddr& plug, unsigned int width, unsigned int height) {
  Node* node = plug.node;
  Attribute* colour = plug.attribute();
  Attribute* uv = node->findAttribute("uvCoord");
  Attribute* alphaAttribute = node->findAttribute("outAlpha");
  // Both u and v children are needed; otherwise the node is treated as having no uv input.
  bool hasUv = uv && uv->children.size() >= 2;
  bool separateAlpha = alphaAttribute && alphaAttribute != colour;
  PlugAddr uvPlug{node, hasUv ? pathOf(uv) : Path()};
  PlugAddr alphaPlug{node, separateAlpha ? pathOf(alphaAttribute) : Path()};

  std::vector<float> pixels(static_cast<size_t>(width) * height * 4);
  PlugOverrides standIns;
  for (unsigned int y = 0; y < height; ++y) {
    for (unsigned int x = 0; x < width; ++x) {
      if (hasUv) {
        // Samples sit at pixel centres: with a width of 4, x = 0 gives u = 0.125. With a height of
        // 2, y = 0 gives v = 0.75, as the top row comes first.
        standIns.set(childPlug(uvPlug, 0), Value::ofNumber((x + 0.5) / width));
        standIns.set(childPlug(uvPlug, 1), Value::ofNumber(1.0 - (y + 0.5) / height));
      }
      float* out = &pixels[(static_cast<size_t>(y) * width + x) * 4];
      if (colour->children.size() >= 3) {
        for (unsigned int c = 0; c < 3; ++c) out[c] = static_cast<float>(readValue(childPlug(plug, c)).number);
      } else {
        out[0] = out[1] = out[2] = static_cast<float>(readValue(plug).number);
      }
      out[3] = separateAlpha ? static_cast<float>(readValue(alphaPlug).number) : 1.0f;
      // Without a uv input the network gives one value: the first sample fills the square.
      if (!hasUv) {
        // The index modulo 4 picks the matching channel of the first pixel, so pixels[5] copies
        // pixels[1].
        for (size_t i = 4; i < pixels.size(); ++i) pixels[i] = pixels[i % 4];
        return pixels;
      }
    }
  }
  return pixels;
}

}  // namespace render
}  // namespace mimpl
