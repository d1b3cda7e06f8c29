/*
 * Implements a string as a malloc'ed, zero-terminated byte buffer plus a length that leaves out
 * the terminator. Apart from moves and in-place case changes, text is replaced through set, which
 * allocates a fresh buffer, so a pointer from asChar does not outlive the next change. Lengths and
 * positions count bytes of UTF-8, and numChars counts characters. A moved-from string holds null
 * with length 0, which asChar presents as "". Number conversions go through the helpers at the
 * top, where the strict parsers serve the is... tests and the as... readers accept a leading
 * number.
 */
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <charconv>
#include <cctype>
#include <clocale>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <string>

#include <locale.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
// Numbers are written and read the same in every locale: "0.5", never "0,5".
std::string numberText(double value, int precision) {
  // In the general format the precision counts significant digits and trailing zeros are dropped:
  // 0.5 at 7 digits is "0.5", and 1234567 at 3 is "1.23e+06". A result too long for the buffer
  // gives an empty string.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

// Accepts the text only if all of it is one number. strtoll skips leading spaces by itself, hence
// the separate test for them, and errno is cleared first because overflow is reported only there.
bool parseLong(const char* text, long long& value) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return errno == 0 && end && *end == '\0' && !std::isspace(static_cast<unsigned char>(*text));
}

// strtod in the C locale, whatever locale the application set.
double parseNumber(const char* text, char** end) {
  // Created on the first call and kept for the life of the process, so later calls pay nothing for
  // it.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(text, end, cLocale);
}

