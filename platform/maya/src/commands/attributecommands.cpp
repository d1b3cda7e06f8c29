// setAttr, getAttr, addAttr, listAttr.
#include "commands/builtins.h"
#include "commands/helpers.h"
#include "dg/connections.h"
#include "dg/evaluation.h"
#include "dg/plugs.h"
#include "mel/value.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MSyntax.h>

#include <map>

namespace mimpl {

namespace {


// Sets one plug, or a range of elements, from values given as text. Strings and numbers go through
// the inherited mModifier, string arrays through mOperations and lock changes through
// mPlugsLocked; undoIt goes over all three.
class SetAttrCommand : public ModifierCommand {
 public:
  static void* creator() { return new SetAttrCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-typ", "-type", MSyntax::kString);
    s.addFlag("-s", "-size", MSyntax::kUnsigned);
    s.addFlag("-k", "-keyable", MSyntax::kBoolean);
    s.addFlag("-l", "-lock", MSyntax::kBoolean);
    s.addFlag("-cb", "-channelBox", MSyntax::kBoolean);
    s.addFlag("-ca", "-caching", MSyntax::kBoolean);
    // The first object is the plug name and the rest are values, taken as text and interpreted
    // later by the attribute's type. The minimum of one makes items[0] below valid.
    s.setObjectType(MSyntax::kStringObjects, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    MStringArray items;
    db.getObjects(items);
    std::string name = items[0].asChar();
    // Stays -1 unless the path parser finds an index range.
    int rangeEnd = -1;
    PlugRef plug;
    {
      // The text before the first dot names the node. A name that begins with the dot, such as
      // ".tx", means that attribute on the first selected node.
      size_t dot = name.find('.');
      NodePtr node;
      if (dot == 0) {
        MObject first;
        if (session.activeSelection.length() > 0) session.activeSelection.getDependNode(0, first);
        node = std::dynamic_pointer_cast<Node>(first.impl());
      } else if (dot != std::string::npos) {
        node = session.scene.find(name.substr(0, dot));
      }
      std::string error;
      // The node and the dot are tested before the path is parsed, since parsing needs both. A bad
      // node, a missing dot and an unknown attribute share one message.
      if (!node || dot == std::string::npos || !parseAttributePath(*node, name.substr(dot + 1), plug.path, error, &rangeEnd)) {
        session.log.error("No object matches name: " + name);
        return MStatus::kFailure;
      }
      plug.node = node;
    }
    PlugAddr addr = plug.addr();
    std::vector<MString> values;
    for (unsigned int i = 1; i < items.length(); ++i) values.push_back(items[i]);
    // Done before the values are handled. The old state is saved for undo first, then overwritten.
    if (db.isFlagSet("-l")) {
      bool lock = false;
      db.getFlagArgument("-l", 0, lock);
      mPlugsLocked.push_back({plug, addr.node->slot(addr.path).locked});
      addr.node->slot(addr.path).locked = lock;
    }
    if (db.isFlagSet("-k")) {
      bool keyable = false;
      db.getFlagArgument("-k", 0, keyable);
      plug.attribute()->keyable = keyable;
    }
    if (values.empty()) {
      // Flags that change the plug's state need no value; otherwise nothing would be set.
      if (db.isFlagSet("-l") || db.isFlagSet("-k") || db.isFlagSet("-cb") || db.isFlagSet("-ca") || db.isFlagSet("-s"))
        return MStatus::kSuccess;
      session.log.error("setAttr: No data was provided. The attribute '" + plugFullName(addr, true) +
                        "' was not changed.");
      return MStatus::kFailure;
    }
    // A plug without a slot has no lock recorded and counts as unlocked.
    const Slot* slot = addr.node->findSlot(addr.path);
    PlugAddr source;
    // Giving -lock skips the lock test, so "setAttr -l true node.a 5" can lock the plug and still
    // set 5. A connected plug refuses values too, except while a file is being read, when
    // readingFile is not empty.
    if ((slot && slot->locked && !db.isFlagSet("-l")) || (directSource(addr, source) && session.readingFile.empty())) {
      session.log.error("setAttr: The attribute '" + plugFullName(addr, true) + "' is locked or connected and cannot be modified.");
      return MStatus::kFailure;
    }
    MString type;
    db.getFlagArgument("-typ", 0, type);
    Attribute* a = plug.attribute();
    if (!a->writable) {
      session.log.error("setAttr: The attribute '" + plugFullName(addr, true) + "' is not writable.");
      return MStatus::kFailure;
    }
    if (a->kind == AttrKind::Typed) {
      if (a->dataType == MFnData::kString) {
        // Exactly one value is expected. -type may be left out, but if given it must say "string".
        if (values.size() != 1 || (type.length() && type != "string")) return badValue(addr, "string");
        return queueAndRun(mModifier.newPlugValueString(toMPlug(plug), values[0]));
      }
      if (a->dataType == MFnData::kStringArray) {
        // -type stringArray COUNT "a" "b" ...
        if (type.length() && type != "stringArray") return badValue(addr, "stringArray");
        // The count comes first and must match the texts after it: 2 "a" "b" is three values, and
        // 2 equals 3 - 1. A count of 0 with no texts is valid and stores an empty array.
        if (!values[0].isUnsigned() || values[0].asUnsigned() != values.size() - 1) return badValue(addr, "stringArray");
        std::vector<std::string> texts;
        for (size_t i = 1; i < values.size(); ++i) texts.push_back(values[i].asChar());
        // The old value has to be read before setValue() replaces it, or undo would restore the
        // new one.
        mOperations.push_back({plug, storedValue(addr), Value::ofTexts(texts)});
        setValue(addr, Value::ofTexts(texts));
        return MStatus::kSuccess;
      }
      return badValue(addr, a->typeText());
    }
    if (a->kind == AttrKind::Message) return badValue(addr, "message");
    // Numeric: one value per leaf, over every element of an index range.
    int first = isElementPlug(addr) ? addr.path.back().index : -1;
    // A single element such as index 3 gives first and last 3; a range from 2 to 4 gives 2 and 4.
    // A plug that is not an element has first at -1 and takes the branch below that expands it
    // whole.
    int last = rangeEnd >= 0 ? rangeEnd : first;
    std::vector<PlugAddr> leaves;
    if (first < 0) {
      numericLeaves(addr, leaves);
    } else {
      // Every element of a range takes at least one value: a range longer than the values given is
      // refused before any element is made.
      if (last < first || static_cast<size_t>(last - first) + 1 > values.size()) return badValue(addr, a->typeText());
      // Leaves are collected element by element, which fixes the order of the values: for elements
      // 0 and 1 with three numbers each, values 1 to 3 fill element 0 and 4 to 6 element 1.
      for (int index = first; index <= last; ++index) {
        PlugAddr element = addr;
        element.path.back().index = index;
        numericLeaves(element, leaves);
      }
    }
    // The counts must match exactly; missing values are not filled in and extra ones not dropped.
    // A plug without numeric leaves is refused here as well.
    if (leaves.empty() || leaves.size() != values.size()) return badValue(addr, a->typeText());
    for (size_t i = 0; i < leaves.size(); ++i) {
      const MString& v = values[i];
      double number;
      // Words for switches are accepted in any case, so "On" counts as 1. Text that is neither
      // such a word nor a number fails the command.
      MString lower = v.toLowerCase();
      if (lower == "true" || lower == "on" || lower == "yes") number = 1;
      else if (lower == "false" || lower == "off" || lower == "no") number = 0;
      else if (v.isDouble()) number = v.asDouble();
      else return badValue(addr, a->typeText());
      // This just queues the change; doIt() after the loop applies the whole batch. A bad third
      // value therefore returns before the first two have touched the scene.
      mModifier.newPlugValueDouble(toMPlug(leaves[i]), number);
    }
    return mModifier.doIt();
  }
  // Puts back string arrays, then lock states, then the changes held by mModifier. Both lists are
  // walked from the newest entry to the oldest, so the oldest state is the one that remains.
  MStatus undoIt() override {
    for (auto it = mOperations.rbegin(); it != mOperations.rend(); ++it) restoreValue(it->plug.addr(), it->before, true);
    for (auto it = mPlugsLocked.rbegin(); it != mPlugsLocked.rend(); ++it) it->first.node->slot(it->first.path).locked = it->second;
    return mModifier.undoIt();
  }
  MStatus redoIt() override {
    // Uses the stored new values rather than parsing the arguments again.
    for (auto& op : mOperations) setValue(op.plug.addr(), op.after);
    return mModifier.doIt();
  }

 private:
  // What undo and redo need for a value set directly with setValue() instead of through mModifier.
  struct ValueChange {
    PlugRef plug;
    Value before, after;
  };
  // Takes the status of a queueing call, so a change that could not be queued is returned as it is
  // and nothing runs.
  MStatus queueAndRun(MStatus queued) {
    if (!queued) return queued;
    return mModifier.doIt();
  }
  // Logs the expected type and returns a failure, which lets the callers report and leave in one
  // statement.
  MStatus badValue(const PlugAddr& addr, const std::string& type) {
    Session::get().log.error("setAttr: Error reading data element number 1 for '" + plugFullName(addr, true) +
                             "'; expected data of type " + type + ".");
    return MStatus::kFailure;
  }
  std::vector<ValueChange> mOperations;
  // Each plug with the lock state it had before this command.
  std::vector<std::pair<PlugRef, bool>> mPlugsLocked;
};

// Answers one question about a plug. -type, -size, -lock and -keyable are tested in that order and
// the first one set returns; without them the value is read, and the plug's shape decides whether
// the result is a number, a text or an array.
class GetAttrCommand : public MPxCommand {
 public:
  static void* creator() { return new GetAttrCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-typ", "-type");
    s.addFlag("-s", "-size");
    s.addFlag("-l", "-lock");
    s.addFlag("-k", "-keyable");
    s.addFlag("-t", "-time", MSyntax::kDouble);
    s.addArg(MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    PlugRef plug;
    if (!findPlug(db.commandArgumentString(0).asChar(), plug)) return MStatus::kFailure;
    PlugAddr addr = plug.addr();
    Attribute* a = plug.attribute();
    if (db.isFlagSet("-typ")) {
      setResult(MString(a->typeText().c_str()));
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-s")) {
      // Counts the elements that exist, not the highest index: elements 0 and 5 give 2. A plug
      // that is not an array gives 1.
      setResult(static_cast<int>(isArrayPlug(addr) ? existingElements(addr).size() : 1));
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-l")) {
      const Slot* s = addr.node->findSlot(addr.path);
      // The null test makes a plug without a slot report as unlocked.
      setResult(s && s->locked);
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-k")) {
      setResult(a->keyable);
      return MStatus::kSuccess;
    }
    if (isArrayPlug(addr)) {
      // A whole multi of numbers gives every element's values in index order, flattened.
      MDoubleArray out;
      for (int index : existingElements(addr)) {
        std::vector<PlugAddr> leaves;
        numericLeaves(elementPlug(addr, index), leaves);
        // An element without numeric leaves, a string for example, cannot go into the array of
        // numbers, so the caller has to name one element. An array without elements never gets
        // here and returns an empty result.
        if (leaves.empty()) {
          Session::get().log.error("getAttr: '" + plugFullName(addr, true) + "' is an array; give an element index.");
          return MStatus::kFailure;
        }
        for (auto& leaf : leaves) out.append(readValue(leaf).number);
      }
      setResult(out);
      return MStatus::kSuccess;
    }
    // This test comes after the flag questions, so -type still works on a message attribute.
    if (a->kind == AttrKind::Message) {
      Session::get().log.error("getAttr: message attributes have no data values.");
      return MStatus::kFailure;
    }
    if (a->kind == AttrKind::Typed) {
      Value v = readValue(addr);
      if (a->dataType == MFnData::kStringArray) {
        MStringArray out;
        for (auto& t : v.texts) out.append(MString(t.c_str()));
        setResult(out);
      } else {
        setResult(MString(v.text.c_str()));
      }
      return MStatus::kSuccess;
    }
    std::vector<PlugAddr> leaves;
    numericLeaves(addr, leaves);
    // A single number comes back as a scalar, and as an int for the integral types. A numeric
    // compound falls through to the end and returns its leaves as one array of doubles, in the
    // order numericLeaves gives them.
    if (a->isNumericLeaf()) {
      double v = readValue(addr).number;
      if (numericTypeIsIntegral(a->numericType))
        setResult(static_cast<int>(v));
      else
        setResult(v);
      return MStatus::kSuccess;
    }
    MDoubleArray out;
    for (auto& leaf : leaves) out.append(readValue(leaf).number);
    setResult(out);
    return MStatus::kSuccess;
  }
};

// Several names share one storage type: "long" and "int" are both kInt, "enum" is stored as a
// short, and "doubleLinear", "doubleAngle" and "time" are plain doubles. An unknown name gives
// kInvalid, which the caller must test. "message" and "compound" are absent because addAttr
// handles them before calling this.
int numericTypeOf(const std::string& at) {
  static const std::map<std::string, int> types = {
      {"bool", MFnNumericData::kBoolean}, {"byte", MFnNumericData::kByte},     {"char", MFnNumericData::kChar},
      {"short", MFnNumericData::kShort},  {"long", MFnNumericData::kInt},      {"int", MFnNumericData::kInt},
      {"float", MFnNumericData::kFloat},  {"double", MFnNumericData::kDouble}, {"doubleLinear", MFnNumericData::kDouble},
      {"doubleAngle", MFnNumericData::kDouble}, {"time", MFnNumericData::kDouble}, {"float2", MFnNumericData::k2Float},
      {"float3", MFnNumericData::k3Float}, {"double2", MFnNumericData::k2Double}, {"double3", MFnNumericData::k3Double},
      {"double4", MFnNumericData::k4Double}, {"long2", MFnNumericData::k2Int}, {"long3", MFnNumericData::k3Int},
      {"short2", MFnNumericData::k2Short}, {"short3", MFnNumericData::k3Short}, {"enum", MFnNumericData::kShort}};
  auto it = types.find(at);
  return it == types.end() ? MFnNumericData::kInvalid : it->second;
}

// Compounds announced with -nc wait for their children before they join the node.
struct PendingCompound {
  // Shared ownership keeps the node alive while its attribute is still incomplete.
  NodePtr node;
  AttributePtr attribute;
  // How many direct children the attribute needs before it is added to the node.
  size_t expected;
};
// The list outlives a single command because the compound and its children arrive in separate
// addAttr calls, each with its own command object. The static is made on first use and shared by
// all of them.
std::vector<PendingCompound>& pendingCompounds() {
  static std::vector<PendingCompound> pending;
  return pending;
}

// Builds an attribute from the flags and then takes one of three ways: onto the node at once, into
// the pending list when it needs children, or under a pending parent when -parent is given. A
// float3 named c thus takes four calls: one that announces c and three with -p c, the last of
// which adds the finished attribute to the node.
class AddAttrCommand : public ModifierCommand {
 public:
  static void* creator() { return new AddAttrCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-ln", "-longName", MSyntax::kString);
    s.addFlag("-sn", "-shortName", MSyntax::kString);
    s.addFlag("-nn", "-niceName", MSyntax::kString);
    s.addFlag("-at", "-attributeType", MSyntax::kString);
    s.addFlag("-dt", "-dataType", MSyntax::kString);
    s.addFlag("-p", "-parent", MSyntax::kString);
    s.addFlag("-nc", "-numberOfChildren", MSyntax::kUnsigned);
    s.addFlag("-uac", "-usedAsColor");
    s.addFlag("-ci", "-cachedInternally", MSyntax::kBoolean);
    s.addFlag("-k", "-keyable", MSyntax::kBoolean);
    s.addFlag("-h", "-hidden", MSyntax::kBoolean);
    s.addFlag("-s", "-storable", MSyntax::kBoolean);
    s.addFlag("-r", "-readable", MSyntax::kBoolean);
    s.addFlag("-w", "-writable", MSyntax::kBoolean);
    s.addFlag("-m", "-multi");
    s.addFlag("-im", "-indexMatters", MSyntax::kBoolean);
    s.addFlag("-dv", "-defaultValue", MSyntax::kDouble);
    s.addFlag("-min", "-minValue", MSyntax::kDouble);
    s.addFlag("-max", "-maxValue", MSyntax::kDouble);
    s.addFlag("-smn", "-softMinValue", MSyntax::kDouble);
    s.addFlag("-smx", "-softMaxValue", MSyntax::kDouble);
    s.addFlag("-uaf", "-usedAsFilename");
    s.addFlag("-ct", "-category", MSyntax::kString);
    s.makeFlagMultiUse("-ct");
    s.addFlag("-en", "-enumName", MSyntax::kString);
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    MStringArray objects;
    db.getObjects(objects);
    NodePtr node;
    // A named object takes precedence over the selection; without a name the first selected node
    // is used.
    if (objects.length()) {
      node = findNode(objects[0].asChar());
    } else if (session.activeSelection.length()) {
      MObject first;
      session.activeSelection.getDependNode(0, first);
      node = std::dynamic_pointer_cast<Node>(first.impl());
    }
    if (!node) {
      if (!objects.length()) session.log.error("addAttr: No object was specified.");
      return MStatus::kFailure;
    }
    MString longName, shortName, at, dt, parentName, nice;
    db.getFlagArgument("-ln", 0, longName);
    db.getFlagArgument("-sn", 0, shortName);
    db.getFlagArgument("-at", 0, at);
    db.getFlagArgument("-dt", 0, dt);
    db.getFlagArgument("-p", 0, parentName);
    db.getFlagArgument("-nn", 0, nice);
    // Either name can stand in for the other: a lone -sn also becomes the long name, and further
    // down a lone -ln also becomes the short one.
    if (longName.length() == 0) longName = shortName;
    if (longName.length() == 0) {
      session.log.error("addAttr: a long name (-ln) is required.");
      return MStatus::kFailure;
    }
    AttributePtr attribute;
    std::string ln = longName.asChar(), sn = shortName.length() ? shortName.asChar() : ln;
    // -dataType is looked at first, so -attributeType has no effect when both are given. With
    // neither, the attribute is a double.
    if (dt.length()) {
      int dataType = dt == "string" ? MFnData::kString : dt == "stringArray" ? MFnData::kStringArray : MFnData::kInvalid;
      if (dataType == MFnData::kInvalid) {
        session.log.error(std::string("addAttr: unsupported data type '") + dt.asChar() + "'.");
        return MStatus::kFailure;
      }
      attribute = makeTypedAttribute(ln, sn, dataType);
    } else {
      std::string type = at.length() ? at.asChar() : "double";
      if (type == "message") {
        attribute = makeMessageAttribute(ln, sn);
      } else if (type == "compound") {
        attribute = makeCompoundAttribute(ln, sn);
      } else {
        int numeric = numericTypeOf(type);
        if (numeric == MFnNumericData::kInvalid) {
          session.log.error("addAttr: unknown attribute type '" + type + "'.");
          return MStatus::kFailure;
        }
        // Types with several numbers, such as float3, are built as a compound because they hold
        // children.
        attribute = numericComponents(numeric) > 1 ? makeCompoundAttribute(ln, sn) : makeNumericAttribute(ln, sn, numeric, 0);
        // Overwrites the kind the compound maker set, so that a float3 is told apart from a plain
        // compound when the number of children is worked out below.
        attribute->kind = AttrKind::Numeric;
        attribute->numericType = numeric;
      }
    }
    Attribute& a = *attribute;
    a.niceName = nice.asChar();
    // Writes the field just when the flag was given, so the values set by the make functions stay
    // in place otherwise.
    auto flag = [&](const char* f, bool& field) {
      if (db.isFlagSet(f)) db.getFlagArgument(f, 0, field);
    };
    flag("-k", a.keyable);
    flag("-h", a.hidden);
    flag("-s", a.storable);
    flag("-r", a.readable);
    flag("-w", a.writable);
    flag("-im", a.indexMatters);
    a.array = db.isFlagSet("-m");
    a.usedAsColor = db.isFlagSet("-uac");
    a.usedAsFilename = db.isFlagSet("-uaf");
    // Shared by the reads below; each one uses it in the same statement in which its own flag was
    // read successfully.
    double v;
    // The default applies to single numbers and is first fitted to the attribute's type by
    // storeAs; on a compound or a string it is passed over.
    if (db.getFlagArgument("-dv", 0, v) && a.isNumericLeaf()) a.defaultValue = Value::ofNumber(storeAs(a.numericType, v));
    // The has flags set a limit of 0 apart from no limit at all.
    if (db.getFlagArgument("-min", 0, v)) a.hasMin = true, a.min = v;
    if (db.getFlagArgument("-max", 0, v)) a.hasMax = true, a.max = v;
    if (db.getFlagArgument("-smn", 0, v)) a.hasSoftMin = true, a.softMin = v;
    if (db.getFlagArgument("-smx", 0, v)) a.hasSoftMax = true, a.softMax = v;
    // -category may be repeated, so each use is fetched by its index and adds one entry.
    for (unsigned int i = 0; i < db.numberOfFlagUses("-ct"); ++i) {
      MArgList use;
      db.getFlagArgumentList("-ct", i, use);
      a.categories.push_back(use.asString(0).asChar());
    }
    // Left at 0 for attributes that are complete by themselves. A plain compound takes the number
    // from -nc and stays at 0 without it; a float3 takes 3 from its type.
    size_t expected = 0;
    if (a.kind == AttrKind::Compound) {
      unsigned int nc = 0;
      db.getFlagArgument("-nc", 0, nc);
      expected = nc;
    } else if (a.kind == AttrKind::Numeric && numericComponents(a.numericType) > 1) {
      expected = numericComponents(a.numericType);
    }
    // Looks at attributes already on the node. Those still waiting in the pending list are not
    // there yet and are compared in addChildTo.
    if (node->findAttribute(ln) || node->findAttribute(sn)) {
      session.log.error("Found a conflicting attribute name " + ln + " for " + node->name + ".");
      return MStatus::kFailure;
    }
    // Tested before expected, so an attribute that has children of its own but names a parent
    // joins that parent rather than starting a pending entry.
    if (parentName.length()) return addChildTo(node, parentName.asChar(), attribute);
    if (expected > 0) {
      // The command succeeds although the node has not changed: the attribute cannot be found on
      // it until the last child arrives.
      pendingCompounds().push_back({node, attribute, expected});
      return MStatus::kSuccess;
    }
    mModifier.addAttribute(MObject(node), MObject(attribute));
    return mModifier.doIt();
  }

