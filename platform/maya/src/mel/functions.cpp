/*
 * Implements the built-in functions that scripts call by name, such as string, array, path and
 * maths helpers. They live in one table that maps a name to its accepted argument count and a
 * body; callFunction looks the name up, checks the count and runs the body, so the bodies index
 * their arguments without checking. Arguments are converted to the type a body needs, and the
 * result comes back as a new Value. Problems a script can cause, such as a wrong count, a bad
 * pattern or an oversized result, are thrown as FunctionError.
 */
#include "mel/functions.h"

#include "dg/scene.h"
#include "scene/mawriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>

namespace mimpl::mel {

namespace {

using Arguments = std::vector<Value>;
// Both limits are inclusive. callFunction enforces them before `body` runs, so a body may read
// a[0] up to a[minimum - 1] freely.
struct Function {
  size_t minimum, maximum;
  std::function<Value(const Arguments&)> body;
};

// Regular expressions backtrack recursively: longer subjects are refused instead of risking the stack.
constexpr size_t kMaxRegexSubject = 16384;
// Results that would be larger are refused before they are built, as the interpreter refuses values.
constexpr size_t kMaxResultBytes = size_t(64) << 20;

// Called with a size worked out in advance, before the string is built. The limit is 64 * 1048576
// = 67108864 bytes, and a result of exactly that size still passes.
void checkSize(const std::string& name, size_t bytes) {
  if (bytes > kMaxResultBytes) throw FunctionError{name + ": Out of memory."};
}

// Takes the subject just to check its length, so a caller cannot get a regex without passing that
// limit. Patterns use the POSIX extended syntax, and a malformed one becomes a FunctionError, so
// callers need not handle std::regex_error.
std::regex compile(const std::string& name, const std::string& pattern, const std::string& subject) {
  if (subject.size() > kMaxRegexSubject) throw FunctionError{name + ": the string is too long for a regular expression."};
  try {
    return std::regex(pattern, std::regex::extended);
  } catch (const std::regex_error&) {
    throw FunctionError{name + ": invalid regular expression \"" + pattern + "\"."};
  }
}

std::string strip(const std::string& s) {
  const char* blanks = " \t\n\r\f\v";
  size_t first = s.find_first_not_of(blanks);
  // Text made of blanks alone has no first character to keep; without this return, substr would
  // get npos as its start and throw.
  if (first == std::string::npos) return "";
  // Blanks inside the text stay: "  a b " has its first kept character at 2 and its last at 4, so
  // 3 characters are taken.
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// compare shortens the range to what `s` has, so a string shorter than the prefix compares unequal
// instead of failing.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool endsWith(const std::string& s, const std::string& suffix) {
  // The size test must come first, or the unsigned subtraction would wrap for a suffix longer than
  // the string.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> strings(const Value& v) {
  if (v.type == Type::StringArray) return v.sa;
  return v.asStrings();
}

// Gives an integer just when the arguments were integers throughout: min(2, 3) is the int 2, but
// min(2, 3.0) is the float 2. One float argument is enough to make the result a float.
Value number(double v, const Arguments& a) {
  bool integral = std::all_of(a.begin(), a.end(), [](const Value& x) { return x.type == Type::Int; });
  return integral ? Value::ofInt(static_cast<long long>(v)) : Value::ofFloat(v);
}

// The parameter type also picks the double overload of functions such as std::floor. The result is
// a float even for an integer argument.
Value floatOf(double (*f)(double), const Arguments& a) { return Value::ofFloat(f(a[0].asFloat())); }

// The table is built at the first call and then kept for the life of the program, so references
// and iterators into it stay valid.
const std::map<std::string, Function>& functions() {
  static const std::map<std::string, Function> table = {
      {"size", {1, 1, [](const Arguments& a) { return Value::ofInt(static_cast<long long>(a[0].size())); }}},
      {"substring", {3, 3, [](const Arguments& a) {
         std::string s = a[0].asString();
         // Positions count from 1 and include both ends: substring("hello", 2, 4) takes 3
         // characters from offset 1, "ell". Ends outside the string are pulled in, so 0 to 99
         // gives the whole string, while a reversed range such as 4 to 2 gives "".
         long long from = std::max(a[1].asInt(), 1LL), to = std::min(a[2].asInt(), static_cast<long long>(s.size()));
         return Value::ofString(to >= from ? s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)) : "");
       }}},
      {"strcmp", {2, 2, [](const Arguments& a) {
         int c = a[0].asString().compare(a[1].asString());
         // compare promises just the sign of its result, so it is reduced to -1, 0 or 1.
         return Value::ofInt(c < 0 ? -1 : c > 0 ? 1 : 0);
       }}},
      {"tolower", {1, 1, [](const Arguments& a) {
         std::string s = a[0].asString();
         // The cast to unsigned char is required: tolower has undefined behaviour for negative
         // values, which bytes above 127 have where char is signed.
         for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         return Value::ofString(s);
       }}},
      {"toupper", {1, 1, [](const Arguments& a) {
         std::string s = a[0].asString();
         for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return Value::ofString(s);
       }}},
      {"capitalizeString", {1, 1, [](const Arguments& a) {
         std::string s = a[0].asString();
         if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
         return Value::ofString(s);
       }}},
      {"getenv", {1, 1, [](const Arguments& a) {
         const char* value = std::getenv(a[0].asString().c_str());
         // An unset variable cannot be told from one set to an empty value; a null pointer must
         // not reach the string.
         return Value::ofString(value ? value : "");
       }}},
      {"gmatch", {2, 2, [](const Arguments& a) {
         return Value::ofInt(wildcardMatch(a[1].asString().c_str(), a[0].asString().c_str()));
       }}},
      // match(REGEX, STRING): the first part of STRING that REGEX matches, "" when none.
      {"match", {2, 2, [](const Arguments& a) {
         // Needs to be a named variable: the match results hold iterators into it, and str(0)
         // reads through them after the search.
         std::string subject = a[1].asString();
         std::smatch found;
         std::regex re = compile("match", a[0].asString(), subject);
         return Value::ofString(std::regex_search(subject, found, re) ? found.str(0) : "");
       }}},
      // substitute(REGEX, STRING, REPLACEMENT): the first match replaced.
      {"substitute", {3, 3, [](const Arguments& a) {
         std::string subject = a[1].asString();
         std::smatch found;
         std::regex re = compile("substitute", a[0].asString(), subject);
         if (!std::regex_search(subject, found, re)) return Value::ofString(subject);
         // Joined by hand, so the replacement is literal text; "$1" or "&" in it has no special
         // meaning.
         return Value::ofString(found.prefix().str() + a[2].asString() + found.suffix().str());
       }}},
      // substituteAllString(STRING, OLD, NEW): every occurrence of the text OLD replaced.
      {"substituteAllString", {3, 3, [](const Arguments& a) {
         std::string s = a[0].asString(), before = a[1].asString(), after = a[2].asString();
         // An empty OLD would be found at every position without moving forward, so the loops
         // below would not end.
         if (before.empty()) return Value::ofString(s);
         size_t count = 0;
         // Counts matches without overlap, just as the replacing loop below does: in "aaa", OLD
         // "aa" occurs once.
         for (size_t at = s.find(before); at != std::string::npos; at = s.find(before, at + before.size())) ++count;
         // Only a longer replacement can enlarge the text, and the test also keeps the unsigned
         // difference from wrapping. With 10 bytes, 3 matches and a change from 1 to 4 bytes the
         // result needs 10 + 3 * 3 = 19.
         if (after.size() > before.size()) checkSize("substituteAllString", s.size() + count * (after.size() - before.size()));
         std::string out;
         size_t at = 0;
         for (size_t next; (next = s.find(before, at)) != std::string::npos; at = next + before.size())
           out += s.substr(at, next - at) + after;
         // Adds what follows the last match; with no match this is the whole string.
         return Value::ofString(out + s.substr(at));
       }}},
      {"strip", {1, 1, [](const Arguments& a) { return Value::ofString(strip(a[0].asString())); }}},
      // The text with what a MEL string literal escapes escaped, without the quotes around it.
      {"encodeString", {1, 1, [](const Arguments& a) {
         std::string quoted = melQuote(a[0].asString());
         return Value::ofString(quoted.substr(1, quoted.size() - 2));
       }}},
      {"startsWith", {2, 2, [](const Arguments& a) { return Value::ofInt(startsWith(a[0].asString(), a[1].asString())); }}},
      {"endsWith", {2, 2, [](const Arguments& a) { return Value::ofInt(endsWith(a[0].asString(), a[1].asString())); }}},
      {"startString", {2, 2, [](const Arguments& a) {
         std::string s = a[0].asString();
         // The count is held between 0 and the length, so a negative count gives "" and a large
         // one the whole string.
         return Value::ofString(s.substr(0, static_cast<size_t>(std::clamp(a[1].asInt(), 0LL, static_cast<long long>(s.size())))));
       }}},
      {"endString", {2, 2, [](const Arguments& a) {
         std::string s = a[0].asString();
         size_t n = static_cast<size_t>(std::clamp(a[1].asInt(), 0LL, static_cast<long long>(s.size())));
         // The clamped count keeps this offset in range: for "hello" and 2 it starts at 3 and
         // gives "lo".
         return Value::ofString(s.substr(s.size() - n));
       }}},
      {"stringArrayContains", {2, 2, [](const Arguments& a) {
         auto items = strings(a[1]);
         return Value::ofInt(std::find(items.begin(), items.end(), a[0].asString()) != items.end());
       }}},
      {"stringArrayCount", {2, 2, [](const Arguments& a) {
         auto items = strings(a[1]);
         return Value::ofInt(std::count(items.begin(), items.end(), a[0].asString()));
       }}},
      // stringArrayRemove(ITEMS, FROM): FROM without any of ITEMS.
      {"stringArrayRemove", {2, 2, [](const Arguments& a) {
         // The kept items retain their order and their repeats.
         auto drop = strings(a[0]);
         std::vector<std::string> out;
         for (auto& s : strings(a[1]))
           if (std::find(drop.begin(), drop.end(), s) == drop.end()) out.push_back(s);
         return Value::ofStringArray(out);
       }}},
      {"stringArrayRemoveDuplicates", {1, 1, [](const Arguments& a) {
         std::vector<std::string> out;
         // The first occurrence is kept and the order preserved: b, a, b becomes b, a.
         for (auto& s : strings(a[0]))
           if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
         return Value::ofStringArray(out);
       }}},
      {"stringArrayToString", {2, 2, [](const Arguments& a) {
         std::string out, separator = a[1].asString();
         auto items = strings(a[0]);
         // Allows one separator per item, one more than is used, so the estimate is never below
         // the real length.
         size_t bytes = items.size() * separator.size();
         for (auto& item : items) bytes += item.size();
         checkSize("stringArrayToString", bytes);
         for (size_t k = 0; k < items.size(); ++k) out += (k ? separator : "") + items[k];
         return Value::ofString(out);
       }}},
      // stringToStringArray(STRING, SEPARATORS): the pieces between separator characters, empty ones left out.
      {"stringToStringArray", {2, 2, [](const Arguments& a) {
         std::string s = a[0].asString(), separators = a[1].asString();
         std::vector<std::string> out;
         size_t at = 0;
         while (at <= s.size()) {
           // Each character of SEPARATORS splits by itself. With none given, the whole string is a
           // single piece.
           size_t next = separators.empty() ? std::string::npos : s.find_first_of(separators, at);
           if (next == std::string::npos) next = s.size();
           if (next > at) out.push_back(s.substr(at, next - at));
           // Steps over the separator. For "a,,b" the pieces start at 0, 2 and 3; the one at 2 is
           // empty and skipped. After the last piece `at` becomes size + 1, which ends the loop.
           at = next + 1;
         }
         return Value::ofStringArray(out);
       }}},
      {"sort", {1, 1, [](const Arguments& a) {
         // Sorts a copy, so the argument keeps its order. Sorting the three vectors in turn avoids
         // a choice by element type.
         Value v = a[0];
         if (!v.isArray()) throw FunctionError{"sort: the argument must be an array."};
         std::sort(v.ia.begin(), v.ia.end());
         std::sort(v.fa.begin(), v.fa.end());
         std::sort(v.sa.begin(), v.sa.end());
         return v;
       }}},
      // basename(PATH, SUFFIX): the last path component, without SUFFIX when it ends so.
      {"basename", {2, 2, [](const Arguments& a) {
         std::string path = a[0].asString(), suffix = a[1].asString();
         while (path.size() > 1 && path.back() == '/') path.pop_back();
         // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
         std::string base = path.substr(path.find_last_of('/') + 1);
         // The suffix must be shorter than the name, so a file called just ".ma" is not reduced to
         // nothing. "/a/b.ma/" with ".ma" loses its final slash above and gives "b".
         if (!suffix.empty() && base.size() > suffix.size() && endsWith(base, suffix)) base.resize(base.size() - suffix.size());
         return Value::ofString(base);
       }}},
      {"dirname", {1, 1, [](const Arguments& a) {
         std::string path = a[0].asString();
         while (path.size() > 1 && path.back() == '/') path.pop_back();
         size_t slash = path.find_last_of('/');
         // "/a/b/" gives "/a", "/a" gives "/" because its slash is the root itself, and a bare "a"
         // gives "".
         return Value::ofString(slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash));
       }}},
      {"fromNativePath", {1, 1, [](const Arguments& a) {
         std::string s = a[0].asString();
         std::replace(s.begin(), s.end(), '\\', '/');
         return Value::ofString(s);
       }}},
      {"toNativePath", {1, 1, [](const Arguments& a) { return Value::ofString(a[0].asString()); }}},
      {"abs", {1, 1, [](const Arguments& a) { return number(std::fabs(a[0].asFloat()), a); }}},
      {"sign", {1, 1, [](const Arguments& a) {
         double v = a[0].asFloat();
         return number(v > 0 ? 1 : v < 0 ? -1 : 0, a);
       }}},
      {"min", {2, 2, [](const Arguments& a) { return number(std::min(a[0].asFloat(), a[1].asFloat()), a); }}},
      {"max", {2, 2, [](const Arguments& a) { return number(std::max(a[0].asFloat(), a[1].asFloat()), a); }}},
      // clamp(LOW, HIGH, VALUE)
      {"clamp", {3, 3, [](const Arguments& a) {
         // The upper limit is applied last, so HIGH wins if the limits are reversed: clamp(5, 1,
         // 3) goes to 5 and then to 1.
         return number(std::min(std::max(a[2].asFloat(), a[0].asFloat()), a[1].asFloat()), a);
       }}},
      {"floor", {1, 1, [](const Arguments& a) { return floatOf(std::floor, a); }}},
      {"ceil", {1, 1, [](const Arguments& a) { return floatOf(std::ceil, a); }}},
      {"trunc", {1, 1, [](const Arguments& a) { return floatOf(std::trunc, a); }}},
      {"sqrt", {1, 1, [](const Arguments& a) { return floatOf(std::sqrt, a); }}},
      {"exp", {1, 1, [](const Arguments& a) { return floatOf(std::exp, a); }}},
      {"log", {1, 1, [](const Arguments& a) { return floatOf(std::log, a); }}},
      {"log10", {1, 1, [](const Arguments& a) { return floatOf(std::log10, a); }}},
      {"sin", {1, 1, [](const Arguments& a) { return floatOf(std::sin, a); }}},
      {"cos", {1, 1, [](const Arguments& a) { return floatOf(std::cos, a); }}},
      {"tan", {1, 1, [](const Arguments& a) { return floatOf(std::tan, a); }}},
      {"atan2", {2, 2, [](const Arguments& a) { return Value::ofFloat(std::atan2(a[0].asFloat(), a[1].asFloat())); }}},
      {"pow", {2, 2, [](const Arguments& a) { return Value::ofFloat(std::pow(a[0].asFloat(), a[1].asFloat())); }}},
      {"fmod", {2, 2, [](const Arguments& a) { return Value::ofFloat(std::fmod(a[0].asFloat(), a[1].asFloat())); }}},
      {"deg_to_rad", {1, 1, [](const Arguments& a) { return Value::ofFloat(a[0].asFloat() * M_PI / 180.0); }}},
      {"rad_to_deg", {1, 1, [](const Arguments& a) { return Value::ofFloat(a[0].asFloat() * 180.0 / M_PI); }}},
  };
  return table;
}

}  // namespace

bool isFunction(const std::string& name) { return functions().count(name) != 0; }

// Returns false, with `result` untouched, for a name not in the table, so the caller can tell an
// unknown function from a failing one. A wrong count throws instead.
bool callFunction(const std::string& name, const std::vector<Value>& arguments, Value& result) {
  auto it = functions().find(name);
  if (it == functions().end()) return false;
  if (arguments.size() < it->second.minimum || arguments.size() > it->second.maximum)
    throw FunctionError{"Wrong number of arguments on call to " + name + "."};
  // Assigned after the body has returned, so a body that throws leaves the caller's previous
  // result in place.
  result = it->second.body(arguments);
  return true;
}

}  // namespace mimpl::mel
