/*
 * Provides the base of plug-in nodes and two tables that carry the file paths a node refers to. An
 * MPxNode reaches its graph node through mNode, which the constructor leaves null, so methods that
 * need it check it first. Attributes are added to the node type being initialized, not to a single
 * node. The external content helpers read a path from an attribute into one table and write it
 * back from the other, using the attribute's long name as key in both.
 */
#include "dg/connections.h"
#include "dg/evaluation.h"
#include "dg/plugs.h"
#include "system/session.h"

#include <maya/MDataBlock.h>
#include <maya/MExternalContentInfoTable.h>
#include <maya/MExternalContentLocationTable.h>
#include <maya/MFileObject.h>
#include <maya/MPlugArray.h>
#include <maya/MPxNode.h>
#include <maya/MStringArray.h>

OPENMAYA_NAMESPACE_OPEN

MPxNode::MPxNode() : mNode(nullptr) {}
MPxNode::~MPxNode() = default;

void MPxNode::postConstructor() {}
// The default handles no plug and says so through kUnknownParameter, so a subclass with outputs
// must override it.
MStatus MPxNode::compute(const MPlug&, MDataBlock&) { return MStatus::kUnknownParameter; }
MStatus MPxNode::setDependentsDirty(const MPlug&, MPlugArray&) { return MStatus::kSuccess; }
void MPxNode::copyInternalData(MPxNode*) {}
MStatus MPxNode::getFilesToArchive(MStringArray&, bool, bool, bool) const { return MStatus::kSuccess; }
void MPxNode::getExternalContent(MExternalContentInfoTable&) const {}
void MPxNode::setExternalContent(const MExternalContentLocationTable&) {}
MPxNode::Type MPxNode::type() const { return kDependNode; }
MStatus MPxNode::connectionMade(const MPlug&, const MPlug&, bool) { return MStatus::kUnknownParameter; }
MStatus MPxNode::connectionBroken(const MPlug&, const MPlug&, bool) { return MStatus::kUnknownParameter; }
MPxNode::SchedulingType MPxNode::schedulingType() const { return kDefaultScheduling; }

void MPxNode::setMPSafe(bool) {}
// Fails until mNode is set, so calling this from a subclass constructor has no effect.
MStatus MPxNode::setDoNotWrite(bool flag) {
  if (!mNode) return MStatus::kFailure;
  mNode->doNotWrite = flag;
  return MStatus::kSuccess;
}
bool MPxNode::doNotWrite(MStatus* status) const {
  if (status) *status = mNode ? MStatus::kSuccess : MStatus::kFailure;
  return mNode && mNode->doNotWrite;
}

MObject MPxNode::thisMObject() const { return mNode ? MObject(mNode->self()) : MObject(); }
MString MPxNode::name() const { return mNode ? MString(mNode->name.c_str()) : MString(); }
// The node and its type are tested separately, so a node without a type gives a default id and
// doesn't crash.
MTypeId MPxNode::typeId() const { return mNode && mNode->type ? MTypeId(mNode->type->id) : MTypeId(); }
MString MPxNode::typeName() const { return mNode && mNode->type ? MString(mNode->type->name.c_str()) : MString(); }

// Works only while a node type is being initialized. An attribute that is already owned can't be
// added twice, and a child is refused because it comes in with its compound parent.
MStatus MPxNode::addAttribute(const MObject& attribute) {
  mimpl::NodeType* type = mimpl::Session::get().types.initializing;
  auto a = std::dynamic_pointer_cast<mimpl::Attribute>(attribute.impl());
  if (!type || !a || a->owned || a->parent) return MStatus::kInvalidParameter;
  std::vector<mimpl::Attribute*> tree;
  mimpl::collectTree(a.get(), tree);
  // Long and short names of the whole tree are checked before anything is marked. One clash, even
  // on a nested child, therefore rejects the tree and leaves it unowned and the type unchanged.
  for (mimpl::Attribute* t : tree)
    if (type->findAttribute(t->longName) || type->findAttribute(t->shortName)) return MStatus::kInvalidParameter;
  for (mimpl::Attribute* t : tree) t->owned = true;
  // Only the root is stored; its children were marked as owned above and are reached through it.
  type->attributes.push_back(a);
  return MStatus::kSuccess;
}

// Records the dependency on the source attribute and flags the target as affected. Direct children
// of a compound target are flagged too, so an output child read by itself also counts as affected.
// The pointers kept here are bare, so the attributes must stay alive elsewhere.
MStatus MPxNode::attributeAffects(const MObject& whenChanges, const MObject& isAffected) {
  auto* from = dynamic_cast<mimpl::Attribute*>(whenChanges.impl().get());
  auto* to = dynamic_cast<mimpl::Attribute*>(isAffected.impl().get());
  if (!from || !to) return MStatus::kInvalidParameter;
  from->affects.push_back(to);
  to->affected = true;
  for (auto& c : to->children) c->affected = true;
  return MStatus::kSuccess;
}

MStatus MPxNode::inheritAttributesFrom(const MString&) { return MStatus::kNotImplemented; }

