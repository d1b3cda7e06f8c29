/*
 * Parses JSON text into a tree and remembers where values and keys began, so that later errors can
 * name a line, a column and a path. The constructor runs an event parse: an iterator reports how
 * far it has read, and a recorder builds the tree and fills offset tables keyed by paths such as
 * a.b[2]. Callers then walk the tree through nodes that pair a value with its path, and whose
 * typed accessors throw SourceError at the recorded position on a mismatch. Nodes refer back to
 * the document, so it must outlive them.
 */
#include "mvnar/source_document.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>

namespace mvn::mvnar {

namespace {

// Reads the text one byte at a time for the JSON parser and records how far it has read, so that the
// recorder below knows where the token of each parser event ends.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* base, const char* at, size_t* furthest) : base_(base), at_(at), furthest_(furthest) {}
  reference operator*() const { return *at_; }
  // Copies of the iterator share one counter through the pointer, so progress shows whichever copy
  // the parser advances. Taking the maximum keeps a copy that lags behind from moving the count
  // back.
  CountingIterator& operator++() {
    ++at_;
    *furthest_ = std::max(*furthest_, static_cast<size_t>(at_ - base_));
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* base_;
  const char* at_;
  size_t* furthest_;
};

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':'; }

// Gives the last key of a path: "a.nodes" yields "nodes". A path that ends in an index, such as
// "a.list[2]", yields an empty string, so an object inside an array does not take the array's
// name.
std::string parentContext(const std::string& path) {
  size_t dot = path.find_last_of(".]");
  return dot == std::string::npos ? path : path.substr(dot + 1);
}

// Control characters of a key written as JSON escapes, so that a message stays one readable line.
std::string visible(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20) {
      out += static_cast<char>(c);
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", c);
    out += escape;
  }
  return out;
}

}  // namespace

// The base class is initialised first, so path and message are still intact when the text is
// joined and are moved into the members afterwards. The text reads like "3:14: a.b: message";
// path_ keeps the key unescaped.
SourceError::SourceError(TextPosition position, std::string path, std::string message)
    : std::runtime_error(std::to_string(position.line) + ":" + std::to_string(position.column) + ": " +
                         (path.empty() ? "" : visible(path) + ": ") + message),
      position_(position), path_(std::move(path)), message_(std::move(message)) {}

