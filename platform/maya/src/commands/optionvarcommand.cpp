// optionVar: preferences kept across sessions.
//   optionVar -iv|-fv|-sv NAME VALUE, -iva|-fva|-sva NAME VALUE (append), -rm NAME, -ca NAME (empty the
//   array), -rfa NAME INDEX; optionVar -q NAME, -ex NAME, -as NAME (array size), -l (every name).
#include "commands/builtins.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

namespace mimpl {

namespace {

using mel::Type;
using mel::Value;

// Reads and changes the option variables held by the session. The asking forms are tested first
// and each returns at once, so changes given in the same call as a query are not applied.
class OptionVarCommand : public MPxCommand {
 public:
  static void* creator() { return new OptionVarCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-iv", "-intValue", MSyntax::kString, MSyntax::kLong);
    s.addFlag("-fv", "-floatValue", MSyntax::kString, MSyntax::kDouble);
    s.addFlag("-sv", "-stringValue", MSyntax::kString, MSyntax::kString);
    s.addFlag("-iva", "-intValueAppend", MSyntax::kString, MSyntax::kLong);
    s.addFlag("-fva", "-floatValueAppend", MSyntax::kString, MSyntax::kDouble);
    s.addFlag("-sva", "-stringValueAppend", MSyntax::kString, MSyntax::kString);
    s.addFlag("-rm", "-remove", MSyntax::kString);
    s.addFlag("-ca", "-clearArray", MSyntax::kString);
    s.addFlag("-rfa", "-removeFromArray", MSyntax::kString, MSyntax::kLong);
    s.addFlag("-ex", "-exists", MSyntax::kString);
    s.addFlag("-as", "-arraySize", MSyntax::kString);
    s.addFlag("-l", "-list");
    s.addFlag("-v", "-version", MSyntax::kLong);
    // The changing flags may be repeated, so one call can set several variables. doIt then walks
    // the raw arguments instead of asking the database flag by flag.
    for (const char* flag : {"-iv", "-fv", "-sv", "-iva", "-fva", "-sva", "-rm", "-ca", "-rfa"}) s.makeFlagMultiUse(flag);
    // The single optional object is the variable name for -query; the other flags take their names
    // as flag arguments.
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    // This is a reference to the session's own map, so each assignment below changes the stored
    // preferences directly.
    auto& vars = Session::get().optionVars.values();
    if (db.isQuery()) {
      MStringArray names;
      db.getObjects(names);
      if (names.length() != 1) {
        Session::get().log.error("optionVar: -query needs the name of an option variable.");
        return MStatus::kFailure;
      }
      auto it = vars.find(names[0].asChar());
      // A missing variable reads as 0 rather than failing, so scripts need -exists to tell it from
      // a stored 0. A found value goes straight into the session result and keeps its type, array
      // or single.
      if (it == vars.end()) setResult(0);
      else Session::get().result = it->second;
      return MStatus::kSuccess;
    }
    MString name;
    // getFlagArgument succeeds only if the flag was given, so it serves as the test and the read
    // at once.
    if (db.getFlagArgument("-ex", 0, name)) {
      setResult(vars.count(name.asChar()) != 0);
      return MStatus::kSuccess;
    }
    if (db.getFlagArgument("-as", 0, name)) {
      auto it = vars.find(name.asChar());
      // A missing variable counts 0, a single value 1 and an array its number of elements.
      setResult(static_cast<int>(it == vars.end() ? 0 : it->second.isArray() ? it->second.size() : 1));
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-l")) {
      MStringArray out;
      // The map is ordered by key, so the names come out sorted and not in the order they were
      // set.
      for (auto& entry : vars) out.append(MString(entry.first.c_str()));
      setResult(out);
      return MStatus::kSuccess;
    }
    // Changes apply in the order the flags were given.
    for (unsigned int i = 0; i < args.length(); ++i) {
      // Values are passed over here as non-flags, so the loop can advance by one whatever number
      // of arguments a flag takes.
      if (!args.isFlag(i)) continue;
      std::string flag = args.itemText(i).asChar();
      auto uses = [&](const char* shortName, const char* longName) { return flag == shortName || flag == longName; };
      // The variable name follows its flag directly, and the value, where there is one, comes
      // after it at i + 2.
      std::string key = i + 1 < args.length() ? args.asString(i + 1).asChar() : "";
      if (uses("-rm", "-remove")) vars.erase(key);
      else if (uses("-ca", "-clearArray")) {
        auto it = vars.find(key);
        // The variable stays, as an empty array of the same type, so -exists still answers true. A
        // single value is left untouched.
        if (it != vars.end() && it->second.isArray()) it->second = Value::empty(it->second.type);
      } else if (uses("-rfa", "-removeFromArray")) removeFromArray(vars, key, args.asInt(i + 2));
      else if (uses("-iv", "-intValue")) vars[key] = Value::ofInt(args.asInt(i + 2));
      else if (uses("-fv", "-floatValue")) vars[key] = Value::ofFloat(args.asDouble(i + 2));
      else if (uses("-sv", "-stringValue")) vars[key] = Value::ofString(args.asString(i + 2).asChar());
      else if (uses("-iva", "-intValueAppend")) append(vars, key, Value::ofInt(args.asInt(i + 2)), Type::IntArray);
      else if (uses("-fva", "-floatValueAppend")) append(vars, key, Value::ofFloat(args.asDouble(i + 2)), Type::FloatArray);
      else if (uses("-sva", "-stringValueAppend"))
        append(vars, key, Value::ofString(args.asString(i + 2).asChar()), Type::StringArray);
    }
    return MStatus::kSuccess;
  }

 private:
  // Appending to a missing variable or one of another kind starts a new array.
  static void append(std::map<std::string, Value>& vars, const std::string& key, const Value& item, Type arrayType) {
    Value& slot = vars[key];
    // The old content is dropped, not converted: appending integer 7 to a variable holding the
    // single integer 3 gives the array {7}, not {3, 7}.
    if (slot.type != arrayType) slot = Value::empty(arrayType);
    slot.append(item);
  }
  static void removeFromArray(std::map<std::string, Value>& vars, const std::string& key, int index) {
    auto it = vars.find(key);
    // A missing variable, a single value or an index out of range leaves everything unchanged, and
    // no error is reported.
    if (it == vars.end() || !it->second.isArray() || index < 0 || static_cast<size_t>(index) >= it->second.size()) return;
    Value& v = it->second;
    // The array is rebuilt without the one element, so later ones move down: removing index 1 from
    // {5, 6, 7} gives {5, 7}. Removing the last element leaves an empty array, not a missing
    // variable.
    Value kept = Value::empty(v.type);
    for (size_t k = 0; k < v.size(); ++k)
      if (k != static_cast<size_t>(index)) kept.append(v.element(k));
    v = kept;
  }
};

}  // namespace

void registerOptionVarCommand(CommandRegistry& registry) {
  registry.add({"optionVar", OptionVarCommand::creator, OptionVarCommand::syntax, ""});
}

}  // namespace mimpl
