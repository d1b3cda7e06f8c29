// A JSON document that remembers where each value and key stands in the text, so that errors found
// while compiling it can name their line, column and path (such as "graphs[0].nodes.grain.scale").
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace mvn::mvnar {

using Json = nlohmann::ordered_json;

struct TextPosition {
  int line = 0;    // 1-based; 0 when unknown
  int column = 0;  // 1-based, in bytes
};

// A fault in a source file: where it is and what is wrong. what() gives "LINE:COLUMN: PATH: MESSAGE".
class SourceError : public std::runtime_error {
 public:
  SourceError(TextPosition position, std::string path, std::string message);
  const TextPosition& position() const { return position_; }
  const std::string& path() const { return path_; }
  const std::string& message() const { return message_; }

 private:
  TextPosition position_;
  std::string path_;
  std::string message_;
};

class SourceNode;

// Arrays and objects nested deeper than this fail: no real source comes near it, and a limit keeps
// hostile text from exhausting memory or the stack of whatever walks the tree.
constexpr size_t MaxSourceNesting = 256;

class SourceDocument {
 public:
  // Parses the whole text; throws SourceError on a syntax error, a key that repeats in an object or
  // nesting deeper than MaxSourceNesting.
  explicit SourceDocument(std::string text);
  SourceDocument(const SourceDocument&) = delete;
  SourceDocument& operator=(const SourceDocument&) = delete;

  SourceNode root() const;
  TextPosition valuePosition(const std::string& path) const;
  TextPosition keyPosition(const std::string& path) const;

 private:
  friend class PositionRecorder;
  TextPosition positionOf(size_t offset) const;

  std::string text_;
  std::vector<size_t> lineStarts_;
  Json root_;
  std::map<std::string, size_t> valueOffsets_;
  std::map<std::string, size_t> keyOffsets_;
};

// A value of a SourceDocument with its path. Accessors throw SourceError at the value's position.
class SourceNode {
 public:
  SourceNode(const SourceDocument& document, const Json& value, std::string path)
      : document_(&document), value_(&value), path_(std::move(path)) {}

  const Json& json() const { return *value_; }
  const std::string& path() const { return path_; }
  TextPosition position() const { return document_->valuePosition(path_); }

  bool isObject() const { return value_->is_object(); }
  bool isArray() const { return value_->is_array(); }
  bool isString() const { return value_->is_string(); }
  bool isNumber() const { return value_->is_number(); }
  bool isInteger() const { return value_->is_number_integer(); }

  // Object access. The node must be an object.
  std::optional<SourceNode> find(const std::string& key) const;
  SourceNode member(const std::string& key) const;  // fails when absent
  std::vector<std::pair<std::string, SourceNode>> members() const;
  // Fails at the first key that is not among `allowed`.
  void allowKeys(std::initializer_list<const char*> allowed) const;
  // Array access. The node must be an array.
  std::vector<SourceNode> elements() const;

  std::string string() const;  // fails on control characters other than tab and line breaks
  double number() const;
  int32_t int32() const;
  uint32_t uint32() const;
  bool boolean() const;
  // An object's member read with a fallback when absent.
  std::string stringOr(const std::string& key, const std::string& fallback) const;

  [[noreturn]] void fail(const std::string& message) const;
  [[noreturn]] void failKey(const std::string& key, const std::string& message) const;

 private:
  std::string childPath(const std::string& key) const;

  const SourceDocument* document_;
  const Json* value_;
  std::string path_;
};

// The text of a JSON value kind for messages ("a string", "an object", ...).
const char* jsonKindName(const Json& value);

}  // namespace mvn::mvnar