// Builds the JSON tree from parser events and records the start offset of every value and key. Between
// two tokens there are only blanks and single ',' or ':' characters, so a token starts at the first
// other character after the point where the previous event's token ended.
class PositionRecorder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // The counter is held by reference because it moves on while the parser runs, and each event
  // needs its value at that moment.
  PositionRecorder(SourceDocument& document, const size_t& furthest) : doc_(document), furthest_(furthest) {}

  bool null() { return value(Json(nullptr)); }
  bool boolean(bool v) { return value(Json(v)); }
  bool number_integer(number_integer_t v) { return value(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return value(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return value(Json(v)); }
  bool string(string_t& v) { return value(Json(std::move(v))); }
  // JSON text has no binary values, so this is here to complete the interface the parser expects.
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // The parser reports a key before its value, so the key stored in the parent here is the one
  // place() uses for the next value. A repeated key is refused at its own position, before the
  // value after it is read.
  bool key(string_t& k) {
    Open& parent = stack_.back();
    std::string path = parent.path.empty() ? k : parent.path + "." + k;
    // Besides finding the key, this moves the search start past it; otherwise the value that
    // follows would be located at the key.
    size_t start = tokenStart();
    if (!parent.keys.insert(k).second) {
      static const std::set<std::string> identifierMaps{"inputs", "outputs", "nodes", "groups", "values"};
      const char* what = identifierMaps.count(parentContext(parent.path)) ? "duplicate identifier" : "duplicate key";
      throw SourceError(doc_.positionOf(start), parent.path, std::string(what) + " '" + k + "'");
    }
    doc_.keyOffsets_[path] = start;
    parent.key = k;
    return true;
  }

  // Throws instead of returning, which ends the parse at the first syntax error.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    std::string message = error.what();
    // Drop the library's "[json.exception...] parse error at line L, column C: " prefix.
    size_t colon = message.find(": ");
    if (colon != std::string::npos) message = message.substr(colon + 2);
    // The library counts the characters read, the offending one included, so the offset is one
    // less. A position of 0 stays at the start of the text.
    size_t offset = position == 0 ? 0 : position - 1;
    throw SourceError(doc_.positionOf(offset), "", "JSON syntax error: " + message);
  }

 private:
  // A container that has begun but not ended. The pointer into the tree stays valid because only
  // the innermost open container is appended to, so the storage holding its ancestors cannot move
  // meanwhile. The index serves arrays; the key and the set of seen keys serve objects.
  struct Open {
    Json* value;
    std::string path;
    std::string key;
    size_t index = 0;
    std::set<std::string> keys;
  };

  // The path the next value of the innermost open container gets.
  std::string pendingPathOfNext() const {
    // Needs an open container, and reads the index without advancing it, unlike place().
    const Open& parent = stack_.back();
    if (parent.value->is_array()) return parent.path + "[" + std::to_string(parent.index) + "]";
    return parent.path.empty() ? parent.key : parent.path + "." + parent.key;
  }

  // Call this once per key or value event, since it also moves lastEnd_ to the end of the current
  // token. In {"a": 1} the key starts at 1 and ends at 4; the next search starts at 4, skips the
  // colon and the blank, and finds the value at 6.
  size_t tokenStart() {
    size_t at = lastEnd_;
    while (at < doc_.text_.size() && isSeparator(doc_.text_[at])) ++at;
    // The parser sees the end of a number by reading one character more, so this can lie one past
    // the token. No start is missed, as that character is a blank, a separator or a closing
    // bracket.
    lastEnd_ = furthest_;
    return at;
  }

  // Places a finished or opened value into its parent and records its position; returns it in the tree.
  Json* place(Json v) {
    size_t start = tokenStart();
    // An empty stack means this is the outermost value, which is filed under the empty path.
    if (stack_.empty()) {
      doc_.root_ = std::move(v);
      doc_.valueOffsets_[""] = start;
      return &doc_.root_;
    }
    Open& parent = stack_.back();
    std::string path;
    Json* slot;
    if (parent.value->is_array()) {
      path = parent.path + "[" + std::to_string(parent.index++) + "]";
      parent.value->push_back(std::move(v));
      slot = &parent.value->back();
    } else {
      path = parent.path.empty() ? parent.key : parent.path + "." + parent.key;
      // key() has refused a repeated key, so the member is appended without the ordered map's linear
      // search for it, which would make an object of n members cost n^2.
      auto& members = static_cast<Json::object_t::Container&>(parent.value->get_ref<Json::object_t&>());
      members.emplace_back(parent.key, std::move(v));
      slot = &members.back().second;
    }
    doc_.valueOffsets_[path] = start;
    // Kept for open(), which needs the path of the container it has just placed.
    pendingPath_ = path;
    return slot;
  }

  bool value(Json v) {
    place(std::move(v));
    return true;
  }
  bool open(Json v) {
    // The stack holds the containers already open, so the one that would exceed the limit is
    // refused before it enters the tree.
    if (stack_.size() == MaxSourceNesting) {
      size_t start = tokenStart();
      throw SourceError(doc_.positionOf(start), pendingPathOfNext(),
                        "nesting deeper than " + std::to_string(MaxSourceNesting) + " levels");
    }
    Json* slot = place(std::move(v));
    // place() does not set pendingPath_ for the root, so the root's empty path is supplied here.
    stack_.push_back(Open{slot, stack_.empty() ? std::string() : pendingPath_, {}, 0, {}});
    return true;
  }
  bool close() {
    stack_.pop_back();
    // Closing brackets are not separators, so the search must resume after them. Without this, the
    // token after a nested container would be located at its bracket.
    lastEnd_ = furthest_;
    return true;
  }

  SourceDocument& doc_;
  const size_t& furthest_;
  // Offset from which the search for the next token starts.
  size_t lastEnd_ = 0;
  std::vector<Open> stack_;
  std::string pendingPath_;
};

SourceDocument::SourceDocument(std::string text) : text_(std::move(text)) {
  // The line table must be complete before parsing, because errors thrown during the parse already
  // turn offsets into positions. The leading 0 guarantees that an offset has a line start at or
  // before it.
  lineStarts_.push_back(0);
  for (size_t k = 0; k < text_.size(); ++k)
    if (text_[k] == '\n') lineStarts_.push_back(k + 1);
  size_t furthest = 0;
  const char* base = text_.data();
  CountingIterator first(base, base, &furthest), last(base, base + text_.size(), &furthest);
  PositionRecorder recorder(*this, furthest);
  // The result needs no check: a syntax error leaves the constructor as an exception from
  // parse_error().
  Json::sax_parse(first, last, &recorder);
}

TextPosition SourceDocument::positionOf(size_t offset) const {
  auto line = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - 1;
  return {static_cast<int>(line - lineStarts_.begin()) + 1, static_cast<int>(offset - *line) + 1};
}

// A path that was not recorded gives a default position instead of an error.
TextPosition SourceDocument::valuePosition(const std::string& path) const {
  auto it = valueOffsets_.find(path);
  return it == valueOffsets_.end() ? TextPosition{} : positionOf(it->second);
}

