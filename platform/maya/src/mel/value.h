#pragma once
// A MEL value: int, float, string or an array of one of them.
#include <string>
#include <vector>

namespace mimpl::mel {

enum class Type { None, Int, Float, String, IntArray, FloatArray, StringArray };

struct Value {
  Type type = Type::None;
  long long i = 0;
  double f = 0.0;
  std::string s;
  std::vector<long long> ia;
  std::vector<double> fa;
  std::vector<std::string> sa;

  static Value ofInt(long long v);
  static Value ofFloat(double v);
  static Value ofString(std::string v);
  static Value ofIntArray(std::vector<long long> v);
  static Value ofFloatArray(std::vector<double> v);
  static Value ofStringArray(std::vector<std::string> v);
  static Value empty(Type type);

  bool isArray() const { return type == Type::IntArray || type == Type::FloatArray || type == Type::StringArray; }
  bool isNumber() const { return type == Type::Int || type == Type::Float; }
  size_t size() const;
  long long asInt() const;
  double asFloat() const;
  std::string asString() const;
  std::vector<std::string> asStrings() const;
  bool truth() const;
  // Converts to `target` as a MEL assignment does; false when no conversion exists.
  bool convertTo(Type target, Value& out) const;
  Value element(size_t index) const;
  void setElement(size_t index, const Value& v);
  void append(const Value& v);
};

// How MEL prints a number: integers without a point, floats in their shortest form. Independent of
// the process's C locale, as every number conversion of MEL text is.
std::string formatFloat(double v);
// Reads a number at the start of `text` (after blanks, with an optional sign), in the C locale's
// notation whatever the process's locale; returns the characters used, 0 when there is no number.
size_t parseLeadingNumber(const std::string& text, double& value);
const char* typeName(Type type);

}  // namespace mimpl::mel
