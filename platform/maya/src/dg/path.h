#pragma once
// The address of one plug inside its node: attributes from the top level down, each with the
// logical index it is taken at (-1 when the step is not an array element).
#include <vector>

namespace mimpl {

struct Attribute;
struct Node;

struct PathStep {
  Attribute* attribute;
  int index;
  bool operator==(const PathStep& o) const { return attribute == o.attribute && index == o.index; }
  bool operator<(const PathStep& o) const {
    return attribute != o.attribute ? attribute < o.attribute : index < o.index;
  }
};
using Path = std::vector<PathStep>;

// A plug: a node and a path in it.
struct PlugAddr {
  Node* node = nullptr;
  Path path;
  bool operator==(const PlugAddr& o) const { return node == o.node && path == o.path; }
  bool operator!=(const PlugAddr& o) const { return !(*this == o); }
  Attribute* attribute() const { return path.empty() ? nullptr : path.back().attribute; }
};

}  // namespace mimpl
