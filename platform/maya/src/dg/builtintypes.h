#pragma once
// Node types every scene has: "file" and "place2dTexture" textures and the default lists that
// shadingNode registers nodes into.
#include "dg/nodetype.h"

namespace mimpl {

void registerBuiltinNodeTypes(NodeTypeRegistry& registry);

// The sixteen placement attributes that a place2dTexture passes to the textures it places.
extern const char* const kPlacementAttributes[16];

}  // namespace mimpl