// Returns false if the node isn't set, the attribute belongs to another node, or the table already
// has an entry under this long name.
bool MPxNode::addExternalContentForFileAttr(MExternalContentInfoTable& table, const MObject& attribute) const {
  auto* a = dynamic_cast<mimpl::Attribute*>(attribute.impl().get());
  if (!mNode || !a || !mNode->ownsAttribute(a)) return false;
  mimpl::Value v = mimpl::readValue(mimpl::PlugAddr{mNode, mimpl::pathOf(a)});
  MFileObject file;
  file.setRawFullName(MString(v.text.c_str()));
  // The raw text and the path resolved by MFileObject are both stored, so a reader of the table
  // can compare them.
  return table.addResolvedEntry(MString(a->longName.c_str()), MString(v.text.c_str()), file.resolvedFullName(),
                                MString(mNode->name.c_str()))
      .statusCode() == MStatus::kSuccess;
}

// The counterpart of addExternalContentForFileAttr(): it looks up the same long name. If the table
// has no such key, the attribute keeps its value.
bool MPxNode::setExternalContentForFileAttr(const MObject& attribute, const MExternalContentLocationTable& table) {
  auto* a = dynamic_cast<mimpl::Attribute*>(attribute.impl().get());
  if (!mNode || !a || !mNode->ownsAttribute(a)) return false;
  MString location;
  if (!table.getLocation(MString(a->longName.c_str()), location)) return false;
  mimpl::setValue(mimpl::PlugAddr{mNode, mimpl::pathOf(a)}, mimpl::Value::ofText(location.asChar()));
  return true;
}

MExternalContentInfoTable::MExternalContentInfoTable() = default;
MExternalContentInfoTable::~MExternalContentInfoTable() = default;
// Stored like a resolved entry but with an empty resolved path, so the duplicate check applies
// here too.
MStatus MExternalContentInfoTable::addUnresolvedEntry(const MString& key, const MString& unresolved,
                                                      const MString& context, const MStringArray& roles) {
  return addResolvedEntry(key, unresolved, MString(), context, roles);
}
// Keys are unique. A second entry with the same key is refused and the first one kept, which
// differs from MExternalContentLocationTable, where the later one wins.
MStatus MExternalContentInfoTable::addResolvedEntry(const MString& key, const MString& unresolved,
                                                    const MString& resolved, const MString& context,
                                                    const MStringArray& roles) {
  for (auto& e : mEntries)
    if (e.key == key) return MStatus::kInvalidParameter;
  mEntries.push_back({key, unresolved, resolved, context, roles});
  return MStatus::kSuccess;
}
unsigned int MExternalContentInfoTable::length() const { return static_cast<unsigned int>(mEntries.size()); }
// An index past the end leaves the output arguments untouched.
MStatus MExternalContentInfoTable::getEntry(unsigned int index, MString& key, MString& unresolved, MString& resolved,
                                            MString& context, MStringArray& roles) const {
  if (index >= mEntries.size()) return MStatus::kInvalidParameter;
  const Entry& e = mEntries[index];
  key = e.key;
  unresolved = e.unresolved;
  resolved = e.resolved;
  context = e.context;
  roles = e.roles;
  return MStatus::kSuccess;
}
// Searches by key and leaves the copying to getEntry(). k merely takes the key, which the caller
// already has.
MStatus MExternalContentInfoTable::getInfo(const MString& key, MString& unresolved, MString& resolved,
                                           MString& context, MStringArray& roles) const {
  for (unsigned int i = 0; i < mEntries.size(); ++i) {
    if (mEntries[i].key == key) {
      MString k;
      return getEntry(i, k, unresolved, resolved, context, roles);
    }
  }
  return MStatus::kNotFound;
}

MExternalContentLocationTable::MExternalContentLocationTable() = default;
MExternalContentLocationTable::~MExternalContentLocationTable() = default;
// Adding a known key replaces its location in place, so length() and the order of entries stay the
// same.
MStatus MExternalContentLocationTable::addEntry(const MString& key, const MString& location) {
  for (auto& e : mEntries) {
    if (e.first == key) {
      e.second = location;
      return MStatus::kSuccess;
    }
  }
  mEntries.emplace_back(key, location);
  return MStatus::kSuccess;
}
// location keeps its old content when the key isn't found, so the status must be checked.
MStatus MExternalContentLocationTable::getLocation(const MString& key, MString& location) const {
  for (auto& e : mEntries) {
    if (e.first == key) {
      location = e.second;
      return MStatus::kSuccess;
    }
  }
  return MStatus::kNotFound;
}
unsigned int MExternalContentLocationTable::length() const { return static_cast<unsigned int>(mEntries.size()); }
MStatus MExternalContentLocationTable::getEntry(unsigned int index, MString& key, MString& location) const {
  if (index >= mEntries.size()) return MStatus::kInvalidParameter;
  key = mEntries[index].first;
  location = mEntries[index].second;
  return MStatus::kSuccess;
}

OPENMAYA_NAMESPACE_CLOSE
