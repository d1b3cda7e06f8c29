#pragma once
// 2D texture placement: how a texture's repeat, offset, rotation and wrapping map a surface uv to
// a point of the image.
namespace mimpl {

struct Placement {
  double repeatU = 1, repeatV = 1;
  double offsetU = 0, offsetV = 0;
  double rotateDegrees = 0;  // about the texture's centre
  bool wrapU = true, wrapV = true;
};

// Maps (u, v) into the unit square of the image; false when it falls outside a texture that does
// not wrap in that direction.
bool placeUv(const Placement& placement, double& u, double& v);

}  // namespace mimpl
