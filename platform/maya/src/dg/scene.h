#pragma once
// The nodes of the scene in creation order, their unique names, creation and removal.
#include "dg/node.h"

#include <string>
#include <vector>

namespace mimpl {

class Scene {
 public:
  // Constructs a node of `type` with a unique name (the type name and a number when `name` is
  // empty), calls postConstructor; `insert` puts it into the graph at once.
  NodePtr instantiate(NodeType* type, const std::string& name, bool insert);
  // Adds a constructed node to the graph, making its name unique.
  void insert(const NodePtr& node);
  // Takes a node out of the graph (its connections must be gone); it may be inserted again.
  void remove(const NodePtr& node);
  // Renames a node; returns the unique name it received.
  std::string rename(Node* node, const std::string& name);

  NodePtr find(const std::string& name) const;
  // Nodes whose names match the pattern ("*" any run, "?" one character), in creation order.
  std::vector<NodePtr> match(const std::string& pattern) const;
  const std::vector<NodePtr>& nodes() const { return mNodes; }
  // Removes every node that is not a default node (file -new).
  void clear();
  // Creates the default nodes of an empty scene when missing.
  void ensureDefaultNodes();

  // A name based on `wanted` that no other node has: invalid characters become "_", a trailing
  // "#" or a clash takes the next free number.
  std::string uniqueName(const std::string& wanted, const Node* self) const;

 private:
  bool taken(const std::string& name, const Node* self) const;
  std::vector<NodePtr> mNodes;
  std::vector<NodePtr> mPending;  // constructed by a modifier, not yet in the graph
};

bool wildcardMatch(const char* pattern, const char* text);

}  // namespace mimpl
