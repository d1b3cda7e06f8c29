#pragma once
// Parses MEL text into a syntax tree; syntax errors throw SyntaxError with their line.
#include "mel/ast.h"
#include "mel/lexer.h"

namespace mimpl::mel {

// The statements of a whole script, as one Block.
AstPtr parseScript(const std::string& text);

}  // namespace mimpl::mel
