/*
 * Holds back archive reloads while a scene is being opened and runs them together afterwards. The
 * before-open message starts collecting, deferReload then adds nodes, and the after-open message
 * stops collecting and reloads each one. The list holds raw pointers, so a node that dies while
 * waiting must be cancelled.
 */
#include "core/scenereload.h"

#include "nodes/graphnode.h"

#include <maya/MCallbackIdArray.h>
#include <maya/MMessage.h>
#include <maya/MSceneMessage.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Qor {
namespace Maya {
namespace Core {

namespace {

std::vector<Nodes::GraphNode*> gDeferred;
std::vector<MCallbackId> gSceneCallbacks;
bool gCollecting = false;

void onSceneMessage(void* clientData) {
  // The client data tells the two messages apart: 0 is before open, 1 is after.
  if (reinterpret_cast<std::uintptr_t>(clientData) == 0) {
    gCollecting = true;
    return;
  }
  gCollecting = false;
  // Reloads may run MEL and create nodes; the list is taken first so that nothing is added meanwhile.
  std::vector<Nodes::GraphNode*> nodes;
  nodes.swap(gDeferred);
  for (Nodes::GraphNode* node : nodes) node->reloadArchive();
}

}  // namespace

void deferReload(Nodes::GraphNode* node) {
  // Outside a scene open the call does nothing and the node is not remembered.
  if (node != nullptr && gCollecting) gDeferred.push_back(node);
}

void cancelDeferredReload(Nodes::GraphNode* node) {
  // Drops every entry for the node, as deferReload does not filter duplicates.
  gDeferred.erase(std::remove(gDeferred.begin(), gDeferred.end(), node), gDeferred.end());
}

void installSceneReload() {
  gCollecting = false;
  gDeferred.reserve(32);
  gSceneCallbacks.reserve(8);
  gSceneCallbacks.push_back(MSceneMessage::addCallback(MSceneMessage::kBeforeOpen, &onSceneMessage,
                                                       reinterpret_cast<void*>(std::uintptr_t{0})));
  gSceneCallbacks.push_back(MSceneMessage::addCallback(MSceneMessage::kAfterOpen, &onSceneMessage,
                                                       reinterpret_cast<void*>(std::uintptr_t{1})));
}

void removeSceneReload() {
  for (MCallbackId id : gSceneCallbacks) MMessage::removeCallback(id);
  gSceneCallbacks.clear();
  gDeferred.clear();
  gCollecting = false;
}

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
