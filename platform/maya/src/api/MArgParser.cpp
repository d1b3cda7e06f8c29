#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MArgParser.h>
#include <maya/MSelectionList.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
bool fits(MSyntax::MArgType type, const MArgList& list, unsigned int index) {
  MStatus s;
  switch (type) {
    case MSyntax::kBoolean: list.asBool(index, &s); return s == MStatus::kSuccess;
    case MSyntax::kLong: list.asInt(index, &s); return s == MStatus::kSuccess;
    case MSyntax::kUnsigned: return list.asInt(index, &s) >= 0 && s == MStatus::kSuccess;
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime: list.asDouble(index, &s); return s == MStatus::kSuccess;
    default: list.asString(index, &s); return s == MStatus::kSuccess;
  }
}

void copyItem(MSyntax::MArgType type, const MArgList& from, unsigned int index, MArgList& to) {
  switch (type) {
    case MSyntax::kBoolean: to.addArg(from.asBool(index)); break;
    case MSyntax::kLong:
    case MSyntax::kUnsigned: to.addArg(from.asInt(index)); break;
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime: to.addArg(from.asDouble(index)); break;
    default: to.addArg(from.asString(index)); break;
  }
}

MString flagText(const char* flag) { return MString(flag && flag[0] == '-' ? flag + 1 : (flag ? flag : "")); }
}  // namespace

MArgParser::MArgParser() = default;
MArgParser::~MArgParser() = default;

MArgParser::MArgParser(const MSyntax& syntax, const MArgList& arguments, MStatus* status) : mSyntax(syntax) {
  auto fail = [&](const std::string& message) {
    mimpl::Session::get().log.error(message);
    if (status) *status = MStatus::kInvalidParameter;
  };
  std::vector<unsigned int> positional;
  unsigned int n = arguments.length();
  for (unsigned int i = 0; i < n; ++i) {
    if (!arguments.isFlag(i)) {
      positional.push_back(i);
      continue;
    }
    MString name = arguments.itemText(i).substring(1, 100000);
    if (syntax.queryEnabled() && (name == "q" || name == "query")) {
      mQuery = true;
      continue;
    }
    if (syntax.editEnabled() && (name == "e" || name == "edit")) {
      mEdit = true;
      continue;
    }
    const MSyntax::Flag* flag = syntax.findFlag(name);
    if (!flag) { fail(std::string("Invalid flag '-") + name.asChar() + "'"); return; }
    if (!flag->multiUse)
      for (auto& use : mFlagUses)
        if (use.shortName == flag->shortName)
          { fail(std::string("Flag '-") + name.asChar() + "' can only be used once."); return; }
    FlagUse use;
    use.shortName = flag->shortName;
    for (MSyntax::MArgType type : flag->arguments) {
      unsigned int at = i + 1;
      if (at >= n || arguments.isFlag(at)) {
        if (mQuery) break;  // queries may leave flag arguments out
        { fail(std::string("Flag '-") + name.asChar() + "' must be passed a " + MSyntax::typeName(type) +
                    " argument."); return; }
      }
      if (!fits(type, arguments, at))
        { fail(std::string("Invalid argument for flag '-") + name.asChar() + "', '" + arguments.itemText(at).asChar() +
                    "'. Expected argument of type " + MSyntax::typeName(type) + "."); return; }
      copyItem(type, arguments, at, use.arguments);
      i = at;
    }
    mFlagUses.push_back(use);
  }
  const auto& declared = syntax.arguments();
  size_t required = declared.size();
  bool objects = syntax.objectFormat() == MSyntax::kStringObjects || syntax.objectFormat() == MSyntax::kSelectionList;
  if (positional.size() < required && !mQuery)
    { fail("Not enough arguments. Expected " + std::to_string(required) + ", found " +
                std::to_string(positional.size()) + "."); return; }
  for (size_t k = 0; k < positional.size(); ++k) {
    unsigned int at = positional[k];
    if (k < required) {
      if (!fits(declared[k], arguments, at))
        { fail("Invalid argument " + std::to_string(k + 1) + ", '" + arguments.itemText(at).asChar() +
                    "'. Expected argument of type " + MSyntax::typeName(declared[k]) + "."); return; }
      copyItem(declared[k], arguments, at, mCommandArguments);
    } else if (objects) {
      unsigned int index = at;
      MStringArray items = arguments.asStringArray(index);
      for (unsigned int j = 0; j < items.length(); ++j) mObjects.append(items[j]);
    } else {
      { fail("Too many arguments. Expected " + std::to_string(required) + ", found " +
                  std::to_string(positional.size()) + "."); return; }
    }
  }
  if (objects && !mQuery) {
    if (mObjects.length() < syntax.minObjects())
      { fail("Not enough objects. Expected at least " + std::to_string(syntax.minObjects()) + "."); return; }
    if (mObjects.length() > syntax.maxObjects())
      { fail("Too many objects. Expected at most " + std::to_string(syntax.maxObjects()) + "."); return; }
  }
  if (status) *status = MStatus::kSuccess;
}

