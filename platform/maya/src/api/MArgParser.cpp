/*
 * Checks a command's argument list against its declared syntax and keeps the outcome for typed
 * lookup. The constructor does the parsing: one pass looks for query mode, a second separates
 * flags and their values from positional items, and a third divides the positional items into
 * declared command arguments and objects. Flag values and command arguments are stored in their
 * declared types, so the getters just read the stored lists and report a status. Getters that take
 * a flag share one lookup, which resolves the name through the syntax. The database variant adds
 * getters that turn stored names into selection lists.
 */
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MArgParser.h>
#include <maya/MSelectionList.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
// Tries the same typed read that copyItem makes later and keeps just its status, so the conversion
// rules stay with MArgList. Distances, angles and times need no more than a readable number here,
// and a type without a case of its own has to be readable as a string.
bool fits(MSyntax::MArgType type, const MArgList& list, unsigned int index) {
  MStatus s;
  switch (type) {
    case MSyntax::kBoolean: list.asBool(index, &s); return s == MStatus::kSuccess;
    case MSyntax::kLong: list.asInt(index, &s); return s == MStatus::kSuccess;
    // Unsigned arguments take negative numbers too and read back as negative ints, as in Maya.
    case MSyntax::kUnsigned: list.asInt(index, &s); return s == MStatus::kSuccess;
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime: list.asDouble(index, &s); return s == MStatus::kSuccess;
    default: list.asString(index, &s); return s == MStatus::kSuccess;
  }
}

// Stores an item in its declared type, so what is declared kDouble is kept as a double. The reads
// here pass no status, which means fits must have accepted the same type and index first.
// Distances, angles and times are kept as bare doubles.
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

// Drops one leading dash, so "-r" and "r" look up the same flag; null becomes an empty name.
MString flagText(const char* flag) { return MString(flag && flag[0] == '-' ? flag + 1 : (flag ? flag : "")); }
}  // namespace

MArgParser::MArgParser() = default;
MArgParser::~MArgParser() = default;

