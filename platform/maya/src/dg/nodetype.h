#pragma once
// A registered node type and the registry of all types, built-in and from plug-ins.
#include "dg/attribute.h"

#include <maya/MFnPlugin.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mimpl {

struct NodeType {
  std::string name;
  unsigned int id = 0;
  int kind = MPxNode::kDependNode;
  std::string classification;
  MFn::Type apiType = MFn::kPluginDependNode;
  // Plug-in types construct through `creator`; built-in types through `builtinCreator` (may be empty
  // for types without behaviour of their own).
  MCreatorFunction creator = nullptr;
  std::function<MPxNode*()> builtinCreator;
  std::string plugin;  // empty for built-in types
  bool defaultNodeType = false;  // only its default nodes exist: createNode refuses the type
  // The nodes of this type that every scene has ("<type>1" for a default node type when empty); they
  // are never saved, renamed or deleted.
  std::vector<std::string> defaultNodes;
  std::vector<AttributePtr> attributes;  // top-level static attributes in add order
  // Every node made of this type, so that a type going away can retire them all, also ones kept
  // only by undo entries, selections or MObjects.
  std::vector<std::weak_ptr<struct Node>> instances;

  // Takes every node of the type out of the scene and destroys its user object (its code is
  // about to be unloaded).
  void retireInstances();

  Attribute* findAttribute(const std::string& name) const;
};

class NodeTypeRegistry {
 public:
  NodeType* find(const std::string& name) const;
  NodeType* find(unsigned int id) const;
  // Registers a type; fails when its name or id is taken.
  bool add(std::unique_ptr<NodeType> type);
  void remove(NodeType* type);
  std::vector<NodeType*> all() const;

  // The type whose static attributes MPxNode::addAttribute and attributeAffects currently define.
  NodeType* initializing = nullptr;

 private:
  std::vector<std::unique_ptr<NodeType>> mTypes;
  // Removed types stay allocated: retired nodes and stale MObjects still point at them.
  std::vector<std::unique_ptr<NodeType>> mRetired;
};

}  // namespace mimpl
