/*
 * Turns text into numbers and vectors and back, independent of the process locale. Vectors are
 * handled as runs of scalars through Components, so the same loops serve one to four components.
 * Each number is first scanned by hand and converted with from_chars; whatever that path is unsure
 * of is read again from the start by a classic-locale stream, which has the final say. The lenient
 * readers turn unreadable text into 0, while the bool-returning ones leave the target untouched on
 * failure.
 */
#include "textconversion.h"

#include <charconv>
#include <cstring>
#include <locale>
#include <system_error>
#include <type_traits>

namespace MorvaneAir {
namespace TextConversion {

namespace {

// Presents a value as `count` scalars starting at begin(). The vector specializations return the
// address of x and callers index onward from it, which relies on the components lying contiguously
// in x, y, z, w order.
template <typename T> struct Components {
  static constexpr unsigned count = 1;
  using Scalar = T;
  static Scalar* begin(T& value) { return &value; }
  static const Scalar* begin(const T& value) { return &value; }
};

template <typename S> struct Components<Math::Vector2<S>> {
  static constexpr unsigned count = 2;
  using Scalar = S;
  static Scalar* begin(Math::Vector2<S>& v) { return &v.x; }
  static const Scalar* begin(const Math::Vector2<S>& v) { return &v.x; }
};

template <typename S> struct Components<Math::Vector3<S>> {
  static constexpr unsigned count = 3;
  using Scalar = S;
  static Scalar* begin(Math::Vector3<S>& v) { return &v.x; }
  static const Scalar* begin(const Math::Vector3<S>& v) { return &v.x; }
};

template <typename S> struct Components<Math::Vector4<S>> {
  static constexpr unsigned count = 4;
  using Scalar = S;
  static Scalar* begin(Math::Vector4<S>& v) { return &v.x; }
  static const Scalar* begin(const Math::Vector4<S>& v) { return &v.x; }
};

bool isStreamSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Standard formatted extraction through a stream in the classic locale, whatever the process's global
// one; reused because building a stream per number would dominate the cost of reading large
// descriptions.
template <typename S> bool extractWithStream(const char* text, std::size_t length, S& value) {
  // One stream per thread, so no locking is needed. The locale is set once and survives the
  // clear() and str() calls that follow.
  thread_local istringstream stream = [] {
    istringstream classic;
    classic.imbue(std::locale::classic());
    return classic;
  }();
  // The previous read usually leaves the end-of-file or fail flag set, and with it set the next
  // extraction would fail at once.
  stream.clear();
  stream.str(string(text, length));
  // A failed extraction may still write to its target, so the caller's value is assigned only
  // after success.
  S read{};
  if (!(stream >> read)) return false;
  value = read;
  return true;
}

// The same extraction for the plain decimal forms that descriptions hold, without a stream: leading
// white space, an optional sign, then the longest number the stream would take. Anything the fast path
// does not recognise with certainty goes to the stream.
template <typename S> bool extract(const char* text, std::size_t length, S& value) {
  const char* p = text;
  const char* end = text + length;
  while (p < end && isStreamSpace(*p)) ++p;
  const char* start = p;
  bool negative = false;
  // Steps over the sign but remembers a minus, which matters for unsigned targets below.
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* digits = p;
  while (p < end && isDigit(*p)) ++p;
  bool haveDigits = p > digits;
  // Integer targets stop at the first non-digit, so "3.7" read as an int gives 3.
  if constexpr (std::is_floating_point<S>::value) {
    if (p < end && *p == '.') {
      const char* fraction = ++p;
      while (p < end && isDigit(*p)) ++p;
      // Digits on either side of the point are enough: "5." and ".5" qualify, a lone "." does not.
      haveDigits = haveDigits || p > fraction;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      const char* exponent = p + 1;
      if (exponent < end && (*exponent == '+' || *exponent == '-')) ++exponent;
      const char* exponentDigits = exponent;
      while (exponent < end && isDigit(*exponent)) ++exponent;
      // An exponent mark without digits, as in "1e" or "2e+", is left to the stream to accept or
      // reject.
      if (exponent == exponentDigits) return extractWithStream(text, length, value);
      p = exponent;
    }
  } else if (std::is_unsigned<S>::value && negative) {
    // from_chars takes no minus sign for unsigned types, so the stream's rule for negative text
    // applies.
    return extractWithStream(text, length, value);
  }
  if (!haveDigits) return extractWithStream(text, length, value);
  S read{};
  // from_chars accepts a leading '-' but not a '+', so "+5" is converted from the 5 while "-5"
  // keeps its sign.
  const char* number = start < end && *start == '+' ? start + 1 : start;
  const auto result = std::from_chars(number, p, read);
  // An out-of-range number, or a conversion that stopped short of the scanned end, is decided by
  // the stream.
  if (result.ec != std::errc() || result.ptr != p) return extractWithStream(text, length, value);
  value = read;
  return true;
}

std::size_t lengthWithoutTrailingBlanks(const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
  return length;
}

}  // namespace

vector<string> split(const char* text, char separator) {
  vector<string> pieces;
  const char* start = text;
  for (const char* p = text;; ++p) {
    // The terminator closes the last piece too, so "1,,2" gives "1", "" and "2", and a trailing
    // separator yields a final empty piece.
    if (*p == separator || *p == '\0') {
      pieces.emplace_back(start, p);
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  return pieces;
}

template <typename T> bool tryReadNumber(const char* text, T& value) {
  return text != nullptr && extract(text, lengthWithoutTrailingBlanks(text), value);
}

template <typename T> T readNumber(const char* text) {
  // Starts at zero and stays there when the read fails.
  T value{};
  tryReadNumber(text, value);
  return value;
}

template <typename T> T readValue(const char* text) {
  using C = Components<T>;
  T value{};
  if (text == nullptr) return value;
  if constexpr (C::count == 1) {
    return readNumber<T>(text);
  } else {
    const string trimmed(text, lengthWithoutTrailingBlanks(text));
    const vector<string> pieces = split(trimmed.c_str());
    typename C::Scalar* out = C::begin(value);
    // Surplus pieces are ignored and missing ones keep their initial zero: "1,2" read as a
    // three-component vector gives 1, 2, 0.
    for (unsigned i = 0; i < C::count && i < pieces.size(); ++i)
      out[i] = readNumber<typename C::Scalar>(pieces[i].c_str());
    return value;
  }
}

template <typename T> string valueToText(const T& value) {
  using C = Components<T>;
  ostringstream stream;
  stream.imbue(std::locale::classic());
  const typename C::Scalar* in = C::begin(value);
  for (unsigned i = 0; i < C::count; ++i) {
    if (i > 0) stream << ',';
    stream << in[i];
  }
  return stream.str();
}

template <typename T> bool valueFromText(const string& text, T& value) {
  using C = Components<T>;
  if constexpr (C::count == 1) {
    // Text after the number is not an error, since extraction stops at the longest number it can
    // take.
    return extract(text.c_str(), text.size(), value);
  } else {
    const vector<string> pieces = split(text.c_str());
    // Only too few pieces count as failure. An unreadable piece becomes 0, so "1,x" for two
    // components succeeds with 1, 0.
    if (pieces.size() < C::count) return false;
    T read{};
    typename C::Scalar* out = C::begin(read);
    for (unsigned i = 0; i < C::count; ++i) out[i] = readNumber<typename C::Scalar>(pieces[i].c_str());
    value = read;
    return true;
  }
}

template <typename T> bool differs(const T& a, const T& b) {
  using C = Components<T>;
  const typename C::Scalar* pa = C::begin(a);
  const typename C::Scalar* pb = C::begin(b);
  // Tests for "not equal" through ==, which is false for NaN, so a NaN component is reported as
  // different even from itself.
  for (unsigned i = 0; i < C::count; ++i)
    if (!(pa[i] == pb[i])) return true;
  return false;
}

template bool tryReadNumber<UInt>(const char*, UInt&);
template UInt readNumber<UInt>(const char*);
template int readNumber<int>(const char*);
template float readNumber<float>(const char*);

// The templates are defined only in this file, so each value type used elsewhere must be listed
// below.
#define MORVANE_INSTANTIATE_CONVERSIONS(T)                 \
  template T readValue<T>(const char*);                    \
  template string valueToText<T>(const T&);                \
  template bool valueFromText<T>(const string&, T&);       \
  template bool differs<T>(const T&, const T&);
MORVANE_INSTANTIATE_CONVERSIONS(float)
MORVANE_INSTANTIATE_CONVERSIONS(Math::Vector2<float>)
MORVANE_INSTANTIATE_CONVERSIONS(Math::Vector3<float>)
MORVANE_INSTANTIATE_CONVERSIONS(Math::Vector4<float>)
MORVANE_INSTANTIATE_CONVERSIONS(int)
MORVANE_INSTANTIATE_CONVERSIONS(Math::Vector2<int>)
MORVANE_INSTANTIATE_CONVERSIONS(Math::Vector3<int>)
MORVANE_INSTANTIATE_CONVERSIONS(Math::Vector4<int>)
#undef MORVANE_INSTANTIATE_CONVERSIONS

}  // namespace TextConversion
}  // namespace MorvaneAir
