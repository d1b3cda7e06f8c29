#pragma once
// Character-level scanning of MEL text. MEL needs two lexical modes (expressions, and the words of
// command arguments such as "file1.outColor" or "-type"), so the parser asks for the token kind it
// expects at the current position instead of reading a fixed token stream.
#include <string>

namespace mimpl::mel {

struct SyntaxError {
  int line;
  std::string message;
};

class Lexer {
 public:
  explicit Lexer(const std::string& text);

  // Skips blanks, newlines and comments.
  void skipSpace();
  bool atEnd() const { return mPos >= mText.size(); }
  char peek(size_t ahead = 0) const;
  int line() const { return mLine; }
  size_t position() const { return mPos; }
  void rewind(size_t position, int line);
  // Consumes `text` (after skipping space) when it comes next.
  bool accept(const std::string& text);
  void expect(const std::string& text);
  // True when an identifier equal to `word` comes next (not followed by an identifier character).
  bool peekKeyword(const std::string& word);
  bool acceptKeyword(const std::string& word);

  bool peekIdentifier();
  std::string readIdentifier();
  bool peekNumber();
  // Reads an integer or float literal; `isFloat` tells which.
  std::string readNumber(bool& isFloat);
  std::string readString();
  std::string readVariableName();
  // A bare word of a command argument: runs to a blank or one of ; ) } ( " `.
  std::string readWord();

  [[noreturn]] void fail(const std::string& message) const;

 private:
  void advance();
  const std::string& mText;
  size_t mPos = 0;
  int mLine = 1;
};

bool isIdentifierStart(char c);
bool isIdentifierChar(char c);

}  // namespace mimpl::mel
