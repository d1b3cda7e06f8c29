/*
 * Holds text as UTF-8 bytes and converts it to and from numbers. Two families of members address
 * the text: the plain ones count bytes, while numChars and the members ending in W count
 * characters. An accented letter stored in two bytes adds 2 to length() but 1 to numChars(), so
 * positions from one family must not be passed to the other.
 */
#pragma once
// A UTF-8 character string.
#include <maya/MStatus.h>

#include <iosfwd>

OPENMAYA_NAMESPACE_OPEN

class MStringArray;

class MString {
 public:
  MString();
  MString(const char* text);
  MString(const char* text, int length);
  MString(const wchar_t* text);
  MString(const MString& other);
  // Being noexcept lets the std::vector inside MStringArray move its strings when it grows instead
  // of copying each one.
  MString(MString&& other) noexcept;
  ~MString();

  MString& operator=(const MString& other);
  MString& operator=(MString&& other) noexcept;
  MString& operator=(const char* text);
  MString& operator=(char c);
  // Numbers are stored as their decimal text. An unsigned value fits none of the assignment
  // overloads better than another and does not compile without a cast, whereas += has an overload
  // for it.
  MString& operator=(int value);
  MString& operator=(double value);

  MString& operator+=(const MString& other);
  MString& operator+=(const char* text);
  MString& operator+=(char c);
  MString& operator+=(int value);
  MString& operator+=(unsigned int value);
  MString& operator+=(float value);
  MString& operator+=(double value);

  bool operator==(const MString& other) const;
  bool operator==(const char* text) const;
  bool operator!=(const MString& other) const;
  bool operator!=(const char* text) const;
  bool operator<(const MString& other) const;
  bool operator>(const MString& other) const;

  const char* asChar() const;
  const char* asUTF8() const;
  const char* asChar(int& length) const;
  unsigned int length() const;
  unsigned int numChars() const;
  bool isEmpty() const;
  void clear();
  MString& set(const char* text);
  MString& set(const char* text, int length);
  MString& set(double value, int precision = 6);

  // Characters start..end, both inclusive; an empty string when out of range.
  MString substring(int start, int end) const;
  MString substringW(int start, int end) const;
  int index(char c) const;
  int rindex(char c) const;
  int indexW(const MString& text) const;
  int indexW(char c) const;
  int rindexW(char c) const;
  MStatus split(char separator, MStringArray& parts) const;
  // On a non-const string this overload is chosen and changes the string in place. The const
  // overload below leaves the string alone and returns a converted copy.
  MString& toLowerCase();
  MString& toUpperCase();
  MString toLowerCase() const;
  MString toUpperCase() const;
  MString& substitute(const MString& match, const MString& replacement);
  MString& substituteFirst(const MString& match, const MString& replacement);

  bool isShort() const;
  short asShort() const;
  bool isInt() const;
  int asInt() const;
  bool isUnsigned() const;
  unsigned int asUnsigned() const;
  bool isFloat() const;
  float asFloat() const;
  bool isDouble() const;
  double asDouble() const;

  MString expandEnvironmentVariablesAndTilde(MStatus* status = nullptr) const;
  MString expandFilePath(MStatus* status = nullptr) const;

  // Replaces this string by `format` with each "^Ns" (N = 1..10) replaced by argument N.
  MStatus format(const MString& format, const MString& arg1 = MString(), const MString& arg2 = MString(),
                 const MString& arg3 = MString(), const MString& arg4 = MString(),
                 const MString& arg5 = MString(), const MString& arg6 = MString(),
                 const MString& arg7 = MString(), const MString& arg8 = MString(),
                 const MString& arg9 = MString(), const MString& arg10 = MString());

 private:
  // Managed through a raw pointer, so the copy and move members above must keep two strings from
  // ending up with the same buffer.
  char* mText;
  unsigned int mLength;
};

// These are free functions so that a literal can stand on the left. A char on the right has no
// overload here and promotes to int, so it is appended as a number; use += for a single character.
MString operator+(const MString& a, const MString& b);
MString operator+(const MString& a, const char* b);
MString operator+(const char* a, const MString& b);
MString operator+(const MString& a, double value);
MString operator+(const MString& a, int value);
MString operator+(const MString& a, unsigned int value);
bool operator==(const char* a, const MString& b);
bool operator!=(const char* a, const MString& b);
std::ostream& operator<<(std::ostream& out, const MString& text);

OPENMAYA_NAMESPACE_CLOSE
