// Graph nodes read from a scene file load their archives once the whole file is read, in creation order.
#pragma once

namespace Qor {
namespace Maya {
namespace Nodes {
class GraphNode;
}
namespace Core {

// Puts the node on the deferred-reload list while a scene file is being opened; otherwise nothing.
void deferReload(Nodes::GraphNode* node);
// Takes a node that is being destroyed off the list.
void cancelDeferredReload(Nodes::GraphNode* node);
// Subscribes to the before-open and after-open scene messages (reserving room for the list).
void installSceneReload();
// Removes the scene-message callbacks and empties the list.
void removeSceneReload();

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
