// MSelectionList, MItSelectionList and MItDependencyNodes.
#include "dg/plugs.h"
#include "system/session.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MItSelectionList.h>
#include <maya/MSelectionList.h>

OPENMAYA_NAMESPACE_OPEN

MSelectionList::MSelectionList() = default;
MSelectionList::MSelectionList(const MSelectionList& other) = default;
MSelectionList& MSelectionList::operator=(const MSelectionList& other) = default;
MSelectionList::~MSelectionList() = default;

MStatus MSelectionList::clear() {
  mItems.clear();
  return MStatus::kSuccess;
}
bool MSelectionList::isEmpty(MStatus* status) const {
  if (status) *status = MStatus::kSuccess;
  return length() == 0;
}
unsigned int MSelectionList::length(MStatus* status) const {
  if (status) *status = MStatus::kSuccess;
  return static_cast<unsigned int>(mItems.size());
}

// Two entries are equal only if both node and plug match, so a node and one of its plugs can stand
// in the list side by side. The add overloads and merge ask this before they append, which keeps
// duplicates out.
bool MSelectionList::contains(const Item& item) const {
  for (auto& i : mItems)
    if (i.node == item.node && i.plug == item.plug) return true;
  return false;
}

// Text with a dot names one plug, and text without a dot is a pattern that can match several
// nodes. Adding something already in the list counts as success and changes nothing.
MStatus MSelectionList::add(const MString& pattern, bool) {
  std::string text = pattern.asChar();
  size_t dot = text.find('.');
  mimpl::Session& session = mimpl::Session::get();
  if (dot != std::string::npos) {
    // The split is at the first dot, so "ball.a.b" looks up the node "ball" and parses "a.b" as
    // the attribute path. The node part goes to find and not to match, so it yields a single node.
    mimpl::NodePtr node = session.scene.find(text.substr(0, dot));
    mimpl::Path path;
    std::string error;
    // The node is tested first because parseAttributePath receives it by reference. The error text
    // is dropped, and the caller only sees kInvalidParameter.
    if (!node || !mimpl::parseAttributePath(*node, text.substr(dot + 1), path, error)) return MStatus::kInvalidParameter;
    auto r = std::make_shared<mimpl::PlugRef>();
    r->node = node;
    r->path = path;
    Item item{MObject(node), MPlug(std::shared_ptr<const mimpl::PlugRef>(r))};
    if (!contains(item)) mItems.push_back(item);
    return MStatus::kSuccess;
  }
  std::vector<mimpl::NodePtr> matches = session.scene.match(text);
  if (matches.empty()) return MStatus::kInvalidParameter;
  // Goes through the overload for objects, which skips nodes that are already listed.
  for (auto& n : matches) add(MObject(n));
  return MStatus::kSuccess;
}

MStatus MSelectionList::add(const MObject& node, bool) {
  auto n = std::dynamic_pointer_cast<mimpl::Node>(node.impl());
  if (!n) return MStatus::kInvalidParameter;
  // A null plug marks the entry as a whole node; getPlug, itemType and getSelectionStrings rely on
  // that.
  Item item{node, MPlug()};
  if (!contains(item)) mItems.push_back(item);
  return MStatus::kSuccess;
}

MStatus MSelectionList::add(const MPlug& plug, bool) {
  if (plug.isNull()) return MStatus::kInvalidParameter;
  // The owning node is stored with the plug, so getDependNode and hasItem work for plug entries
  // too.
  Item item{plug.node(), plug};
  if (!contains(item)) mItems.push_back(item);
  return MStatus::kSuccess;
}

// Takes the entries of other one at a time. With A and B in this list and B and C in other,
// kMergeNormal gives A, B, C, kRemoveFromList gives A, and kXORWithList gives A, C.
MStatus MSelectionList::merge(const MSelectionList& other, MergeStrategy strategy) {
  for (auto& item : other.mItems) {
    // Looked up once before any change, so an entry that the XOR case has just erased is not added
    // again in the same step.
    bool present = contains(item);
    if (strategy == kMergeNormal && !present) mItems.push_back(item);
    if ((strategy == kRemoveFromList || strategy == kXORWithList) && present) {
      // The erase uses the old index, and the decrement makes the loop visit the same slot again,
      // where the next entry has moved in. At index 0 the unsigned value wraps around and ++i
      // brings it back to 0.
      for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].node == item.node && mItems[i].plug == item.plug) mItems.erase(mItems.begin() + static_cast<long>(i--));
    } else if (strategy == kXORWithList && !present) {
      mItems.push_back(item);
    }
  }
  return MStatus::kSuccess;
}

MStatus MSelectionList::remove(unsigned int index) {
  if (index >= mItems.size()) return MStatus::kInvalidParameter;
  mItems.erase(mItems.begin() + index);
  return MStatus::kSuccess;
}

// Looks at the node alone, so an entry for one of its plugs also counts.
bool MSelectionList::hasItem(const MObject& node, MStatus* status) const {
  if (status) *status = MStatus::kSuccess;
  for (auto& i : mItems)
    if (i.node == node) return true;
  return false;
}

