// Reading one "input" element of a description against a graph.
#pragma once

#include "morvane/framework/graph.h"

class TiXmlElement;

namespace MorvaneAir {

// The input's description, or null for an element of an unknown type. The graph's outputs must be
// committed: the outputs this input alters get its uid.
UniquePtr<InputDescBase> parseInput(const TiXmlElement& element, GraphDesc& graph);

}  // namespace MorvaneAir