 private:
  // Looks for the parent among the compounds still waiting, hangs the child under it, and adds the
  // compound to the node once it is complete. A parent that is already on the node is not found
  // here and ends in the error at the bottom.
  MStatus addChildTo(const NodePtr& node, const std::string& parentName, const AttributePtr& child) {
    auto& pending = pendingCompounds();
    for (size_t i = 0; i < pending.size(); ++i) {
      PendingCompound& p = pending[i];
      // The whole tree of the waiting attribute is searched, so -parent can also name a compound
      // nested inside it, by long or short name.
      std::vector<Attribute*> tree;
      collectTree(p.attribute.get(), tree);
      Attribute* parent = nullptr;
      for (Attribute* t : tree)
        if (p.node == node && (t->longName == parentName || t->shortName == parentName)) parent = t;
      if (!parent) continue;
      // The child must differ from the attributes already in this tree, long name against long
      // name and short against short. The check comes before the child is attached, so a refused
      // child leaves the compound as it was.
      for (Attribute* t : tree) {
        if (t->longName == child->longName || t->shortName == child->shortName) {
          Session::get().log.error("Found a conflicting attribute name " + child->longName + " for " + node->name + ".");
          return MStatus::kFailure;
        }
      }
      // The tree holds raw pointers; shared_from_this() gets back the owning pointer that addChild
      // takes.
      addChild(parent->shared_from_this(), child);
      // Counts the direct children of the waiting attribute: for a float3, expected is 3 and the
      // third child completes it.
      if (p.attribute->children.size() >= p.expected) {
        // Copied out first because p refers to an element of the vector, and erase() would leave
        // that reference pointing at something else.
        AttributePtr complete = p.attribute;
        pending.erase(pending.begin() + static_cast<long>(i));
        mModifier.addAttribute(MObject(node), MObject(complete));
        return mModifier.doIt();
      }
      // More children are still to come, so the node stays untouched and the entry keeps waiting.
      return MStatus::kSuccess;
    }
    Session::get().log.error("addAttr: the parent attribute '" + parentName + "' is not a compound waiting for children.");
    return MStatus::kFailure;
  }
};

// Lists the long names of a node's attributes. The filters combine, so an attribute has to pass
// every one that was given.
class ListAttrCommand : public MPxCommand {
 public:
  static void* creator() { return new ListAttrCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-ud", "-userDefined");
    s.addFlag("-k", "-keyable");
    s.addFlag("-w", "-write");
    s.addFlag("-ct", "-category", MSyntax::kString);
    s.addFlag("-st", "-string", MSyntax::kString);
    s.setObjectType(MSyntax::kStringObjects, 1, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray objects;
    db.getObjects(objects);
    // The syntax demands exactly one object, so objects[0] exists.
    NodePtr node = findNode(objects[0].asChar());
    if (!node) return MStatus::kFailure;
    MString category, pattern;
    db.getFlagArgument("-ct", 0, category);
    db.getFlagArgument("-st", 0, pattern);
    MStringArray out;
    // Each filter skips an attribute it rejects, and one that was not given lets everything
    // through: a missing -category or -string leaves its text empty.
    for (Attribute* a : node->allAttributes()) {
      if (db.isFlagSet("-ud") && !node->isDynamic(a)) continue;
      if (db.isFlagSet("-k") && !a->keyable) continue;
      if (db.isFlagSet("-w") && !a->writable) continue;
      if (category.length() && !a->hasCategory(category.asChar())) continue;
      // The wildcard pattern is matched against the long name, so a pattern written for a short
      // name may find nothing.
      if (pattern.length() && !wildcardMatch(pattern.asChar(), a->longName.c_str())) continue;
      out.append(MString(a->longName.c_str()));
    }
    // When no attribute passes, the result is an empty array and the command still succeeds.
    setResult(out);
    return MStatus::kSuccess;
  }
};

}  // namespace

// Makes the four commands known under their script names, pairing each class's creator with its
// syntax.
void registerAttributeCommands(CommandRegistry& registry) {
  registry.add({"setAttr", SetAttrCommand::creator, SetAttrCommand::syntax, ""});
  registry.add({"getAttr", GetAttrCommand::creator, GetAttrCommand::syntax, ""});
  registry.add({"addAttr", AddAttrCommand::creator, AddAttrCommand::syntax, ""});
  registry.add({"listAttr", ListAttrCommand::creator, ListAttrCommand::syntax, ""});
}

}  // namespace mimpl
