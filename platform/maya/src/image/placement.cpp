/*
 * Maps a surface uv to an image uv: rotation about the centre, then repeat and offset, then
 * wrapping or a range check.
 */
#include "image/placement.h"

#include <cmath>

namespace mimpl {

namespace {
bool wrapOrInside(bool wrap, double& t) {
  if (wrap) {
    // Floor rather than truncation handles negatives: -0.25 becomes 0.75.
    t -= std::floor(t);
    return true;
  }
  return t >= 0.0 && t <= 1.0;
}
}  // namespace

bool placeUv(const Placement& placement, double& u, double& v) {
  if (placement.rotateDegrees != 0.0) {
    double angle = placement.rotateDegrees * M_PI / 180.0;
    double c = std::cos(angle), s = std::sin(angle);
    double du = u - 0.5, dv = v - 0.5;
    u = 0.5 + c * du + s * dv;
    v = 0.5 - s * du + c * dv;
  }
  u = u * placement.repeatU + placement.offsetU;
  v = v * placement.repeatV + placement.offsetV;
  // Evaluated separately so that v is wrapped even if u is outside.
  bool insideU = wrapOrInside(placement.wrapU, u);
  bool insideV = wrapOrInside(placement.wrapV, v);
  return insideU && insideV;
}

}  // namespace mimpl
