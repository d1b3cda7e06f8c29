// Replaces one legacy graph node, with its legacy output nodes, by a current graph node and its
// output nodes, driving the main plug-in through its MEL commands.
#pragma once

#include <maya/MDGModifier.h>
#include <maya/MObject.h>

namespace Qor {
namespace Maya {
namespace Reflection {

// True when the legacy node was replaced (also when its graph had to default to the first one).
bool convertLegacyGraphNode(const MObject& legacyNode, MDGModifier& modifier);

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