// As strict as parseLong about spaces and trailing characters, but without a range test: "1e999"
// passes and reads as infinity.
bool parseDouble(const char* text, double& value) {
  if (!text || !*text || std::isspace(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  value = parseNumber(text, &end);
  return end && *end == '\0';
}
}  // namespace

MString::MString() : mText(nullptr), mLength(0) { set("", 0); }
MString::MString(const char* text) : mText(nullptr), mLength(0) { set(text ? text : ""); }
MString::MString(const char* text, int length) : mText(nullptr), mLength(0) { set(text, length); }
MString::MString(const wchar_t* text) : mText(nullptr), mLength(0) {
  std::string utf8;
  for (const wchar_t* p = text; p && *p; ++p) {
    // Encodes each code point in one to four UTF-8 bytes, six bits per continuation byte. U+00E9
    // becomes C3 A9, and U+20AC becomes E2 82 AC. Null text gives an empty string.
    unsigned int c = static_cast<unsigned int>(*p);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  set(utf8.c_str(), static_cast<int>(utf8.size()));
}
MString::MString(const MString& other) : mText(nullptr), mLength(0) { set(other.mText, other.mLength); }
// Takes over the buffer and leaves the source null with length 0, so its destructor frees nothing
// and it can still be read as empty or assigned again.
MString::MString(MString&& other) noexcept : mText(other.mText), mLength(other.mLength) {
  other.mText = nullptr;
  other.mLength = 0;
}
MString::~MString() { std::free(mText); }

MString& MString::operator=(const MString& other) {
  if (this != &other) set(other.mText, other.mLength);
  return *this;
}
MString& MString::operator=(MString&& other) noexcept {
  if (this != &other) {
    std::free(mText);
    mText = other.mText;
    mLength = other.mLength;
    other.mText = nullptr;
    other.mLength = 0;
  }
  return *this;
}
MString& MString::operator=(const char* text) { return set(text ? text : ""); }
// A single char has no terminator after it, so its length must be given.
MString& MString::operator=(char c) { return set(&c, 1); }
MString& MString::operator=(int value) { return set(std::to_string(value).c_str()); }
MString& MString::operator=(double value) { return set(value); }

MString& MString::operator+=(const MString& other) {
  // The joined text is complete before set frees the old buffer, so appending a string to itself
  // works. Using the lengths keeps embedded zero bytes.
  std::string joined = std::string(asChar(), mLength) + std::string(other.asChar(), other.mLength);
  return set(joined.data(), static_cast<int>(joined.size()));
}
MString& MString::operator+=(const char* text) { return *this += MString(text); }
MString& MString::operator+=(char c) { return *this += MString(&c, 1); }
MString& MString::operator+=(int value) { return *this += MString(std::to_string(value).c_str()); }
MString& MString::operator+=(unsigned int value) { return *this += MString(std::to_string(value).c_str()); }
// Seven digits hide the noise of a float: 0.1f gives "0.1", where ten digits would give
// "0.1000000015".
MString& MString::operator+=(float value) { return *this += MString(numberText(value, 7).c_str()); }
MString& MString::operator+=(double value) { return *this += MString(numberText(value, 10).c_str()); }

bool MString::operator==(const MString& other) const {
  // Compares the full length, embedded zeros included, while < and > use strcmp and stop at the
  // first zero byte.
  return mLength == other.mLength && std::memcmp(asChar(), other.asChar(), mLength) == 0;
}
bool MString::operator==(const char* text) const { return *this == MString(text); }
bool MString::operator!=(const MString& other) const { return !(*this == other); }
bool MString::operator!=(const char* text) const { return !(*this == MString(text)); }
// Plain byte order, so "B" sorts before "a".
bool MString::operator<(const MString& other) const { return std::strcmp(asChar(), other.asChar()) < 0; }
bool MString::operator>(const MString& other) const { return std::strcmp(asChar(), other.asChar()) > 0; }

const char* MString::asChar() const { return mText ? mText : ""; }
const char* MString::asUTF8() const { return asChar(); }
const char* MString::asChar(int& length) const {
  length = static_cast<int>(mLength);
  return asChar();
}
unsigned int MString::length() const { return mLength; }
unsigned int MString::numChars() const {
  // Bytes of the form 10xxxxxx continue a character and are skipped: the two bytes C3 A9 count as
  // one.
  unsigned int count = 0;
  for (unsigned int i = 0; i < mLength; ++i)
    if ((static_cast<unsigned char>(mText[i]) & 0xC0) != 0x80) ++count;
  return count;
}
bool MString::isEmpty() const { return mLength == 0; }
void MString::clear() { set("", 0); }
MString& MString::set(const char* text) { return set(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0); }
MString& MString::set(const char* text, int length) {
  // Null text or a negative length means empty.
  if (!text || length < 0) length = 0;
  // The copy is made before the old buffer is freed, so `text` may point into this very string.
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (length) std::memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = '\0';
  std::free(mText);
  mText = copy;
  mLength = static_cast<unsigned int>(length);
  return *this;
}
MString& MString::set(double value, int precision) { return set(numberText(value, precision).c_str()); }

// `end` is inclusive: (1, 3) on "abcdef" gives "bcd", and (0, 0) gives one byte. Both ends are
// clamped to the text, and a reversed range gives an empty string.
MString MString::substring(int start, int end) const {
  if (start < 0) start = 0;
  if (end >= static_cast<int>(mLength)) end = static_cast<int>(mLength) - 1;
  if (end < start) return MString();
  return MString(asChar() + start, end - start + 1);
}
MString MString::substringW(int start, int end) const { return substring(start, end); }
int MString::index(char c) const {
  const char* p = static_cast<const char*>(std::memchr(asChar(), c, mLength));
  return p ? static_cast<int>(p - asChar()) : -1;
}
int MString::rindex(char c) const {
  // Safe for a moved-from string too: its length of 0 means mText is never read.
  for (int i = static_cast<int>(mLength) - 1; i >= 0; --i)
    if (mText[i] == c) return i;
  return -1;
}
int MString::indexW(const MString& text) const {
  // Returns a byte offset, which differs from the character position once multi-byte characters
  // come before the match.
  std::string::size_type at = std::string(asChar(), mLength).find(std::string(text.asChar(), text.length()));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}
int MString::indexW(char c) const { return index(c); }
int MString::rindexW(char c) const { return rindex(c); }
MStatus MString::split(char separator, MStringArray& parts) const {
  parts.clear();
  std::string current;
  for (unsigned int i = 0; i < mLength; ++i) {
    if (mText[i] == separator) {
      // Empty pieces are dropped, so "a,,b," splits into "a" and "b", and a piece's position does
      // not tell its field number.
      if (!current.empty()) parts.append(MString(current.c_str()));
      current.clear();
    } else {
      current += mText[i];
    }
  }
  if (!current.empty()) parts.append(MString(current.c_str()));
  return MStatus::kSuccess;
}
MString& MString::toLowerCase() {
  // Works byte by byte in place, so the length cannot change.
  for (unsigned int i = 0; i < mLength; ++i) mText[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(mText[i])));
  return *this;
}
MString& MString::toUpperCase() {
  for (unsigned int i = 0; i < mLength; ++i) mText[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(mText[i])));
  return *this;
}
// The const overload leaves this string alone and returns a converted copy; a non-const string
// picks the overload that changes it.
MString MString::toLowerCase() const {
  MString copy(*this);
  return copy.toLowerCase();
}
MString MString::toUpperCase() const {
  MString copy(*this);
  return copy.toUpperCase();
}
MString& MString::substitute(const MString& match, const MString& replacement) {
  // An empty match would be found at every position and the loop would never end.
  if (match.length() == 0) return *this;
  std::string text(asChar(), mLength), from(match.asChar()), to(replacement.asChar());
  // Searching resumes after the inserted text, so replacing "a" with "aa" ends and turns "aba"
  // into "aabaa".
  for (std::string::size_type at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return set(text.data(), static_cast<int>(text.size()));
}
MString& MString::substituteFirst(const MString& match, const MString& replacement) {
  std::string text(asChar(), mLength);
  // An empty match is treated as not found, leaving the text as it was.
  std::string::size_type at = match.length() ? text.find(match.asChar()) : std::string::npos;
  if (at != std::string::npos) text.replace(at, match.length(), replacement.asChar());
  return set(text.data(), static_cast<int>(text.size()));
}

bool MString::isShort() const {
  long long v;
  return parseLong(asChar(), v) && v >= -32768 && v <= 32767;
}
short MString::asShort() const { return static_cast<short>(asInt()); }
bool MString::isInt() const {
  long long v;
  // The text is parsed as 64 bits first, so a value just outside the int range is seen and refused
  // rather than wrapped.
  return parseLong(asChar(), v) && v >= INT32_MIN && v <= INT32_MAX;
}
int MString::asInt() const {
  long long v = 0;
  // Falls back to the leading number: "12abc" gives 12 and "abc" gives 0. Call isInt first when
  // that difference matters.
  if (!parseLong(asChar(), v)) return static_cast<int>(std::strtol(asChar(), nullptr, 10));
  return static_cast<int>(v);
}
bool MString::isUnsigned() const {
  long long v;
  // A minus sign parses, so the lower bound is what rejects "-1".
  return parseLong(asChar(), v) && v >= 0 && v <= UINT32_MAX;
}
unsigned int MString::asUnsigned() const { return static_cast<unsigned int>(std::strtoul(asChar(), nullptr, 10)); }
bool MString::isFloat() const { return isDouble(); }
float MString::asFloat() const { return static_cast<float>(asDouble()); }
bool MString::isDouble() const {
  double v;
  return parseDouble(asChar(), v);
}
// Reads as far as the number goes and ignores the rest: "2.5cm" gives 2.5, and text without a
// number gives 0.
double MString::asDouble() const { return parseNumber(asChar(), nullptr); }

MString MString::expandEnvironmentVariablesAndTilde(MStatus* status) const {
  std::string in(asChar(), mLength), out;
  for (size_t i = 0; i < in.size(); ++i) {
    // The tilde counts only as the first character, alone or before "/"; "~name/x" stays as
    // written.
    if (i == 0 && in[i] == '~' && (in.size() == 1 || in[1] == '/')) {
      const char* home = std::getenv("HOME");
      out += home ? home : "";
    } else if (in[i] == '$') {
      size_t j = i + 1;
      bool braced = j < in.size() && in[j] == '{';
      if (braced) ++j;
      size_t start = j;
      while (j < in.size() && (std::isalnum(static_cast<unsigned char>(in[j])) || in[j] == '_')) ++j;
      std::string name = in.substr(start, j - start);
      if (braced && j < in.size() && in[j] == '}') ++j;
      // A "$" with no name after it is kept. Since i has not moved, the following characters are
      // copied too, so "${}" comes out unchanged.
      if (name.empty()) {
        out += '$';
        continue;
      }
      const char* value = std::getenv(name.c_str());
      // An unset variable expands to nothing and is not reported as a failure.
      out += value ? value : "";
      // Steps back one because the loop's ++i then lands on the first character after the name.
      i = j - 1;
    } else {
      out += in[i];
    }
  }
  if (status) *status = MStatus::kSuccess;
  return MString(out.c_str());
}
MString MString::expandFilePath(MStatus* status) const { return expandEnvironmentVariablesAndTilde(status); }

// Replaces "^1s" to "^10s" with the matching argument. The result is built apart and stored at the
// end, so the format or an argument may be this same string, and markers inside an argument are
// not expanded.
MStatus MString::format(const MString& fmt, const MString& arg1, const MString& arg2, const MString& arg3,
                        const MString& arg4, const MString& arg5, const MString& arg6, const MString& arg7,
                        const MString& arg8, const MString& arg9, const MString& arg10) {
  const MString* args[] = {&arg1, &arg2, &arg3, &arg4, &arg5, &arg6, &arg7, &arg8, &arg9, &arg10};
  std::string in(fmt.asChar(), fmt.length()), out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '^' && i + 2 < in.size() + 1 && i + 1 < in.size() && std::isdigit(static_cast<unsigned char>(in[i + 1]))) {
      size_t j = i + 1;
      int number = 0;
      while (j < in.size() && std::isdigit(static_cast<unsigned char>(in[j])) && number < 10) number = number * 10 + (in[j++] - '0');
      // Digits stop once the number reaches 10, so "^12s" is out of range and "^123s" has no "s"
      // where one is needed; both are copied literally, as is "^0s".
      if (j < in.size() && in[j] == 's' && number >= 1 && number <= 10) {
        out += args[number - 1]->asChar();
        i = j;
        continue;
      }
    }
    out += in[i];
  }
  set(out.data(), static_cast<int>(out.size()));
  return MStatus::kSuccess;
}

// Appends to a copy, so neither operand changes; the overloads below do the same for text and
// numbers.
MString operator+(const MString& a, const MString& b) {
  MString r(a);
  return r += b;
}
MString operator+(const MString& a, const char* b) { return a + MString(b); }
MString operator+(const char* a, const MString& b) { return MString(a) + b; }
MString operator+(const MString& a, double value) {
  MString r(a);
  return r += value;
}
MString operator+(const MString& a, int value) {
  MString r(a);
  return r += value;
}
MString operator+(const MString& a, unsigned int value) {
  MString r(a);
  return r += value;
}
bool operator==(const char* a, const MString& b) { return b == a; }
bool operator!=(const char* a, const MString& b) { return b != a; }
// Writes up to the first zero byte, even if the stored length goes further.
std::ostream& operator<<(std::ostream& out, const MString& text) { return out << text.asChar(); }

OPENMAYA_NAMESPACE_CLOSE
