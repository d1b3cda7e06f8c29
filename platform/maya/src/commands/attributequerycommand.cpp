// attributeQuery -node NODE | -type TYPE ATTRIBUTE, with one question flag: -exists, -attributeType,
// -niceName, -longName, -shortName, -hidden, -keyable, -writable, -readable, -storable, -multi,
// -usedAsColor, -usedAsFilename, -connectable, -listChildren, -listParent, -numberOfChildren,
// -categories, -minExists, -maxExists, -softMinExists, -softMaxExists, -minimum, -maximum, -softMin,
// -softMax, -listDefault.
#include "commands/builtins.h"
#include "commands/helpers.h"
#include "mel/value.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

#include <functional>

namespace mimpl {

namespace {

// Order and duplicates are kept, and an empty vector gives an empty array, so a question with
// nothing to list still returns a result.
MStringArray names(const std::vector<std::string>& items) {
  MStringArray out;
  for (auto& i : items) out.append(MString(i.c_str()));
  return out;
}

// One table, questions(), drives the command: syntax() turns its rows into flags and doIt() walks
// the same rows to find the answer, so a further question of this kind needs just one more row.
// doIt() first resolves the attribute from a node or a node type, then hands it to the chosen
// row's function, which stores the result itself.
class AttributeQueryCommand : public MPxCommand {
 public:
  static void* creator() { return new AttributeQueryCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-n", "-node", MSyntax::kString);
    s.addFlag("-typ", "-type", MSyntax::kString);
    // The rows become switches without arguments; their names must not clash with -n, -typ or one
    // another.
    for (auto& q : questions()) s.addFlag(q.shortName, q.longName);
    s.addArg(MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    MString nodeName, typeName;
    // A string stays empty when its flag is absent, and the length tests below rely on that. -node
    // wins when both flags are given.
    db.getFlagArgument("-n", 0, nodeName);
    db.getFlagArgument("-typ", 0, typeName);
    std::string name = db.commandArgumentString(0).asChar();
    Attribute* a = nullptr;
    if (nodeName.length()) {
      NodePtr node = findNode(nodeName.asChar());
      // A missing node is a failure even for -exists, which answers only for the attribute; an
      // unknown type is treated the same way below.
      if (!node) return MStatus::kFailure;
      a = node->findAttribute(name);
    } else if (typeName.length()) {
      NodeType* type = session.types.find(std::string(typeName.asChar()));
      if (!type) {
        session.log.error(std::string("attributeQuery: unknown node type '") + typeName.asChar() + "'.");
        return MStatus::kFailure;
      }
      a = type->findAttribute(name);
    } else {
      session.log.error("attributeQuery: give -node or -type.");
      return MStatus::kFailure;
    }
    // Answered ahead of the null check because a missing attribute is a valid answer here, false,
    // while for the other questions it is an error.
    if (db.isFlagSet("-ex")) {
      setResult(a != nullptr);
      return MStatus::kSuccess;
    }
    if (!a) {
      session.log.error("attributeQuery: No attribute named " + name + ".");
      return MStatus::kFailure;
    }
    // Table order, not the order typed, decides when several questions are given: -hidden with
    // -attributeType answers only -attributeType, whose row comes first.
    for (auto& q : questions()) {
      if (!db.isFlagSet(q.shortName) || std::string(q.shortName) == "-ex") continue;
      q.answer(*a);
      return MStatus::kSuccess;
    }
    session.log.error("attributeQuery: ask one question (-exists, -attributeType, -niceName, ...).");
    return MStatus::kFailure;
  }

 private:
  struct Question {
    const char* shortName;
    const char* longName;
    // Has to call setResult itself, as doIt() reports success without checking for a result. It
    // can rely on a real attribute, since doIt() has dealt with a missing one by then.
    std::function<void(const Attribute&)> answer;
  };
  // Built once, on first use, and shared by later calls, so references to the rows stay valid. The
  // functions capture nothing and can still call setResult because it is static.
  static const std::vector<Question>& questions() {
    static const std::vector<Question> list = {
        {"-ex", "-exists", [](const Attribute&) {}},
        {"-at", "-attributeType", [](const Attribute& a) {
           // Typed attributes answer "typed" whatever data they hold; other kinds give their type
           // text.
           std::string t = a.kind == AttrKind::Typed ? "typed" : a.typeText();
           setResult(MString(t.c_str()));
         }},
        {"-nn", "-niceName", [](const Attribute& a) {
           setResult(MString(niceNameOf(a).c_str()));
         }},
        {"-ln", "-longName", [](const Attribute& a) { setResult(MString(a.longName.c_str())); }},
        {"-sn", "-shortName", [](const Attribute& a) { setResult(MString(a.shortName.c_str())); }},
        {"-h", "-hidden", [](const Attribute& a) { setResult(a.hidden); }},
        {"-k", "-keyable", [](const Attribute& a) { setResult(a.keyable); }},
        {"-w", "-writable", [](const Attribute& a) { setResult(a.writable); }},
        {"-r", "-readable", [](const Attribute& a) { setResult(a.readable); }},
        {"-s", "-storable", [](const Attribute& a) { setResult(a.storable); }},
        {"-m", "-multi", [](const Attribute& a) { setResult(a.array); }},
        {"-uac", "-usedAsColor", [](const Attribute& a) { setResult(a.usedAsColor); }},
        {"-uaf", "-usedAsFilename", [](const Attribute& a) { setResult(a.usedAsFilename); }},
        {"-c", "-connectable", [](const Attribute& a) { setResult(a.connectable); }},
        {"-lc", "-listChildren", [](const Attribute& a) {
           std::vector<std::string> children;
           for (auto& c : a.children) children.push_back(c->longName);
           setResult(names(children));
         }},
        {"-lp", "-listParent", [](const Attribute& a) {
           // Gives zero or one name: an attribute without a parent yields an empty array, not an
           // error.
           setResult(names(a.parent ? std::vector<std::string>{a.parent->longName} : std::vector<std::string>{}));
         }},
        {"-nc", "-numberOfChildren", [](const Attribute& a) { setResult(static_cast<int>(a.children.size())); }},
        {"-ct", "-categories", [](const Attribute& a) { setResult(names(a.categories)); }},
        {"-mne", "-minExists", [](const Attribute& a) { setResult(a.hasMin); }},
        {"-mxe", "-maxExists", [](const Attribute& a) { setResult(a.hasMax); }},
        {"-sme", "-softMinExists", [](const Attribute& a) { setResult(a.hasSoftMin); }},
        {"-sxe", "-softMaxExists", [](const Attribute& a) { setResult(a.hasSoftMax); }},
        {"-min", "-minimum", [](const Attribute& a) { range(a.hasMin, a.min); }},
        {"-max", "-maximum", [](const Attribute& a) { range(a.hasMax, a.max); }},
        {"-smn", "-softMin", [](const Attribute& a) { range(a.hasSoftMin, a.softMin); }},
        {"-smx", "-softMax", [](const Attribute& a) { range(a.hasSoftMax, a.softMax); }},
        {"-ld", "-listDefault", [](const Attribute& a) {
           MDoubleArray out;
           // A numeric leaf adds its own default, then each numeric child adds one: a compound
           // whose three children default to 0, 0.5 and 1 gives {0, 0.5, 1}. Other children are
           // skipped, and the walk goes one level deep.
           if (a.isNumericLeaf()) out.append(a.defaultValue.number);
           for (auto& c : a.children)
             if (c->isNumericLeaf()) out.append(c->defaultValue.number);
           setResult(out);
         }},
    };
    return list;
  }
  // A bound as a one-element array, empty when the attribute has none.
  static void range(bool exists, double value) {
    MDoubleArray out;
    if (exists) out.append(value);
    setResult(out);
  }
};

}  // namespace

// The registry receives the two static functions, not a command object.
void registerAttributeQueryCommand(CommandRegistry& registry) {
  registry.add({"attributeQuery", AttributeQueryCommand::creator, AttributeQueryCommand::syntax, ""});
}

}  // namespace mimpl
