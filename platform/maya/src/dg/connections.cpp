/*
 * Makes, checks, breaks and looks up connections between plugs. A connection is stored at both
 * ends, as the source in the destination's slot and as an entry in the source slot's destination
 * list, and connect and disconnect change the two together. They then tell the nodes and callbacks
 * and dirty what lies downstream, so that the next read fetches a fresh value. A child plug can
 * also be fed through its parent, which effectiveSource follows and directSource does not.
 */
#include "dg/connections.h"

#include "dg/evaluation.h"
#include "dg/plugs.h"
#include "messages/callbacks.h"
#include "system/session.h"

#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <algorithm>

namespace mimpl {

namespace {
// Number of numeric leaves a plug carries, or -1 when it is not numeric.
int numericShape(const Attribute* a) {
  if (a->kind == AttrKind::Numeric) return a->children.empty() ? 1 : static_cast<int>(a->children.size());
  if (a->kind == AttrKind::Compound) {
    for (auto& c : a->children)
      if (!c->isNumericLeaf()) return -1;
    // An empty compound yields 0, which compatible does not treat as a numeric shape because it
    // asks for counts above 0.
    return static_cast<int>(a->children.size());
  }
  return -1;
}

bool compatible(const Attribute* s, const Attribute* d) {
  if (s->kind == AttrKind::Message || d->kind == AttrKind::Message)
    return s->kind == AttrKind::Message && d->kind == AttrKind::Message;
  if (s->kind == AttrKind::Typed || d->kind == AttrKind::Typed)
    return s->kind == AttrKind::Typed && d->kind == AttrKind::Typed && s->dataType == d->dataType;
  int ns = numericShape(s), nd = numericShape(d);
  // Counts decide, not numeric types: a three-component attribute may feed a compound of three
  // numeric leaves (3 == 3) but not a single number (3 against 1). readValue converts each number
  // to the destination's type as it is pulled.
  if (ns > 0 && nd > 0) return ns == nd;
  // Compounds with nested or non-numeric children must match child by child in order, since
  // effectiveSource later pairs children by index.
  if (s->kind == AttrKind::Compound && d->kind == AttrKind::Compound) {
    if (s->children.size() != d->children.size()) return false;
    for (size_t i = 0; i < s->children.size(); ++i)
      if (!compatible(s->children[i].get(), d->children[i].get())) return false;
    return true;
  }
  return false;
}

MPlug toMPlug(const PlugAddr& p) {
  auto ref = std::make_shared<PlugRef>();
  // The shared pointer keeps the node alive for as long as someone holds the plug; self() needs
  // the node to be owned by a shared_ptr already.
  ref->node = p.node->self();
  ref->path = p.path;
  return MPlug(std::shared_ptr<const PlugRef>(ref));
}

// Tells both nodes' MPxNode::connectionMade or connectionBroken, then the attribute-changed callbacks.
void notifyConnection(const PlugAddr& source, const PlugAddr& destination, int what) {
  MPlug sourcePlug = toMPlug(source), destinationPlug = toMPlug(destination);
  bool made = what == MNodeMessage::kConnectionMade;
  // A node without a user object skips this call but still gets its attribute-changed callback
  // below.
  if (MPxNode* user = source.node->user.get())
    made ? user->connectionMade(sourcePlug, destinationPlug, true) : user->connectionBroken(sourcePlug, destinationPlug, true);
  if (MPxNode* user = destination.node->user.get())
    made ? user->connectionMade(destinationPlug, sourcePlug, false)
         : user->connectionBroken(destinationPlug, sourcePlug, false);
  CallbackRegistry& callbacks = Session::get().callbacks;
  callbacks.fireAttributeChanged(source.node, what | MNodeMessage::kOtherPlugSet, source, &destination);
  callbacks.fireAttributeChanged(destination.node, what | MNodeMessage::kOtherPlugSet | MNodeMessage::kIncomingDirection,
                                 destination, &source);
}
}  // namespace

bool canConnect(const PlugAddr& source, const PlugAddr& destination, bool force, std::string& error) {
  std::string names = "'" + plugFullName(source) + "' -> '" + plugFullName(destination) + "'";
  Attribute* s = source.attribute();
  Attribute* d = destination.attribute();
  if (!s || !d || !source.node || !destination.node) {
    error = "Connection not made: invalid plug.";
    return false;
  }
  if (source == destination) {
    error = "Connection not made: " + names + ". Source and destination are the same plug.";
    return false;
  }
  // Message plugs carry no value, so a whole array may receive one; other kinds need an element
  // whose slot can hold the value.
  if (isArrayPlug(destination) && d->kind != AttrKind::Message) {
    error = "Connection not made: " + names + ". Destination is an array; connect to one of its elements.";
    return false;
  }
  if (!s->readable || !s->connectable) {
    error = "The attribute '" + plugFullName(source) + "' is not readable and cannot be a connection source.";
    return false;
  }
  if (!d->writable || !d->connectable) {
    error = "The attribute '" + plugFullName(destination) + "' is not writable and cannot be a connection destination.";
    return false;
  }
  if (!compatible(s, d)) {
    error = "Connection not made: " + names + ". Data types of source and destination are not compatible.";
    return false;
  }
  PlugAddr existing;
  // With force an occupied destination passes, and the caller has to break the old connection
  // itself, as connect does.
  if (directSource(destination, existing) && !force) {
    if (existing == source)
      error = "'" + plugFullName(source) + "' is already connected to '" + plugFullName(destination) + "'.";
    else
      error = "'" + plugFullName(destination) + "' already has an incoming connection from '" +
              plugFullName(existing) + "'.";
    return false;
  }
  // findSlot creates no slot for a mere check; a destination without a slot is not locked.
  const Slot* ds = destination.node->findSlot(destination.path);
  if (ds && ds->locked) {
    error = "The attribute '" + plugFullName(destination) + "' is locked and cannot be connected.";
    return false;
  }
  return true;
}

bool connect(const PlugAddr& source, const PlugAddr& destination, std::string& error) {
  if (!canConnect(source, destination, true, error)) return false;
  PlugAddr old;
  // The old source has to drop this destination from its list, and both nodes have to hear of the
  // break, before the source is overwritten. Connecting an already connected pair again therefore
  // breaks and remakes it.
  if (directSource(destination, old)) disconnect(old, destination);
  source.node->slot(source.path).destinations.push_back(destination);
  Slot& ds = destination.node->slot(destination.path);
  ds.source = source;
  for (const PlugAddr* p : {&source, &destination}) {
    // Connecting an element brings it into use: index 5 of an array is added to that array's
    // elements, and the set ignores an index it already has.
    if (isElementPlug(*p)) p->node->slot(arrayOfElement(*p).path).elements.insert(p->path.back().index);
  }
  notifyConnection(source, destination, MNodeMessage::kConnectionMade);
  // Comes after both ends are stored, so that reads triggered from here on see the new source.
  markDirty(destination);
  return true;
}

bool disconnect(const PlugAddr& source, const PlugAddr& destination) {
  if (!isConnected(source, destination)) return false;
  Slot& ss = source.node->slot(source.path);
  ss.destinations.erase(std::remove(ss.destinations.begin(), ss.destinations.end(), destination), ss.destinations.end());
  Slot& ds = destination.node->slot(destination.path);
  // The destination keeps the last value it received.
  Value last = readValue(destination);
  // The link goes only after the read above, because readValue needs the source to pull a plug
  // that is still dirty.
  ds.source.reset();
  ds.value = last;
  // Compound, array and message plugs read as None unless an override applies, so they end up with
  // no stored value.
  ds.hasValue = last.kind != Value::None;
  ds.dirty = false;
  notifyConnection(source, destination, MNodeMessage::kConnectionBroken);
  // The kept value is current, so the destination itself stays clean and only its dependents are
  // dirtied.
  dirtyDependents(destination);
  return true;
}

bool isConnected(const PlugAddr& source, const PlugAddr& destination) {
  if (!destination.node) return false;
  const Slot* ds = destination.node->findSlot(destination.path);
  // The destination end alone is enough, since connect and disconnect keep the source's list in
  // step with it.
  return ds && ds->source && *ds->source == source;
}

bool directSource(const PlugAddr& plug, PlugAddr& source) {
  const Slot* s = plug.node ? plug.node->findSlot(plug.path) : nullptr;
  if (!s || !s->source) return false;
  source = *s->source;
  return true;
}

bool effectiveSource(const PlugAddr& plug, PlugAddr& source) {
  // A plug's own connection wins over one made to its parent. Otherwise the search climbs until an
  // ancestor has a source, then steps back down by child index: when compound A feeds compound B,
  // the child of B at index 1 gets the child of A at index 1.
  if (directSource(plug, source)) return true;
  PlugAddr parent;
  if (!parentPlug(plug, parent)) return false;
  PlugAddr parentSource;
  if (!effectiveSource(parent, parentSource)) return false;
  Attribute* pa = parent.attribute();
  Attribute* sa = parentSource.attribute();
  for (size_t i = 0; i < pa->children.size(); ++i) {
    if (pa->children[i].get() == plug.attribute() && i < sa->children.size()) {
      source = childPlug(parentSource, static_cast<unsigned int>(i));
      return true;
    }
  }
  return false;
}

std::vector<PlugAddr> destinations(const PlugAddr& plug) {
  const Slot* s = plug.node ? plug.node->findSlot(plug.path) : nullptr;
  // The result is a copy, so callers may connect or disconnect while walking it.
  return s ? s->destinations : std::vector<PlugAddr>{};
}

std::vector<std::pair<PlugAddr, PlugAddr>> connectionsOf(Node* node) {
  std::vector<std::pair<PlugAddr, PlugAddr>> out;
  for (auto& [path, slot] : node->slots) {
    PlugAddr here{node, path};
    // A connection between two plugs of the same node is listed twice, once from each end's slot.
    if (slot.source) out.emplace_back(*slot.source, here);
    for (auto& d : slot.destinations) out.emplace_back(here, d);
  }
  return out;
}

std::vector<std::pair<PlugAddr, PlugAddr>> connectionsOfAttribute(Node* node, const Attribute* attribute) {
  std::vector<std::pair<PlugAddr, PlugAddr>> out;
  for (auto& c : connectionsOf(node)) {
    const PlugAddr& mine = c.first.node == node ? c.first : c.second;
    bool hit = false;
    // Climbing from each step through its parents makes a connection on a child or an element
    // count for the compound or array attribute above it.
    for (const PathStep& step : mine.path)
      for (const Attribute* a = step.attribute; a; a = a->parent)
        if (a == attribute) hit = true;
    if (hit) out.push_back(c);
  }
  return out;
}

void disconnectAll(Node* node) {
  // The list is a copy, so changing slots does not disturb the loop. The second entry of a
  // connection within the node fails the isConnected test in disconnect and does nothing.
  for (auto& c : connectionsOf(node)) disconnect(c.first, c.second);
}

}  // namespace mimpl
