#pragma once
// Connections between plugs.
#include "dg/node.h"

#include <string>
#include <utility>
#include <vector>

namespace mimpl {

// Checks that `source` may feed `destination` (kinds, component counts, flags, free destination).
bool canConnect(const PlugAddr& source, const PlugAddr& destination, bool force, std::string& error);
bool connect(const PlugAddr& source, const PlugAddr& destination, std::string& error);
bool disconnect(const PlugAddr& source, const PlugAddr& destination);
bool isConnected(const PlugAddr& source, const PlugAddr& destination);
// The plug connected into `plug` itself, if any.
bool directSource(const PlugAddr& plug, PlugAddr& source);
// The plug feeding `plug`: its own source, or the matching child of its parent's source.
bool effectiveSource(const PlugAddr& plug, PlugAddr& source);
std::vector<PlugAddr> destinations(const PlugAddr& plug);
// Every connection (source, destination) with an end on `node`, in plug order.
std::vector<std::pair<PlugAddr, PlugAddr>> connectionsOf(Node* node);
// Connections with an end on a plug of `attribute` (or its children, or elements) on `node`.
std::vector<std::pair<PlugAddr, PlugAddr>> connectionsOfAttribute(Node* node, const Attribute* attribute);
void disconnectAll(Node* node);

}  // namespace mimpl