MStatus MSelectionList::getDependNode(unsigned int index, MObject& node) const {
  if (index >= mItems.size()) return MStatus::kInvalidParameter;
  node = mItems[index].node;
  return MStatus::kSuccess;
}

// Fails for an entry that is a whole node as well as for an index past the end.
MStatus MSelectionList::getPlug(unsigned int index, MPlug& plug) const {
  if (index >= mItems.size() || mItems[index].plug.isNull()) return MStatus::kInvalidParameter;
  plug = mItems[index].plug;
  return MStatus::kSuccess;
}

MStatus MSelectionList::getSelectionStrings(MStringArray& strings) const {
  strings.clear();
  for (unsigned int i = 0; i < mItems.size(); ++i) {
    // A separate array is needed because the overload for one index clears the array it is given.
    MStringArray one;
    getSelectionStrings(i, one);
    for (unsigned int k = 0; k < one.length(); ++k) strings.append(one[k]);
  }
  return MStatus::kSuccess;
}

MStatus MSelectionList::getSelectionStrings(unsigned int index, MStringArray& strings) const {
  strings.clear();
  if (index >= mItems.size()) return MStatus::kInvalidParameter;
  const Item& item = mItems[index];
  auto n = std::dynamic_pointer_cast<mimpl::Node>(item.node.impl());
  // An entry whose node is no longer in the scene gives no string but still succeeds, so the full
  // list of strings can be shorter than the selection and its positions need not match the entry
  // indices.
  if (!n || !n->inScene) return MStatus::kSuccess;
  strings.append(item.plug.isNull() ? MString(n->name.c_str()) : item.plug.name());
  return MStatus::kSuccess;
}

MItSelectionList::MItSelectionList(const MSelectionList& list, MFn::Type filter, MStatus* status)
    : mList(list), mFilter(filter), mIndex(0) {
  skipFiltered();
  if (status) *status = MStatus::kSuccess;
}
MItSelectionList::~MItSelectionList() = default;
// Moves forward to the first entry that passes the filter, starting with the current one. The loop
// also ends when getDependNode fails past the last entry, and that same failure is what isDone
// tests. With kInvalid as the filter nothing is skipped.
void MItSelectionList::skipFiltered() {
  MObject node;
  while (mList.getDependNode(mIndex, node) && mFilter != MFn::kInvalid && !node.hasFn(mFilter))
    ++mIndex;
}
bool MItSelectionList::isDone(MStatus* status) {
  if (status) *status = MStatus::kSuccess;
  MObject node;
  return !mList.getDependNode(mIndex, node);
}
MStatus MItSelectionList::next() {
  // Steps off the current entry first, as skipFiltered would otherwise stay on it.
  ++mIndex;
  skipFiltered();
  return MStatus::kSuccess;
}
MStatus MItSelectionList::reset() {
  mIndex = 0;
  skipFiltered();
  return MStatus::kSuccess;
}
MStatus MItSelectionList::getDependNode(MObject& node) { return mList.getDependNode(mIndex, node); }
MStatus MItSelectionList::getPlug(MPlug& plug) const { return mList.getPlug(mIndex, plug); }
MStatus MItSelectionList::getStrings(MStringArray& strings) const { return mList.getSelectionStrings(mIndex, strings); }
MItSelectionList::selItemType MItSelectionList::itemType(MStatus* status) {
  MPlug plug;
  if (status) *status = MStatus::kSuccess;
  // Relies on getPlug failing for an entry without a plug.
  return mList.getPlug(mIndex, plug) ? kPlugSelectionItem : kDNselectionItem;
}
MStatus MItSelectionList::setFilter(MFn::Type filter) {
  mFilter = filter;
  // A new filter starts the walk again from the first entry.
  return reset();
}

MItDependencyNodes::MItDependencyNodes(MFn::Type filter, MStatus* status) : mIndex(0) {
  reset(filter);
  if (status) *status = MStatus::kSuccess;
}
MItDependencyNodes::~MItDependencyNodes() = default;
bool MItDependencyNodes::isDone(MStatus* status) const {
  if (status) *status = MStatus::kSuccess;
  return mIndex >= mNodes.size();
}
MStatus MItDependencyNodes::next() {
  // Stops at the end, so further calls leave the index equal to the size.
  if (mIndex < mNodes.size()) ++mIndex;
  return MStatus::kSuccess;
}
MStatus MItDependencyNodes::reset(MFn::Type filter) {
  // A snapshot: nodes created or deleted while iterating do not disturb the walk.
  mNodes.clear();
  mIndex = 0;
  // The filter is applied while the snapshot is taken, so next and isDone need only the index.
  // kInvalid accepts all nodes.
  for (auto& n : mimpl::Session::get().scene.nodes())
    if (filter == MFn::kInvalid || n->hasFn(filter)) mNodes.push_back(MObject(n));
  return MStatus::kSuccess;
}
MObject MItDependencyNodes::thisNode(MStatus* status) const { return item(status); }
// Past the end this gives a null object and kFailure.
MObject MItDependencyNodes::item(MStatus* status) const {
  bool ok = mIndex < mNodes.size();
  if (status) *status = ok ? MStatus::kSuccess : MStatus::kFailure;
  return ok ? mNodes[mIndex] : MObject();
}

OPENMAYA_NAMESPACE_CLOSE