// The root and array elements have no key, so they fall back to the position of the value.
TextPosition SourceDocument::keyPosition(const std::string& path) const {
  auto it = keyOffsets_.find(path);
  return it == keyOffsets_.end() ? valuePosition(path) : positionOf(it->second);
}

SourceNode SourceDocument::root() const { return SourceNode(*this, root_, ""); }

const char* jsonKindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::null: return "null";
    default: return "an unsupported value";
  }
}

// Must join paths just as PositionRecorder does, or the position lookups would miss.
std::string SourceNode::childPath(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

void SourceNode::fail(const std::string& message) const { throw SourceError(position(), path_, message); }

// Points at the key instead of its value, for errors about the key itself or its meaning.
void SourceNode::failKey(const std::string& key, const std::string& message) const {
  std::string path = childPath(key);
  throw SourceError(document_->keyPosition(path), path, message);
}

// A missing key is an ordinary result, while asking something other than an object for a key is an
// error.
std::optional<SourceNode> SourceNode::find(const std::string& key) const {
  if (!isObject()) fail(std::string("expected an object, found ") + jsonKindName(*value_));
  auto it = value_->find(key);
  if (it == value_->end()) return std::nullopt;
  return SourceNode(*document_, *it, childPath(key));
}

SourceNode SourceNode::member(const std::string& key) const {
  auto found = find(key);
  // An absent key has no position of its own, so the error points at the object that lacks it.
  if (!found) fail("missing key '" + key + "'");
  return *found;
}

std::vector<std::pair<std::string, SourceNode>> SourceNode::members() const {
  if (!isObject()) fail(std::string("expected an object, found ") + jsonKindName(*value_));
  std::vector<std::pair<std::string, SourceNode>> out;
  for (auto it = value_->begin(); it != value_->end(); ++it)
    out.emplace_back(it.key(), SourceNode(*document_, it.value(), childPath(it.key())));
  return out;
}

// Reports the first unknown key in document order, at the position of that key.
void SourceNode::allowKeys(std::initializer_list<const char*> allowed) const {
  if (!isObject()) fail(std::string("expected an object, found ") + jsonKindName(*value_));
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; });
    if (!known) failKey(it.key(), "unknown key '" + it.key() + "'");
  }
}

std::vector<SourceNode> SourceNode::elements() const {
  if (!isArray()) fail(std::string("expected an array, found ") + jsonKindName(*value_));
  std::vector<SourceNode> out;
  for (size_t k = 0; k < value_->size(); ++k)
    out.emplace_back(*document_, (*value_)[k], path_ + "[" + std::to_string(k) + "]");
  return out;
}

std::string SourceNode::string() const {
  if (!isString()) fail(std::string("expected a string, found ") + jsonKindName(*value_));
  const std::string& text = value_->get_ref<const std::string&>();
  // The description is XML, which cannot carry these even as references; a NUL would also cut the text
  // short in the description but not in the assembly.
  for (unsigned char c : text)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      char code[8];
      std::snprintf(code, sizeof code, "U+%04X", c);
      fail(std::string("a text cannot hold the control character ") + code);
    }
  return text;
}

double SourceNode::number() const {
  if (!isNumber()) fail(std::string("expected a number, found ") + jsonKindName(*value_));
  return value_->get<double>();
}

int32_t SourceNode::int32() const {
  if (!isInteger()) fail(std::string("expected an integer, found ") + jsonKindName(*value_));
  // The parser stores non-negative integers as unsigned and negative ones as signed, so each kind
  // gets its own range check. Read as signed, 18446744073709551615 would become -1 and pass.
  if (value_->is_number_unsigned()) {
    auto v = value_->get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) fail("integer out of range");
    return static_cast<int32_t>(v);
  }
  auto v = value_->get<int64_t>();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    fail("integer out of range");
  return static_cast<int32_t>(v);
}

uint32_t SourceNode::uint32() const {
  if (!isInteger()) fail(std::string("expected an integer, found ") + jsonKindName(*value_));
  // is_number_integer() is also true for unsigned values; the second test narrows this to signed
  // ones, which alone can be negative.
  if (value_->is_number_integer() && !value_->is_number_unsigned() && value_->get<int64_t>() < 0)
    fail("integer out of range");
  auto v = value_->get<uint64_t>();
  if (v > std::numeric_limits<uint32_t>::max()) fail("integer out of range");
  return static_cast<uint32_t>(v);
}

bool SourceNode::boolean() const {
  if (!value_->is_boolean()) fail(std::string("expected true or false, found ") + jsonKindName(*value_));
  return value_->get<bool>();
}

// The fallback applies to an absent key. A value that is present but not a string, null included,
// still fails.
std::string SourceNode::stringOr(const std::string& key, const std::string& fallback) const {
  auto found = find(key);
  return found ? found->string() : fallback;
}

}  // namespace mvn::mvnar
