/*
 * Gives commands their default behavior and the means to return a result. The result isn't kept in
 * the command object but in the session, where the setResult() overloads replace it,
 * appendToResult() grows it and the current...Result() methods read it back. Command text, history
 * flag and syntax function are members of each command.
 */
#include "system/session.h"

#include <maya/MPxCommand.h>

OPENMAYA_NAMESPACE_OPEN

using mimpl::mel::Value;

namespace {
Value& result() { return mimpl::Session::get().result; }
// Grows the result by one value, turning it into an array where needed. Since r refers to the
// session's value, assigning to it changes the result itself.
void appendValue(const Value& v) {
  Value& r = result();
  // With no result yet, the first value decides the array type. Appending 1.5 starts a FloatArray,
  // and a type other than Int or Float starts a StringArray.
  if (r.type == mimpl::mel::Type::None) {
    r = Value::empty(v.type == mimpl::mel::Type::Int ? mimpl::mel::Type::IntArray
                     : v.type == mimpl::mel::Type::Float ? mimpl::mel::Type::FloatArray
                                                         : mimpl::mel::Type::StringArray);
  } else if (!r.isArray()) {
    // The copy is needed because the next statement overwrites r. After setResult(3), appending 4
    // turns the scalar into an IntArray with 3 and then adds 4, giving {3, 4}.
    Value single = r;
    r = Value::empty(single.type == mimpl::mel::Type::Int ? mimpl::mel::Type::IntArray
                     : single.type == mimpl::mel::Type::Float ? mimpl::mel::Type::FloatArray
                                                              : mimpl::mel::Type::StringArray);
    r.append(single);
  }
  r.append(v);
}
}  // namespace

MPxCommand::MPxCommand() : mHistoryOn(true), mCreateSyntax(nullptr) {}
MPxCommand::~MPxCommand() = default;
MStatus MPxCommand::undoIt() { return MStatus::kSuccess; }
MStatus MPxCommand::redoIt() { return MStatus::kSuccess; }
// By default a command isn't undoable. A subclass that can be undone must override this along with
// undoIt() and redoIt(), which do nothing here.
bool MPxCommand::isUndoable() const { return false; }
bool MPxCommand::hasSyntax() const { return true; }

void MPxCommand::displayInfo(const MString& text) { mimpl::Session::get().log.info(text.asChar()); }
void MPxCommand::displayWarning(const MString& text, bool) { mimpl::Session::get().log.warning(text.asChar()); }
void MPxCommand::displayError(const MString& text, bool) { mimpl::Session::get().log.error(text.asChar()); }

void MPxCommand::clearResult() { result() = Value(); }
// Widened to long long so that large values stay positive: 4000000000 wouldn't fit a 32-bit int.
void MPxCommand::setResult(unsigned int v) { result() = Value::ofInt(static_cast<long long>(v)); }
void MPxCommand::setResult(int v) { result() = Value::ofInt(v); }
void MPxCommand::setResult(double v) { result() = Value::ofFloat(v); }
void MPxCommand::setResult(bool v) { result() = Value::ofInt(v ? 1 : 0); }
// A null pointer is stored as an empty string, as constructing a std::string from null is
// undefined.
void MPxCommand::setResult(const char* v) { result() = Value::ofString(v ? v : ""); }
void MPxCommand::setResult(const MString& v) { result() = Value::ofString(v.asChar()); }
// The empty array is assigned first, so empty input still leaves an IntArray of length zero and
// not a result of type None.
void MPxCommand::setResult(const MIntArray& v) {
  result() = Value::empty(mimpl::mel::Type::IntArray);
  for (unsigned int i = 0; i < v.length(); ++i) result().append(Value::ofInt(v[i]));
}
void MPxCommand::setResult(const MDoubleArray& v) {
  result() = Value::empty(mimpl::mel::Type::FloatArray);
  for (unsigned int i = 0; i < v.length(); ++i) result().append(Value::ofFloat(v[i]));
}
void MPxCommand::setResult(const MStringArray& v) {
  result() = Value::empty(mimpl::mel::Type::StringArray);
  for (unsigned int i = 0; i < v.length(); ++i) result().append(Value::ofString(v[i].asChar()));
}
void MPxCommand::appendToResult(int v) { appendValue(Value::ofInt(v)); }
void MPxCommand::appendToResult(double v) { appendValue(Value::ofFloat(v)); }
void MPxCommand::appendToResult(bool v) { appendValue(Value::ofInt(v ? 1 : 0)); }
void MPxCommand::appendToResult(const char* v) { appendValue(Value::ofString(v ? v : "")); }
void MPxCommand::appendToResult(const MString& v) { appendValue(Value::ofString(v.asChar())); }
// Empty input changes nothing here: a result of type None stays None, and a scalar isn't turned
// into an array.
void MPxCommand::appendToResult(const MStringArray& v) {
  for (unsigned int i = 0; i < v.length(); ++i) appendValue(Value::ofString(v[i].asChar()));
}

// A scalar and an array of the same type give the same answer, so isCurrentResultArray() is needed
// to tell them apart.
MPxCommand::MResultType MPxCommand::currentResultType() {
  switch (result().type) {
    case mimpl::mel::Type::Int:
    case mimpl::mel::Type::IntArray: return kLong;
    case mimpl::mel::Type::Float:
    case mimpl::mel::Type::FloatArray: return kDouble;
    case mimpl::mel::Type::String:
    case mimpl::mel::Type::StringArray: return kString;
    default: return kNoArg;
  }
}
bool MPxCommand::isCurrentResultArray() { return result().isArray(); }
// Status is success whatever type the result has, so callers should look at currentResultType()
// first.
int MPxCommand::currentIntResult(MStatus* s) {
  if (s) *s = MStatus::kSuccess;
  return static_cast<int>(result().asInt());
}
double MPxCommand::currentDoubleResult(MStatus* s) {
  if (s) *s = MStatus::kSuccess;
  return result().asFloat();
}
MString MPxCommand::currentStringResult(MStatus* s) {
  if (s) *s = MStatus::kSuccess;
  return MString(result().asString().c_str());
}

MString MPxCommand::commandString() const { return mCommandString; }
MStatus MPxCommand::setCommandString(const MString& text) {
  mCommandString = text;
  return MStatus::kSuccess;
}
bool MPxCommand::isHistoryOn() const { return mHistoryOn; }
MStatus MPxCommand::setHistoryOn(bool state) {
  mHistoryOn = state;
  return MStatus::kSuccess;
}
// The flag isn't stored; isUndoable() gives the answer.
MStatus MPxCommand::setUndoable(bool) { return MStatus::kSuccess; }
MSyntax MPxCommand::syntax() const { return mCreateSyntax ? mCreateSyntax() : MSyntax(); }
void MPxCommand::setSyntaxFunction(MSyntax (*createSyntax)()) { mCreateSyntax = createSyntax; }

OPENMAYA_NAMESPACE_CLOSE
