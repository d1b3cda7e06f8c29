/*
 * Collects a command's flags, arguments, object limits and query/edit switches, and hands them
 * back through read-only accessors. A flag must be added before it can be marked multi-use or
 * query-with-arguments, because those calls look it up by name. Names are stored without a leading
 * dash, so lookups compare bare names. Nothing here parses a command line; the class just holds
 * the description.
 */
#include <maya/MSyntax.h>

OPENMAYA_NAMESPACE_OPEN

MSyntax::MSyntax() { clear(); }
MSyntax::MSyntax(const MSyntax& other) = default;
MSyntax& MSyntax::operator=(const MSyntax& other) = default;
MSyntax::~MSyntax() = default;

void MSyntax::clear() {
  mFlags.clear();
  mArguments.clear();
  mObjectFormat = kNone;
  mMinObjects = 0;
  mMaxObjects = 0;
  mQuery = mEdit = mSelectionDefault = false;
}

MStatus MSyntax::addFlag(const char* shortName, const char* longName, MArgType a1, MArgType a2, MArgType a3,
                         MArgType a4, MArgType a5, MArgType a6) {
  if (!shortName || !*shortName) return MStatus::kInvalidParameter;
  // Both "-r" and "r" are stored as "r", and a null long name becomes an empty string, which marks
  // the flag as having no long form.
  auto strip = [](const char* n) { return MString(n && n[0] == '-' ? n + 1 : (n ? n : "")); };
  Flag f;
  f.shortName = strip(shortName);
  f.longName = strip(longName);
  // Either name clashing with a short or long name already present rejects the whole flag, and
  // mFlags stays as it was.
  if (findFlag(f.shortName) || (f.longName.length() && findFlag(f.longName))) return MStatus::kFailure;
  // Unused parameters are dropped, so kLong followed by five kNoArg leaves one entry, and the size
  // of arguments is the number of values the flag takes.
  for (MArgType t : {a1, a2, a3, a4, a5, a6})
    if (t != kNoArg && t != kInvalidArgType) f.arguments.push_back(t);
  mFlags.push_back(f);
  return MStatus::kSuccess;
}

MStatus MSyntax::makeFlagMultiUse(const char* flag) {
  for (auto& f : mFlags) {
    MString n(flag && flag[0] == '-' ? flag + 1 : flag);
    if (f.shortName == n || f.longName == n) {
      f.multiUse = true;
      return MStatus::kSuccess;
    }
  }
  return MStatus::kInvalidParameter;
}
MStatus MSyntax::makeFlagQueryWithFullArgs(const char* flag, bool) {
  MString name(flag && flag[0] == '-' ? flag + 1 : flag);
  for (Flag& f : mFlags) {
    if (f.shortName == name || f.longName == name) {
      f.queryWithArguments = true;
      return MStatus::kSuccess;
    }
  }
  return MStatus::kInvalidParameter;
}
MStatus MSyntax::addArg(MArgType type) {
  // A kNoArg entry declares that the command takes no argument.
  if (type != kNoArg) mArguments.push_back(type);
  return MStatus::kSuccess;
}
MStatus MSyntax::setObjectType(MObjectFormat format, unsigned int minimum) {
  mObjectFormat = format;
  mMinObjects = minimum;
  // The largest 32-bit unsigned value leaves the object count without an upper limit.
  mMaxObjects = 0xFFFFFFFFu;
  return MStatus::kSuccess;
}
MStatus MSyntax::setObjectType(MObjectFormat format, unsigned int minimum, unsigned int maximum) {
  mObjectFormat = format;
  mMinObjects = minimum;
  mMaxObjects = maximum;
  return MStatus::kSuccess;
}
MStatus MSyntax::setMinObjects(unsigned int count) {
  mMinObjects = count;
  return MStatus::kSuccess;
}
MStatus MSyntax::setMaxObjects(unsigned int count) {
  mMaxObjects = count;
  return MStatus::kSuccess;
}
void MSyntax::useSelectionAsDefault(bool useSelection) { mSelectionDefault = useSelection; }
void MSyntax::enableQuery(bool supportsQuery) { mQuery = supportsQuery; }
void MSyntax::enableEdit(bool supportsEdit) { mEdit = supportsEdit; }

const std::vector<MSyntax::Flag>& MSyntax::flags() const { return mFlags; }
const std::vector<MSyntax::MArgType>& MSyntax::arguments() const { return mArguments; }
MSyntax::MObjectFormat MSyntax::objectFormat() const { return mObjectFormat; }
unsigned int MSyntax::minObjects() const { return mMinObjects; }
unsigned int MSyntax::maxObjects() const { return mMaxObjects; }
bool MSyntax::queryEnabled() const { return mQuery; }
bool MSyntax::editEnabled() const { return mEdit; }
bool MSyntax::selectionAsDefault() const { return mSelectionDefault; }

// Expects a name without the dash. The length test keeps flags that lack a long name from matching
// an empty one. The pointer refers into mFlags, so a later addFlag or clear can leave it dangling.
const MSyntax::Flag* MSyntax::findFlag(const MString& name) const {
  for (auto& f : mFlags)
    if (f.shortName == name || (f.longName.length() && f.longName == name)) return &f;
  return nullptr;
}

const char* MSyntax::typeName(MArgType type) {
  switch (type) {
    case kBoolean: return "boolean";
    case kLong: return "integer";
    case kUnsigned: return "unsigned integer";
    case kDouble: return "double";
    case kString: return "string";
    case kDistance: return "distance";
    case kAngle: return "angle";
    case kTime: return "time";
    case kSelectionItem: return "selection item";
    default: return "none";
  }
}

OPENMAYA_NAMESPACE_CLOSE
