#pragma once
// A dependency node: its type, name, user object and the per-plug state (values, dirty flags,
// connections, array elements).
#include "dg/nodetype.h"
#include "dg/path.h"
#include "dg/value.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mimpl {

struct Slot {
  Value value;
  bool hasValue = false;
  bool dirty = false;
  bool locked = false;
  bool evaluating = false;
  std::optional<PlugAddr> source;
  std::vector<PlugAddr> destinations;
  std::set<int> elements;  // logical indices in use, for array plugs
};

struct Node : Object, std::enable_shared_from_this<Node> {
  explicit Node(NodeType* type);
  ~Node() override;

  NodeType* type;
  std::string name;
  bool alive = true;     // false once deleted for good or when its type goes away
  bool inScene = false;  // part of the graph (created by a modifier's doIt, or directly)
  bool doNotWrite = false;  // left out of saved scene files (MPxNode::setDoNotWrite)
  bool isDefault = false;   // one of the nodes every scene has (time1, initialShadingGroup, ...)
  std::unique_ptr<MPxNode> user;
  std::vector<AttributePtr> dynamicAttributes;
  std::map<Path, Slot> slots;

  MFn::Type apiType() const override;
  bool hasFn(MFn::Type type) const override;

  // Top-level attributes: static ones in add order, then dynamic ones.
  std::vector<Attribute*> topLevelAttributes() const;
  // Every attribute, parents before their children.
  std::vector<Attribute*> allAttributes() const;
  // By long or short name, at any depth.
  Attribute* findAttribute(const std::string& name) const;
  bool ownsAttribute(const Attribute* attribute) const;
  bool isDynamic(const Attribute* attribute) const;

  Slot& slot(const Path& path);
  const Slot* findSlot(const Path& path) const;
  void attachUser(MPxNode* userNode);
  std::shared_ptr<Node> self() { return shared_from_this(); }
};

using NodePtr = std::shared_ptr<Node>;

// The plug behind an MPlug: it keeps its node alive so a stale plug never dangles.
struct PlugRef {
  NodePtr node;
  Path path;
  PlugAddr addr() const { return PlugAddr{node.get(), path}; }
  Attribute* attribute() const { return path.empty() ? nullptr : path.back().attribute; }
};

}  // namespace mimpl