const MArgList* MArgParser::flagUse(const char* flag, unsigned int useIndex) const {
  const MSyntax::Flag* f = mSyntax.findFlag(flagText(flag));
  if (!f) return nullptr;
  unsigned int seen = 0;
  for (auto& use : mFlagUses)
    if (use.shortName == f->shortName && seen++ == useIndex) return &use.arguments;
  return nullptr;
}

bool MArgParser::isFlagSet(const char* flag, MStatus* status) const {
  if (status) *status = MStatus::kSuccess;
  return flagUse(flag, 0) != nullptr;
}
bool MArgParser::isEdit(MStatus* status) const {
  if (status) *status = MStatus::kSuccess;
  return mEdit;
}
bool MArgParser::isQuery(MStatus* status) const {
  if (status) *status = MStatus::kSuccess;
  return mQuery;
}
unsigned int MArgParser::numberOfFlagsUsed() const { return static_cast<unsigned int>(mFlagUses.size()); }
unsigned int MArgParser::numberOfFlagUses(const char* flag) const {
  unsigned int count = 0;
  while (flagUse(flag, count)) ++count;
  return count;
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, bool& result) const {
  const MArgList* a = flagUse(flag, 0);
  MStatus s = MStatus::kFailure;
  if (a) result = a->asBool(index, &s);
  return s;
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, int& result) const {
  const MArgList* a = flagUse(flag, 0);
  MStatus s = MStatus::kFailure;
  if (a) result = a->asInt(index, &s);
  return s;
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const {
  int v = 0;
  MStatus s = getFlagArgument(flag, index, v);
  if (s && v < 0) return MStatus::kFailure;
  result = static_cast<unsigned int>(v);
  return s;
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, double& result) const {
  const MArgList* a = flagUse(flag, 0);
  MStatus s = MStatus::kFailure;
  if (a) result = a->asDouble(index, &s);
  return s;
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, MString& result) const {
  const MArgList* a = flagUse(flag, 0);
  MStatus s = MStatus::kFailure;
  if (a) result = a->asString(index, &s);
  return s;
}
MStatus MArgParser::getFlagArgumentPosition(const char* flag, unsigned int index, unsigned int& position) const {
  if (!flagUse(flag, 0)) return MStatus::kFailure;
  position = index;
  return MStatus::kSuccess;
}
MStatus MArgParser::getFlagArgumentList(const char* flag, unsigned int useIndex, MArgList& arguments) const {
  const MArgList* a = flagUse(flag, useIndex);
  if (!a) return MStatus::kFailure;
  arguments = *a;
  return MStatus::kSuccess;
}
bool MArgParser::flagBool(const char* flag, unsigned int index, MStatus* status) const {
  bool v = false;
  MStatus s = getFlagArgument(flag, index, v);
  if (status) *status = s;
  return v;
}
int MArgParser::flagArgumentInt(const char* flag, unsigned int index, MStatus* status) const {
  int v = 0;
  MStatus s = getFlagArgument(flag, index, v);
  if (status) *status = s;
  return v;
}
double MArgParser::flagArgumentDouble(const char* flag, unsigned int index, MStatus* status) const {
  double v = 0;
  MStatus s = getFlagArgument(flag, index, v);
  if (status) *status = s;
  return v;
}
MString MArgParser::flagArgumentString(const char* flag, unsigned int index, MStatus* status) const {
  MString v;
  MStatus s = getFlagArgument(flag, index, v);
  if (status) *status = s;
  return v;
}

bool MArgParser::commandArgumentBool(unsigned int index, MStatus* status) const {
  return mCommandArguments.asBool(index, status);
}
int MArgParser::commandArgumentInt(unsigned int index, MStatus* status) const { return mCommandArguments.asInt(index, status); }
double MArgParser::commandArgumentDouble(unsigned int index, MStatus* status) const {
  return mCommandArguments.asDouble(index, status);
}
MString MArgParser::commandArgumentString(unsigned int index, MStatus* status) const {
  return mCommandArguments.asString(index, status);
}
MStatus MArgParser::commandArgumentBool(unsigned int index, bool& result) const {
  MStatus s;
  result = mCommandArguments.asBool(index, &s);
  return s;
}
MStatus MArgParser::commandArgumentInt(unsigned int index, int& result) const {
  MStatus s;
  result = mCommandArguments.asInt(index, &s);
  return s;
}
MStatus MArgParser::commandArgumentDouble(unsigned int index, double& result) const {
  MStatus s;
  result = mCommandArguments.asDouble(index, &s);
  return s;
}
MStatus MArgParser::commandArgumentString(unsigned int index, MString& result) const {
  MStatus s;
  result = mCommandArguments.asString(index, &s);
  return s;
}
MStatus MArgParser::getObjects(MStringArray& objects) const {
  objects = mObjects;
  return MStatus::kSuccess;
}

MArgDatabase::MArgDatabase() = default;
MArgDatabase::MArgDatabase(const MSyntax& syntax, const MArgList& arguments, MStatus* status)
    : MArgParser(syntax, arguments, status) {}
MArgDatabase::~MArgDatabase() = default;

MStatus MArgDatabase::getCommandArgument(unsigned int index, bool& result) const { return commandArgumentBool(index, result); }
MStatus MArgDatabase::getCommandArgument(unsigned int index, int& result) const { return commandArgumentInt(index, result); }
MStatus MArgDatabase::getCommandArgument(unsigned int index, unsigned int& result) const {
  int v = 0;
  MStatus s = commandArgumentInt(index, v);
  if (s && v < 0) return MStatus::kFailure;
  result = static_cast<unsigned int>(v);
  return s;
}
MStatus MArgDatabase::getCommandArgument(unsigned int index, double& result) const {
  return commandArgumentDouble(index, result);
}
MStatus MArgDatabase::getCommandArgument(unsigned int index, MString& result) const {
  return commandArgumentString(index, result);
}
MStatus MArgDatabase::getCommandArgument(unsigned int index, MSelectionList& result) const {
  MString name;
  MStatus s = commandArgumentString(index, name);
  if (!s) return s;
  result.clear();
  return result.add(name);
}
MStatus MArgDatabase::getObjects(MSelectionList& objects) const {
  objects.clear();
  for (unsigned int i = 0; i < mObjects.length(); ++i) {
    MStatus s = objects.add(mObjects[i]);
    if (!s) return s;
  }
  return MStatus::kSuccess;
}
MStatus MArgDatabase::getObjects(MStringArray& objects) const { return MArgParser::getObjects(objects); }

OPENMAYA_NAMESPACE_CLOSE
