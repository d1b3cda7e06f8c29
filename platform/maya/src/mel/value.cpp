/*
 * Holds MEL values and converts between their types. The type tag of a Value decides which one of
 * its fields is read, and the factories set tag and field together. Assignment and array
 * operations are built on asInt, asFloat, asString and element, so a rule changed in one of those
 * changes convertTo, setElement and append too. Text and numbers are converted with from_chars and
 * to_chars, which ignore the process's locale.
 */
#include "mel/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace mimpl::mel {

// Narrows to 32 bits by wrapping, although the field is wider: 2147483648 becomes -2147483648.
// Floats are clamped instead, in asInt.
Value Value::ofInt(long long v) {
  Value r;
  r.type = Type::Int;
  r.i = static_cast<long long>(static_cast<int>(v));
  return r;
}
Value Value::ofFloat(double v) {
  Value r;
  r.type = Type::Float;
  r.f = v;
  return r;
}
Value Value::ofString(std::string v) {
  Value r;
  r.type = Type::String;
  r.s = std::move(v);
  return r;
}
// Elements are stored as given; element() narrows each one through ofInt when it is read.
Value Value::ofIntArray(std::vector<long long> v) {
  Value r;
  r.type = Type::IntArray;
  r.ia = std::move(v);
  return r;
}
Value Value::ofFloatArray(std::vector<double> v) {
  Value r;
  r.type = Type::FloatArray;
  r.fa = std::move(v);
  return r;
}
Value Value::ofStringArray(std::vector<std::string> v) {
  Value r;
  r.type = Type::StringArray;
  r.sa = std::move(v);
  return r;
}
Value Value::empty(Type type) {
  Value r;
  r.type = type;
  return r;
}

// A string counts its bytes. Numbers and None count 0, which is why None converts to empty text
// and tests false.
size_t Value::size() const {
  switch (type) {
    case Type::IntArray: return ia.size();
    case Type::FloatArray: return fa.size();
    case Type::StringArray: return sa.size();
    case Type::String: return s.size();
    default: return 0;
  }
}

// The count returned includes the blanks and sign that were skipped: "  -12abc" sets value to -12
// and returns 5. When 0 is returned, value is left untouched.
size_t parseLeadingNumber(const std::string& text, double& value) {
  size_t at = text.find_first_not_of(" \t\n\r\f\v");
  if (at == std::string::npos) return 0;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  // from_chars takes no sign of its own.
  const char* first = text.data() + at;
  const char* last = text.data() + text.size();
  double read = 0;
  auto result = std::from_chars(first, last, read, std::chars_format::general);
  if (result.ec == std::errc::invalid_argument || result.ptr == first) return 0;
  if (result.ec == std::errc::result_out_of_range) {
    // Too large gives infinity and too small zero, as strtod does.
    std::string used(first, result.ptr);
    // from_chars does not store a number that is out of range, so the text itself decides:
    // "1e-400" has a negative exponent and gives 0, "1e400" gives infinity.
    read = used.find_first_of("eE") != std::string::npos && used.find('-') != std::string::npos ? 0.0 : HUGE_VAL;
  }
  value = negative ? -read : read;
  return static_cast<size_t>(result.ptr - text.data());
}

namespace {
// MEL converts a string to a number by its leading numeric part, 0 when there is none.
double leadingNumber(const std::string& s) {
  double v = 0;
  return parseLeadingNumber(s, v) ? v : 0.0;
}
}  // namespace

long long Value::asInt() const {
  switch (type) {
    case Type::Int: return i;
    // Clamped before the cast, because converting a double outside the int range is undefined. 3e9
    // gives 2147483647, -2.7 gives -2, and infinity and NaN give 0.
    case Type::Float: return std::isfinite(f) ? static_cast<long long>(static_cast<int>(std::fmax(std::fmin(f, 2147483647.0), -2147483648.0))) : 0;
    // Goes through the Float case so that text is truncated and clamped alike: "3.9cm" gives 3.
    case Type::String: return Value::ofFloat(leadingNumber(s)).asInt();
    default: return 0;
  }
}

