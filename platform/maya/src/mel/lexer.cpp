/*
 * Scans MEL text on demand from a single cursor, the pair of mPos and mLine, which the reading
 * methods share. The accept, expect, peekKeyword and read methods skip blanks and comments before
 * they look, while the bare peek() and atEnd() see the text exactly where the cursor stands. A
 * failed accept() therefore still leaves the cursor past the blanks. Callers look ahead by saving
 * position() and line() and handing both back to rewind(). Errors are thrown as SyntaxError and
 * carry a line number.
 */
#include "mel/lexer.h"

#include <cctype>

namespace mimpl::mel {

bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Keeps a reference, so the string must outlive the lexer.
Lexer::Lexer(const std::string& text) : mText(text) {}

// Answers '\0' past the end, so callers can test characters ahead without a bounds check.
char Lexer::peek(size_t ahead) const { return mPos + ahead < mText.size() ? mText[mPos + ahead] : '\0'; }

void Lexer::advance() {
  if (mPos < mText.size()) {
    if (mText[mPos] == '\n') ++mLine;
    ++mPos;
  }
}

// Both values must come from the same moment: mLine is counted along the way, not derived from
// mPos.
void Lexer::rewind(size_t position, int line) {
  mPos = position;
  mLine = line;
}

void Lexer::fail(const std::string& message) const { throw SyntaxError{mLine, message}; }

void Lexer::skipSpace() {
  for (;;) {
    char c = peek();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      advance();
    } else if (c == '/' && peek(1) == '/') {
      while (!atEnd() && peek() != '\n') advance();
    } else if (c == '/' && peek(1) == '*') {
      // An unterminated comment is reported where it opens, not at the end of the text.
      int startLine = mLine;
      advance();
      advance();
      while (!atEnd() && !(peek() == '*' && peek(1) == '/')) advance();
      if (atEnd()) throw SyntaxError{startLine, "Unterminated comment"};
      advance();
      advance();
    } else {
      return;
    }
  }
}

bool Lexer::accept(const std::string& text) {
  skipSpace();
  // This is a plain prefix test: accept("=") also takes the first half of "==", so callers check
  // for longer operators beforehand.
  if (mText.compare(mPos, text.size(), text) != 0) return false;
  for (size_t i = 0; i < text.size(); ++i) advance();
  return true;
}

void Lexer::expect(const std::string& text) {
  if (!accept(text)) {
    if (atEnd()) fail("Syntax error: unexpected end of input, expected \"" + text + "\"");
    fail("Syntax error: expected \"" + text + "\" before \"" + std::string(1, peek()) + "\"");
  }
}

bool Lexer::peekKeyword(const std::string& word) {
  skipSpace();
  return mText.compare(mPos, word.size(), word) == 0 && !isIdentifierChar(peek(word.size()));
}

bool Lexer::acceptKeyword(const std::string& word) {
  if (!peekKeyword(word)) return false;
  for (size_t i = 0; i < word.size(); ++i) advance();
  return true;
}

bool Lexer::peekIdentifier() {
  skipSpace();
  return isIdentifierStart(peek());
}

std::string Lexer::readIdentifier() {
  skipSpace();
  if (!isIdentifierStart(peek())) fail("Syntax error: expected a name");
  std::string out;
  while (isIdentifierChar(peek())) {
    out += peek();
    advance();
  }
  return out;
}

bool Lexer::peekNumber() {
  skipSpace();
  char c = peek();
  return std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1))));
}

std::string Lexer::readNumber(bool& isFloat) {
  skipSpace();
  std::string out;
  isFloat = false;
  // Hex digits are returned behind a normalized "0x" and isFloat stays false: "0X1F" gives "0x1F".
  if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
    out += "0x";
    advance();
    advance();
    while (std::isxdigit(static_cast<unsigned char>(peek()))) {
      out += peek();
      advance();
    }
    return out;
  }
  while (std::isdigit(static_cast<unsigned char>(peek()))) {
    out += peek();
    advance();
  }
  if (peek() == '.') {
    isFloat = true;
    out += '.';
    advance();
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      out += peek();
      advance();
    }
  }
  // An exponent counts only when a digit follows, with or without a sign: "1e-5" is read whole,
  // while "2em" stops after "2".
  if ((peek() == 'e' || peek() == 'E') &&
      (std::isdigit(static_cast<unsigned char>(peek(1))) ||
       ((peek(1) == '-' || peek(1) == '+') && std::isdigit(static_cast<unsigned char>(peek(2)))))) {
    isFloat = true;
    out += peek();
    advance();
    out += peek();
    advance();
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      out += peek();
      advance();
    }
  }
  return out;
}

std::string Lexer::readString() {
  skipSpace();
  int startLine = mLine;
  if (peek() != '"') fail("Syntax error: expected a string");
  advance();
  std::string out;
  for (;;) {
    if (atEnd()) throw SyntaxError{startLine, "Syntax error: unterminated string"};
    char c = peek();
    advance();
    if (c == '"') break;
    if (c == '\\') {
      if (atEnd()) throw SyntaxError{startLine, "Syntax error: unterminated string"};
      char e = peek();
      advance();
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '\n': break;  // a backslash at the end of a line continues the string
        default: out += e; break;
      }
    } else {
      out += c;
    }
  }
  return out;
}

std::string Lexer::readVariableName() {
  skipSpace();
  if (peek() != '$' || !isIdentifierStart(peek(1))) fail("Syntax error: expected a variable");
  advance();
  std::string out = "$";
  while (isIdentifierChar(peek())) {
    out += peek();
    advance();
  }
  return out;
}

std::string Lexer::readWord() {
  skipSpace();
  std::string out;
  for (;;) {
    char c = peek();
    // Square brackets and points do not end a word, so "a.b[0]" is read in one piece.
    if (c == '\0' || std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == ')' || c == '}' || c == '(' ||
        c == '"' || c == '`' || c == '{' || c == ',')
      break;
    out += c;
    advance();
  }
  // A returned word has consumed at least one character, which keeps loops over arguments moving
  // forward.
  if (out.empty()) fail("Syntax error");
  return out;
}

}  // namespace mimpl::mel
