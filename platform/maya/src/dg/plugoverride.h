#pragma once
// Values that stand in for plugs while a network is evaluated at chosen inputs (sampling a texture
// over its uv square) without touching the plugs' own values or connections.
#include "dg/node.h"

namespace mimpl {

// The value standing in for `plug`, or null.
const Value* findPlugOverride(const PlugAddr& plug);

// Makes plugs read as given values while it lives; dirties their dependents on every change.
class PlugOverrides {
 public:
  PlugOverrides() = default;
  ~PlugOverrides();
  void set(const PlugAddr& plug, const Value& value);

 private:
  PlugOverrides(const PlugOverrides&) = delete;
  PlugOverrides& operator=(const PlugOverrides&) = delete;
  std::vector<PlugAddr> mPlugs;
};

}  // namespace mimpl