double Value::asFloat() const {
  switch (type) {
    case Type::Int: return static_cast<double>(i);
    case Type::Float: return f;
    case Type::String: return leadingNumber(s);
    default: return 0.0;
  }
}

std::string formatFloat(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char b[64];
  // Whole numbers below 1e15 keep all their digits; the general format below would turn 1000000
  // into 1e+06.
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 0);
    return std::string(b, r.ptr);
  }
  // Up to ten significant digits, fewer when they already give the value back.
  std::to_chars_result r{};
  // Stops at the first precision that reads back to the same value: 0.1 is done at six digits,
  // while 1.0/3 never matches and ends as 0.3333333333.
  for (int precision = 6; precision <= 10; ++precision) {
    r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, precision);
    double back = 0;
    std::from_chars(b, r.ptr, back);
    if (back == v) break;
  }
  return std::string(b, r.ptr);
}

std::string Value::asString() const {
  switch (type) {
    case Type::Int: return std::to_string(i);
    case Type::Float: return formatFloat(f);
    case Type::String: return s;
    default: {
      std::string out;
      for (size_t k = 0; k < size(); ++k) out += (k ? " " : "") + element(k).asString();
      return out;
    }
  }
}

// A scalar gives a list of one, even when its text is empty; an empty array gives an empty list.
std::vector<std::string> Value::asStrings() const {
  if (!isArray()) return {asString()};
  std::vector<std::string> out;
  for (size_t k = 0; k < size(); ++k) out.push_back(element(k).asString());
  return out;
}

bool Value::truth() const {
  switch (type) {
    case Type::Int: return i != 0;
    case Type::Float: return f != 0.0;
    // Text is tested for being empty, not for its number, so "0" is true.
    case Type::String: return !s.empty();
    default: return size() != 0;
  }
}

// Scalars convert among themselves and arrays among themselves, never one into the other. On
// false, out is left as it was.
bool Value::convertTo(Type target, Value& out) const {
  if (target == type) {
    out = *this;
    return true;
  }
  switch (target) {
    case Type::Int:
      if (isArray()) return false;
      out = ofInt(asInt());
      return true;
    case Type::Float:
      if (isArray()) return false;
      out = ofFloat(asFloat());
      return true;
    case Type::String:
      if (isArray()) return false;
      out = ofString(asString());
      return true;
    case Type::IntArray:
    case Type::FloatArray:
    case Type::StringArray: {
      if (!isArray()) return false;
      // out is emptied before the elements are read, so it must not be this same object when one
      // array type is converted to another.
      out = empty(target);
      for (size_t k = 0; k < size(); ++k) out.append(element(k));
      return true;
    }
    default: return false;
  }
}

// Reading past the end gives 0 or an empty string and does not grow the array. A scalar returns
// itself for whatever index is asked.
Value Value::element(size_t index) const {
  switch (type) {
    case Type::IntArray: return index < ia.size() ? ofInt(ia[index]) : ofInt(0);
    case Type::FloatArray: return index < fa.size() ? ofFloat(fa[index]) : ofFloat(0);
    case Type::StringArray: return index < sa.size() ? ofString(sa[index]) : ofString("");
    default: return *this;
  }
}

// Writing past the end grows the array and fills the gap: setting index 3 of a one-element array
// leaves elements 1 and 2 at 0 or empty. The new value is converted to the element type; scalars
// ignore the call.
void Value::setElement(size_t index, const Value& v) {
  switch (type) {
    case Type::IntArray:
      if (index >= ia.size()) ia.resize(index + 1);
      ia[index] = v.asInt();
      break;
    case Type::FloatArray:
      if (index >= fa.size()) fa.resize(index + 1);
      fa[index] = v.asFloat();
      break;
    case Type::StringArray:
      if (index >= sa.size()) sa.resize(index + 1);
      sa[index] = v.asString();
      break;
    default: break;
  }
}

void Value::append(const Value& v) { setElement(size(), v); }

const char* typeName(Type type) {
  switch (type) {
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
    case Type::IntArray: return "int[]";
    case Type::FloatArray: return "float[]";
    case Type::StringArray: return "string[]";
    default: return "void";
  }
}

}  // namespace mimpl::mel
