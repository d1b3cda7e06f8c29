#pragma once
// The syntax tree of a MEL script: one node type with a kind, a line, a text and children.
#include "mel/value.h"

#include <memory>
#include <string>
#include <vector>

namespace mimpl::mel {

enum class Kind {
  // expressions
  Literal,     // value
  Variable,    // text = "$name"; kids[0] = index (optional)
  ArrayLiteral,
  Call,        // text = name; kids = arguments (function-call form)
  Command,     // text = name; kids = arguments (command form: Flag, Word or expressions)
  Flag,        // text = flag name without "-"
  Word,        // a bare word, a string
  Backtick,    // kids[0] = Command or Call
  Unary,       // text = "-", "!"
  Binary,      // text = operator
  Assign,      // text = "=", "+=", ...; kids[0] = Variable, kids[1] = value
  Increment,   // text = "++" or "--"; number = 1 for prefix; kids[0] = Variable
  Ternary,
  // statements
  Block,
  ExpressionStatement,
  If,          // kids: condition, then, [else]
  While,       // kids: condition, body
  DoWhile,     // kids: body, condition
  For,         // kids: init (Block), condition (or empty Block), step (Block), body
  ForIn,       // text = "$var"; kids: array expression, body
  Return,      // kids: [value]
  Break,
  Continue,
  Declaration, // text = type name; flag global; kids = Declarator
  Declarator,  // text = "$name"; array flag; kids: [size or empty Block], [initial value]
  Proc,        // text = name; flag global; returnType; params
  Switch       // not produced
};

struct Parameter {
  std::string name;
  Type type;
};

struct AstNode {
  Kind kind;
  int line = 0;
  std::string text;
  Value value;
  bool flag = false;   // global for declarations and procs; array for declarators; prefix for increments
  Type declaredType = Type::None;
  std::vector<Parameter> parameters;
  std::vector<std::unique_ptr<AstNode>> kids;
};

using AstPtr = std::unique_ptr<AstNode>;

}  // namespace mimpl::mel