MArgParser::MArgParser(const MSyntax& syntax, const MArgList& arguments, MStatus* status) : mSyntax(syntax) {
  // Reports the error but cannot leave the constructor, hence the return after each call. With a
  // null status the message is still logged, and whatever was parsed before the failure stays in
  // the members.
  auto fail = [&](const std::string& message) {
    mimpl::Session::get().log.error(message);
    if (status) *status = MStatus::kInvalidParameter;
  };
  // Holds indices, not values, because positional items may stand between flags and can be judged
  // only once their total number is known.
  std::vector<unsigned int> positional;
  unsigned int n = arguments.length();
  // In query mode flags name what is asked and take no values (unless declared with
  // makeFlagQueryWithFullArgs), wherever -query stands.
  if (syntax.queryEnabled())
    for (unsigned int i = 0; i < n; ++i)
      if (arguments.isFlag(i) && (arguments.itemText(i) == "-q" || arguments.itemText(i) == "-query")) mQuery = true;
  // Values of a flag are consumed by moving i forward, so a non-flag item met at the top of the
  // loop is positional. With one value declared for -r, "-r 2 ball" takes item 1 as the value and
  // leaves item 2 as positional.
  for (unsigned int i = 0; i < n; ++i) {
    if (!arguments.isFlag(i)) {
      positional.push_back(i);
      continue;
    }
    MString name = arguments.itemText(i).substring(1, 100000);
    // Query and edit are tested before the syntax lookup, so they need no declaration as flags,
    // and a declared flag of the same name is not reached while the mode is enabled.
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
    // Uses are compared by short name, so mixing the short and long spelling of one flag still
    // counts as using it twice.
    if (!flag->multiUse)
      for (auto& use : mFlagUses)
        if (use.shortName == flag->shortName)
          { fail(std::string("Flag '-") + name.asChar() + "' can only be used once."); return; }
    FlagUse use;
    use.shortName = flag->shortName;
    // In "-query -radius ball" the radius flag is recorded with no values, and ball goes on to
    // become a positional item instead of being read as a radius.
    if (mQuery && !flag->queryWithArguments) {
      mFlagUses.push_back(use);
      continue;
    }
    for (MSyntax::MArgType type : flag->arguments) {
      unsigned int at = i + 1;
      // Another flag standing where the value should be counts as a missing value, just like the
      // end of the list.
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
    // Also reached when a query ran out of values early, so a recorded use may hold fewer
    // arguments than the syntax declares.
    mFlagUses.push_back(use);
  }
  const auto& declared = syntax.arguments();
  size_t required = declared.size();
  bool objects = syntax.objectFormat() == MSyntax::kStringObjects || syntax.objectFormat() == MSyntax::kSelectionList;
  // Queries may leave out command arguments as well as flag values, so mCommandArguments can be
  // shorter than the declaration.
  if (positional.size() < required && !mQuery)
    { fail("Not enough arguments. Expected " + std::to_string(required) + ", found " +
                std::to_string(positional.size()) + "."); return; }
  // Declared arguments are filled first, in order, and the rest are objects. With two declared and
  // five items given, items 0 and 1 become command arguments and items 2 to 4 objects; if the
  // syntax takes no objects, item 2 raises the error instead, in queries too.
  for (size_t k = 0; k < positional.size(); ++k) {
    unsigned int at = positional[k];
    if (k < required) {
      if (!fits(declared[k], arguments, at))
        { fail("Invalid argument " + std::to_string(k + 1) + ", '" + arguments.itemText(at).asChar() +
                    "'. Expected argument of type " + MSyntax::typeName(declared[k]) + "."); return; }
      copyItem(declared[k], arguments, at, mCommandArguments);
    } else if (objects) {
      unsigned int index = at;
      // One positional item can carry several names, so the limits checked below count names and
      // not items.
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

// Finds the given use of a flag, or null if the flag is undeclared or used fewer times. The
// counter moves only on a matching name: with uses r, s, r and useIndex 1, the first r raises it
// to 1, s is passed over and the second r is returned. The pointer leads into mFlagUses, so it
// must not outlive the parser.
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
  // An undeclared flag simply reads as not set; the status reports success either way.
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
// Asks for use 0, 1, 2 and so on until none is found, so an unknown flag gives 0.
unsigned int MArgParser::numberOfFlagUses(const char* flag) const {
  unsigned int count = 0;
  while (flagUse(flag, count)) ++count;
  return count;
}

namespace {
// One typed getter over an argument list: the value at `index`, with the status reported.
template <class T>
MStatus fetch(const MArgList* list, unsigned int index, T& result, T (MArgList::*get)(unsigned int, MStatus*) const) {
  // Flag getters pass the result of flagUse straight in, so a flag that was not used ends here as
  // a failure.
  if (!list) return MStatus::kFailure;
  MStatus s;
  T value = (list->*get)(index, &s);
  // Written on success only, so a failed read leaves the caller's variable as it was.
  if (s) result = value;
  return s;
}

// The value must stay a reference. Callers fill it in the call that produces the first argument,
// and C++ does not fix the order in which arguments are evaluated; a by-value parameter could be
// copied before it was filled.
template <class T>
T returned(MStatus s, const T& value, MStatus* status) {
  if (status) *status = s;
  return value;
}

// Unsigned values are the ints given, taken modulo 2^32 as a C++ conversion does.
MStatus fetchUnsigned(const MArgList* list, unsigned int index, unsigned int& result) {
  // A given -1 therefore comes out as 4294967295.
  int value = 0;
  MStatus s = fetch(list, index, value, &MArgList::asInt);
  if (s) result = static_cast<unsigned int>(value);
  return s;
}
}  // namespace

// This family reads the first use of a flag; later uses of a multi-use flag are reached through
// getFlagArgumentList.
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, bool& result) const {
  return fetch(flagUse(flag, 0), index, result, &MArgList::asBool);
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, int& result) const {
  return fetch(flagUse(flag, 0), index, result, &MArgList::asInt);
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const {
  return fetchUnsigned(flagUse(flag, 0), index, result);
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, double& result) const {
  return fetch(flagUse(flag, 0), index, result, &MArgList::asDouble);
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, MString& result) const {
  return fetch(flagUse(flag, 0), index, result, &MArgList::asString);
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, MDistance& result) const {
  return fetch(flagUse(flag, 0), index, result, &MArgList::asDistance);
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, MAngle& result) const {
  return fetch(flagUse(flag, 0), index, result, &MArgList::asAngle);
}
MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, MTime& result) const {
  return fetch(flagUse(flag, 0), index, result, &MArgList::asTime);
}
MStatus MArgParser::getFlagArgumentPosition(const char* flag, unsigned int index, unsigned int& position) const {
  if (!flagUse(flag, 0)) return MStatus::kFailure;
  position = index;
  return MStatus::kSuccess;
}
// For "-r 1 -r 2", useIndex 1 gives the list holding 2. On failure the caller's list is left
// untouched.
MStatus MArgParser::getFlagArgumentList(const char* flag, unsigned int useIndex, MArgList& arguments) const {
  const MArgList* a = flagUse(flag, useIndex);
  if (!a) return MStatus::kFailure;
  arguments = *a;
  return MStatus::kSuccess;
}
// The starting value of v is what the caller gets when the argument cannot be read: false here,
// and zero or a default-constructed object in the getters that follow.
bool MArgParser::flagArgumentBool(const char* flag, unsigned int index, MStatus* status) const {
  bool v = false;
  return returned(getFlagArgument(flag, index, v), v, status);
}
int MArgParser::flagArgumentInt(const char* flag, unsigned int index, MStatus* status) const {
  int v = 0;
  return returned(getFlagArgument(flag, index, v), v, status);
}
double MArgParser::flagArgumentDouble(const char* flag, unsigned int index, MStatus* status) const {
  double v = 0;
  return returned(getFlagArgument(flag, index, v), v, status);
}
MString MArgParser::flagArgumentString(const char* flag, unsigned int index, MStatus* status) const {
  MString v;
  return returned(getFlagArgument(flag, index, v), v, status);
}
MDistance MArgParser::flagArgumentMDistance(const char* flag, unsigned int index, MStatus* status) const {
  MDistance v;
  return returned(getFlagArgument(flag, index, v), v, status);
}
MAngle MArgParser::flagArgumentMAngle(const char* flag, unsigned int index, MStatus* status) const {
  MAngle v;
  return returned(getFlagArgument(flag, index, v), v, status);
}
MTime MArgParser::flagArgumentMTime(const char* flag, unsigned int index, MStatus* status) const {
  MTime v;
  return returned(getFlagArgument(flag, index, v), v, status);
}

// The index counts from 0 among the declared command arguments, not in the original list; flags
// and objects are not part of it.
MStatus MArgParser::getCommandArgument(unsigned int index, bool& result) const {
  return fetch(&mCommandArguments, index, result, &MArgList::asBool);
}
MStatus MArgParser::getCommandArgument(unsigned int index, int& result) const {
  return fetch(&mCommandArguments, index, result, &MArgList::asInt);
}
MStatus MArgParser::getCommandArgument(unsigned int index, unsigned int& result) const {
  return fetchUnsigned(&mCommandArguments, index, result);
}
MStatus MArgParser::getCommandArgument(unsigned int index, double& result) const {
  return fetch(&mCommandArguments, index, result, &MArgList::asDouble);
}
MStatus MArgParser::getCommandArgument(unsigned int index, MString& result) const {
  return fetch(&mCommandArguments, index, result, &MArgList::asString);
}
MStatus MArgParser::getCommandArgument(unsigned int index, MDistance& result) const {
  return fetch(&mCommandArguments, index, result, &MArgList::asDistance);
}
MStatus MArgParser::getCommandArgument(unsigned int index, MAngle& result) const {
  return fetch(&mCommandArguments, index, result, &MArgList::asAngle);
}
MStatus MArgParser::getCommandArgument(unsigned int index, MTime& result) const {
  return fetch(&mCommandArguments, index, result, &MArgList::asTime);
}
// These read the list directly, so the value returned for a failed read is the one MArgList
// chooses.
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
MDistance MArgParser::commandArgumentMDistance(unsigned int index, MStatus* status) const {
  return mCommandArguments.asDistance(index, status);
}
MAngle MArgParser::commandArgumentMAngle(unsigned int index, MStatus* status) const {
  return mCommandArguments.asAngle(index, status);
}
MTime MArgParser::commandArgumentMTime(unsigned int index, MStatus* status) const {
  return mCommandArguments.asTime(index, status);
}
// Hands out the names as they were given, without looking them up in the scene.
MStatus MArgParser::getObjects(MStringArray& objects) const {
  objects = mObjects;
  return MStatus::kSuccess;
}

MArgDatabase::MArgDatabase() = default;
MArgDatabase::MArgDatabase(const MSyntax& syntax, const MArgList& arguments, MStatus* status)
    : MArgParser(syntax, arguments, status) {}
MArgDatabase::~MArgDatabase() = default;

namespace {
// The result is cleared only after the argument was found, so a missing argument leaves the
// caller's selection alone, while a name that cannot be added has already cost it its old entries.
MStatus selectionOf(MStatus found, const MString& name, MSelectionList& result) {
  if (!found) return found;
  result.clear();
  return result.add(name);
}
}  // namespace

MStatus MArgDatabase::getFlagArgument(const char* flag, unsigned int index, MSelectionList& result) const {
  MString name;
  return selectionOf(getFlagArgument(flag, index, name), name, result);
}
MStatus MArgDatabase::getCommandArgument(unsigned int index, MSelectionList& result) const {
  MString name;
  return selectionOf(getCommandArgument(index, name), name, result);
}
// Stops at the first name that cannot be added; the names before it are then already in the list.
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
