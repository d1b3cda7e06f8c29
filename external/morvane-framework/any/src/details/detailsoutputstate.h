// What the engine holds of one output's format: the instance's override as last pushed.
#pragma once

#include "morvane/framework/output.h"

namespace MorvaneAir {
namespace Details {

struct OutputState {
  OutputFormat mFormat;
  bool mOverridden = false;

  // Formats compare only when both are overridden.
  bool differs(const OutputFormat& format, bool overridden) const {
    return mOverridden != overridden || (overridden && mFormat != format);
  }
  bool differs(const OutputState& other) const { return differs(other.mFormat, other.mOverridden); }
};

}  // namespace Details
}  // namespace MorvaneAir
