/*
 * Turns MEL text into a syntax tree by recursive descent. script() collects statements;
 * statement() picks a form from the next word and hands conditions and values to expression(),
 * which descends through assignment(), ternary(), binary() and unary() to primary(). A statement
 * that starts with a plain name is either an expression or a command with blank-separated
 * arguments, and parenthesisEndsCall() decides the doubtful case by scanning ahead and rewinding.
 * The methods share one Lexer, so each starts where the previous one stopped, and a depth counter
 * that limits nesting. There is no recovery: a syntax error ends the parse.
 */
#include "mel/parser.h"

#include "mel/stackguard.h"

#include <cctype>
#include <cstdlib>

namespace mimpl::mel {

namespace {

// Nesting of blocks, parentheses and operator chains: far beyond real scripts, well within the stack
// that parsing and running such a tree needs.
const int kMaxNesting = 1000;

const char* const kTypeNames[] = {"int", "float", "string", "vector", "matrix"};
// Words that command() refuses as command names, so that a stray "else" is an error instead of a
// command.
const char* const kKeywords[] = {"if", "else", "while", "do", "for", "in", "return", "break", "continue",
                                 "proc", "global", "int", "float", "string", "vector", "matrix", "switch", "case"};

class Parser {
 public:
  explicit Parser(const std::string& text) : lx(text) {}

  AstPtr script() {
    auto block = make(Kind::Block);
    lx.skipSpace();
    while (!lx.atEnd()) {
      block->kids.push_back(statement());
      lx.skipSpace();
    }
    return block;
  }

 private:
  Lexer lx;
  int depth = 0;

  // Counts one level for as long as the guard lives. When the constructor throws, the destructor
  // does not run and depth stays raised, but the error ends the parse anyway.
  struct DepthGuard {
    Parser& p;
    explicit DepthGuard(Parser& parser) : p(parser) {
      if (++p.depth > kMaxNesting || stackNearlyExhausted()) p.lx.fail("Syntax error: nesting too deep");
    }
    ~DepthGuard() { --p.depth; }
  };

  // The node gets the line the lexer has reached at this moment; call() and command(), whose name
  // was read earlier, overwrite it.
  AstPtr make(Kind kind) {
    auto n = std::make_unique<AstNode>();
    n->kind = kind;
    n->line = lx.line();
    return n;
  }

  // Consumes no word. "vector" and "matrix" also answer true, so that a declaration with them
  // reaches readType() and gets its specific message; the Type::String stored for them is not used
  // then.
  bool peekType(Type* type = nullptr, bool* isMatrix = nullptr) {
    for (const char* t : kTypeNames) {
      if (lx.peekKeyword(t)) {
        std::string name = t;
        if (type) *type = name == "int" ? Type::Int : name == "float" ? Type::Float : Type::String;
        if (isMatrix) *isMatrix = name == "vector" || name == "matrix";
        return true;
      }
    }
    return false;
  }

  Type readType() {
    Type base = Type::None;
    bool unsupported = false;
    if (!peekType(&base, &unsupported)) lx.fail("Syntax error: expected a type");
    std::string name = lx.readIdentifier();
    if (unsupported) lx.fail("The type \"" + name + "\" is not supported");
    return base;
  }

  static Type arrayOf(Type t) {
    return t == Type::Int ? Type::IntArray : t == Type::Float ? Type::FloatArray : Type::StringArray;
  }

  // A semicolon may be missing before "}" or at the end of the text; the "}" is left for block()
  // to consume.
  void endStatement() {
    lx.skipSpace();
    if (lx.accept(";")) return;
    if (lx.atEnd() || lx.peek() == '}') return;
    lx.fail("Syntax error");
  }

  // Tries the forms in a fixed order: the keywords must come before the plain-name branch, which
  // would otherwise take "if" or "return" for a command name.
  AstPtr statement() {
    DepthGuard guard(*this);
    lx.skipSpace();
    if (lx.accept(";")) return make(Kind::Block);
    if (lx.peek() == '{') return block();
    if (lx.peekKeyword("if")) return ifStatement();
    if (lx.peekKeyword("while")) return whileStatement();
    if (lx.peekKeyword("do")) return doStatement();
    if (lx.peekKeyword("for")) return forStatement();
    if (lx.acceptKeyword("return")) {
      auto n = make(Kind::Return);
      lx.skipSpace();
      if (lx.peek() != ';' && lx.peek() != '}' && !lx.atEnd()) n->kids.push_back(expression());
      endStatement();
      return n;
    }
    if (lx.acceptKeyword("break")) {
      endStatement();
      return make(Kind::Break);
    }
    if (lx.acceptKeyword("continue")) {
      endStatement();
      return make(Kind::Continue);
    }
    if (lx.peekKeyword("switch")) lx.fail("The switch statement is not supported");
    bool global = false;
    size_t mark = lx.position();
    int markLine = lx.line();
    if (lx.acceptKeyword("global")) global = true;
    if (lx.peekKeyword("proc")) return proc(global);
    if (peekType()) return declaration(global);
    if (global) {
      lx.rewind(mark, markLine);
      lx.fail("Syntax error: \"global\" must be followed by a declaration or a proc");
    }
    if (lx.peekIdentifier()) {
      size_t start = lx.position();
      int startLine = lx.line();
      std::string name = lx.readIdentifier();
      lx.skipSpace();
      char next = lx.peek();
      // print("a"); is a call, since ";" follows the parenthesis, and is parsed again as an
      // expression. setAttr ($p) 1; is a command, since "1" follows. A name before a single "="
      // also goes the expression way, where it is rejected, instead of becoming a command with "="
      // as an argument.
      bool callForm = next == '(' && parenthesisEndsCall();
      bool assignmentLike = next == '=' && lx.peek(1) != '=';
      if (!callForm && !assignmentLike) {
        auto n = command(name, startLine);
        endStatement();
        return n;
      }
      lx.rewind(start, startLine);
    }
    auto n = make(Kind::ExpressionStatement);
    n->kids.push_back(expression());
    endStatement();
    return n;
  }

  AstPtr block() {
    auto n = make(Kind::Block);
    lx.expect("{");
    for (;;) {
      lx.skipSpace();
      if (lx.atEnd()) lx.fail("Syntax error: missing \"}\"");
      if (lx.accept("}")) break;
      n->kids.push_back(statement());
    }
    return n;
  }

  AstPtr ifStatement() {
    auto n = make(Kind::If);
    lx.acceptKeyword("if");
    lx.expect("(");
    n->kids.push_back(expression());
    lx.expect(")");
    n->kids.push_back(statement());
    // An "else" is taken by the innermost open "if", because the nested statement() looks for it
    // first.
    if (lx.acceptKeyword("else")) n->kids.push_back(statement());
    return n;
  }

  AstPtr whileStatement() {
    auto n = make(Kind::While);
    lx.acceptKeyword("while");
    lx.expect("(");
    n->kids.push_back(expression());
    lx.expect(")");
    n->kids.push_back(statement());
    return n;
  }

  AstPtr doStatement() {
    auto n = make(Kind::DoWhile);
    lx.acceptKeyword("do");
    n->kids.push_back(statement());
    if (!lx.acceptKeyword("while")) lx.fail("Syntax error: expected \"while\"");
    lx.expect("(");
    n->kids.push_back(expression());
    lx.expect(")");
    endStatement();
    return n;
  }

  // Parses the first or last part of a for header, without consuming the terminator. An empty part
  // gives an empty block, so the For node keeps its four kids: start, condition, step and body.
  AstPtr expressionList(const char* terminator) {
    auto list = make(Kind::Block);
    lx.skipSpace();
    if (lx.peek() == *terminator) return list;
    do {
      auto s = make(Kind::ExpressionStatement);
      s->kids.push_back(expression());
      list->kids.push_back(std::move(s));
    } while (lx.accept(","));
    return list;
  }

  AstPtr forStatement() {
    lx.acceptKeyword("for");
    lx.expect("(");
    lx.skipSpace();
    // Only "$name in" makes a for-in loop. In "for ($i = 0; ...)" the word "in" is missing, so the
    // name is given back and read again as part of an expression.
    size_t mark = lx.position();
    int markLine = lx.line();
    if (lx.peek() == '$') {
      std::string var = lx.readVariableName();
      if (lx.acceptKeyword("in")) {
        auto n = make(Kind::ForIn);
        n->text = var;
        n->kids.push_back(expression());
        lx.expect(")");
        n->kids.push_back(statement());
        return n;
      }
      lx.rewind(mark, markLine);
    }
    auto n = make(Kind::For);
    n->kids.push_back(expressionList(";"));
    lx.expect(";");
    lx.skipSpace();
    if (lx.peek() == ';')
      n->kids.push_back(make(Kind::Block));
    else
      n->kids.push_back(expression());
    lx.expect(";");
    n->kids.push_back(expressionList(")"));
    lx.expect(")");
    n->kids.push_back(statement());
    return n;
  }

  // Each Declarator has the array size as its first kid, or an empty block when there is none, and
  // the initial value, if given, as its second. "int $a[3] = {1, 2, 3}" gives the literal 3, the
  // array literal and the type IntArray; "int $b = 5" gives an empty block and the literal 5.
  AstPtr declaration(bool global) {
    auto n = make(Kind::Declaration);
    n->flag = global;
    Type base = readType();
    n->declaredType = base;
    do {
      auto d = make(Kind::Declarator);
      d->text = lx.readVariableName();
      d->declaredType = base;
      if (lx.accept("[")) {
        d->flag = true;
        d->declaredType = arrayOf(base);
        lx.skipSpace();
        if (lx.peek() != ']')
          d->kids.push_back(expression());
        else
          d->kids.push_back(make(Kind::Block));
        lx.expect("]");
      } else {
        d->kids.push_back(make(Kind::Block));
      }
      if (lx.accept("=")) d->kids.push_back(expression());
      n->kids.push_back(std::move(d));
    } while (lx.accept(","));
    endStatement();
    return n;
  }

  // Array brackets stand after the type for the return value but after the name for a parameter:
  // "proc string[] f(int $a[])" returns StringArray and takes one IntArray. Without a return type,
  // declaredType stays None.
  AstPtr proc(bool global) {
    auto n = make(Kind::Proc);
    n->flag = global;
    lx.acceptKeyword("proc");
    n->declaredType = Type::None;
    if (peekType()) {
      Type t = readType();
      if (lx.accept("[")) {
        lx.expect("]");
        t = arrayOf(t);
      }
      n->declaredType = t;
    }
    n->text = lx.readIdentifier();
    lx.expect("(");
    lx.skipSpace();
    if (lx.peek() != ')') {
      do {
        Type t = readType();
        std::string name = lx.readVariableName();
        if (lx.accept("[")) {
          lx.expect("]");
          t = arrayOf(t);
        }
        n->parameters.push_back({name, t});
      } while (lx.accept(","));
    }
    lx.expect(")");
    lx.skipSpace();
    if (lx.peek() != '{') lx.fail("Syntax error: expected \"{\" to start the body of proc " + n->text);
    n->kids.push_back(block());
    return n;
  }

  // At "(" after a name: a function call when what follows the matching ")" ends the expression;
  // otherwise the parenthesis is the first argument of a command ("connectAttr ($a) ($b)"). A "-"
  // directly followed by a letter, digit or point starts a flag or a negative number of a command
  // ("setAttr ($n + ".a") -type ...", "setAttr ($p) -0.5"); "f($a) - 1" stays arithmetic.
  bool parenthesisEndsCall() {
    // The scan moves the live lexer, so the cursor is saved here and put back at the end whatever
    // the answer.
    size_t mark = lx.position();
    int markLine = lx.line();
    int depth = 0;
    bool ends = true;
    for (;;) {
      char c = lx.peek();
      if (c == '\0') break;
      if (c == '"') {
        // A string is skipped whole, so a ")" inside quotes is not counted. An unterminated one
        // stops the scan and is left for the real parse to report.
        try {
          lx.readString();
        } catch (const SyntaxError&) {
          break;
        }
        continue;
      }
      // advance() is private to Lexer, so rewind() is used to step one character, with the newline
      // counted by hand.
      lx.rewind(lx.position() + 1, lx.line() + (c == '\n' ? 1 : 0));
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) {
        lx.skipSpace();
        char after = lx.peek();
        char next = lx.peek(1);
        bool flagOrNegative = after == '-' && (isIdentifierStart(next) || std::isdigit(static_cast<unsigned char>(next)) || next == '.');
        // An operator, a closing mark or the end of the text means a call, as in "f($a) + 1".
        // Anything else, such as "(", a quote or a letter, starts a further command argument.
        ends = !flagOrNegative && (after == '\0' || std::string(";})+-*/%<>=!&|?:,`").find(after) != std::string::npos);
        break;
      }
    }
    lx.rewind(mark, markLine);
    return ends;
  }

  // A command in command form; `name` has been read.
  AstPtr command(const std::string& name, int line, bool insideBacktick = false) {
    for (const char* k : kKeywords)
      if (name == k) lx.fail("Syntax error: unexpected \"" + name + "\"");
    auto n = make(Kind::Command);
    n->line = line;
    n->text = name;
    for (;;) {
      lx.skipSpace();
      char c = lx.peek();
      // Inside backticks the next backtick closes the command; elsewhere it opens a nested one as
      // an argument. The end marks are left for the caller.
      if (lx.atEnd() || c == ';' || c == '}' || c == ')' || (insideBacktick && c == '`')) break;
      n->kids.push_back(commandArgument());
    }
    return n;
  }

  // Operators are not joined here: "print $a + 1" yields three arguments, the variable, the word
  // "+" and the number 1. A calculation has to stand in parentheses, which go through primary().
  AstPtr commandArgument() {
    lx.skipSpace();
    char c = lx.peek();
    char c1 = lx.peek(1);
    if (c == '-' && isIdentifierStart(c1)) {
      auto f = make(Kind::Flag);
      lx.accept("-");
      std::string word = lx.readWord();
      f->text = word;
      return f;
    }
    bool numeric = std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && std::isdigit(static_cast<unsigned char>(c1))) ||
                   ((c == '-' || c == '+') && (std::isdigit(static_cast<unsigned char>(c1)) || c1 == '.'));
    if (numeric) {
      // A number, unless the word goes on (as in "1abc" or "-1.5.2").
      size_t mark = lx.position();
      int markLine = lx.line();
      std::string word = lx.readWord();
      double v = 0;
      // The whole word has to be numeric. "10" becomes an integer, "-0.5" a float, and "1e3" a
      // float too because of its "e".
      if (parseLeadingNumber(word, v) == word.size()) {
        auto lit = make(Kind::Literal);
        bool isFloat = word.find_first_of(".eE") != std::string::npos;
        lit->value = isFloat ? Value::ofFloat(v) : Value::ofInt(static_cast<long long>(std::strtoll(word.c_str(), nullptr, 10)));
        return lit;
      }
      lx.rewind(mark, markLine);
      auto w = make(Kind::Word);
      w->text = lx.readWord();
      return w;
    }
    if (c == '"') {
      auto lit = make(Kind::Literal);
      lit->value = Value::ofString(lx.readString());
      return lit;
    }
    if (c == '$') return postfix(variable());
    if (c == '(' || c == '{' || c == '`') return primary();
    auto w = make(Kind::Word);
    w->text = lx.readWord();
    return w;
  }

  AstPtr variable() {
    auto v = make(Kind::Variable);
    v->text = lx.readVariableName();
    // The bracket has to touch the name, so in a command "$a [x]" stays two arguments.
    if (lx.peek() == '[') {
      lx.accept("[");
      v->kids.push_back(expression());
      lx.expect("]");
    }
    return v;
  }

  AstPtr expression() {
    DepthGuard guard(*this);
    return assignment();
  }

  AstPtr assignment() {
    auto left = ternary();
    lx.skipSpace();
    for (const char* op : {"+=", "-=", "*=", "/=", "="}) {
      if (std::string(op) == "=" && lx.peek() == '=' && lx.peek(1) == '=') break;
      if (lx.accept(op)) {
        if (left->kind != Kind::Variable) lx.fail("Syntax error: the left side of \"" + std::string(op) + "\" is not a variable");
        auto n = make(Kind::Assign);
        n->text = op;
        n->kids.push_back(std::move(left));
        // The recursion groups to the right: in "$a = $b = 1" the node for "$b = 1" is the value
        // for $a.
        n->kids.push_back(assignment());
        return n;
      }
    }
    return left;
  }

  // Both branches are full expressions, so "$a ? 1 : $b ? 2 : 3" groups as "$a ? 1 : ($b ? 2 :
  // 3)".
  AstPtr ternary() {
    auto cond = binary(0);
    if (lx.accept("?")) {
      auto n = make(Kind::Ternary);
      n->kids.push_back(std::move(cond));
      n->kids.push_back(expression());
      lx.expect(":");
      n->kids.push_back(expression());
      return n;
    }
    return cond;
  }

  // Climbs one precedence level per recursion, with the loosest operators at level 0. For "1 + 2 *
  // 3", level 4 matches "+" and asks level 5 for its right side, which takes "2 * 3" whole. The
  // loop groups equal operators to the left: "8 - 3 - 2" becomes "(8 - 3) - 2".
  AstPtr binary(int level) {
    static const std::vector<std::vector<std::string>> levels = {
        {"||"}, {"&&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"+", "-"}, {"*", "/", "%"}};
    if (level >= static_cast<int>(levels.size())) return unary();
    auto left = binary(level + 1);
    // Every operator of a chain nests the tree one level deeper ("1+1+...+1" is left-deep).
    int outerDepth = depth;
    // Puts depth back on return and on a throw alike, so that a finished chain does not count
    // against what follows it.
    struct Restore {
      int& depth;
      int value;
      ~Restore() { depth = value; }
    } restore{depth, outerDepth};
    for (;;) {
      lx.skipSpace();
      std::string matched;
      // Two-character operators stand first in their level, so "<=" is tried before "<".
      for (auto& op : levels[level]) {
        if (lx.peek() == op[0] && (op.size() == 1 || lx.peek(1) == op[1])) {
          // Keep "+=", "-=" and "++" for assignment and increments.
          if (op.size() == 1 && (lx.peek(1) == '=' || (lx.peek(1) == op[0] && (op == "+" || op == "-")))) continue;
          if (op == "<" && lx.peek(1) == '<') continue;
          matched = op;
          break;
        }
      }
      if (matched.empty()) return left;
      if (++depth > kMaxNesting || stackNearlyExhausted()) lx.fail("Syntax error: nesting too deep");
      lx.accept(matched);
      auto n = make(Kind::Binary);
      n->text = matched;
      n->kids.push_back(std::move(left));
      n->kids.push_back(binary(level + 1));
      left = std::move(n);
    }
  }

  // Doubled signs are tested first, so "--$a" is a decrement and not two negations; "- -5" with a
  // blank gives two Unary nodes. A plus sign leaves no node.
  AstPtr unary() {
    DepthGuard guard(*this);
    lx.skipSpace();
    if (lx.peek() == '+' && lx.peek(1) == '+') {
      lx.accept("++");
      return increment("++", true, variable());
    }
    if (lx.peek() == '-' && lx.peek(1) == '-') {
      lx.accept("--");
      return increment("--", true, variable());
    }
    if (lx.peek() == '-' || lx.peek() == '!') {
      auto n = make(Kind::Unary);
      n->text = std::string(1, lx.peek());
      lx.accept(n->text);
      n->kids.push_back(unary());
      return n;
    }
    if (lx.peek() == '+') {
      lx.accept("+");
      return unary();
    }
    return postfix(primary());
  }

  AstPtr increment(const std::string& op, bool prefix, AstPtr target) {
    auto n = make(Kind::Increment);
    n->text = op;
    n->flag = prefix;
    n->kids.push_back(std::move(target));
    return n;
  }

  // Looks at the very next character without skipping blanks, so in a command "$a ++" is not an
  // increment but a variable and a separate word.
  AstPtr postfix(AstPtr e) {
    if (e->kind == Kind::Variable) {
      if (lx.peek() == '+' && lx.peek(1) == '+') {
        lx.accept("++");
        return increment("++", false, std::move(e));
      }
      if (lx.peek() == '-' && lx.peek(1) == '-') {
        lx.accept("--");
        return increment("--", false, std::move(e));
      }
    }
    return e;
  }

  AstPtr primary() {
    lx.skipSpace();
    char c = lx.peek();
    if (lx.atEnd()) lx.fail("Syntax error: unexpected end of input");
    if (c == '(') {
      lx.accept("(");
      auto e = expression();
      lx.expect(")");
      return e;
    }
    if (c == '{') {
      auto n = make(Kind::ArrayLiteral);
      lx.accept("{");
      lx.skipSpace();
      if (!lx.accept("}")) {
        do n->kids.push_back(expression());
        while (lx.accept(","));
        lx.expect("}");
      }
      return n;
    }
    if (c == '`') {
      auto n = make(Kind::Backtick);
      lx.accept("`");
      lx.skipSpace();
      int line = lx.line();
      std::string name = lx.readIdentifier();
      lx.skipSpace();
      // The same test as in statement(): `size($a)` holds a Call, `ls -sl` a Command.
      if (lx.peek() == '(' && parenthesisEndsCall())
        n->kids.push_back(call(name, line));
      else
        n->kids.push_back(command(name, line, true));
      lx.expect("`");
      return n;
    }
    if (c == '"') {
      auto n = make(Kind::Literal);
      n->value = Value::ofString(lx.readString());
      return n;
    }
    if (c == '$') return variable();
    if (lx.peekNumber()) {
      auto n = make(Kind::Literal);
      bool isFloat = false;
      std::string text = lx.readNumber(isFloat);
      if (isFloat)
      {
        double v = 0;
        parseLeadingNumber(text, v);
        n->value = Value::ofFloat(v);
      }
      else
        n->value = Value::ofInt(std::strtoll(text.c_str(), nullptr, 0));
      return n;
    }
    if (isIdentifierStart(c)) {
      int line = lx.line();
      std::string name = lx.readIdentifier();
      lx.skipSpace();
      if (lx.peek() != '(') {
        // MEL's boolean constants; in command arguments they stay words.
        for (const auto& [word, value] : {std::pair<const char*, int>{"true", 1}, {"false", 0}, {"on", 1},
                                          {"off", 0}, {"yes", 1}, {"no", 0}}) {
          if (name != word) continue;
          auto n = make(Kind::Literal);
          n->line = line;
          n->value = Value::ofInt(value);
          return n;
        }
        // A bare name starts a command only as a statement or inside backticks; within an
        // expression it is an error.
        lx.fail("Syntax error: \"" + name + "\" used as a value; call it as " + name + "(...)");
      }
      return call(name, line);
    }
    lx.fail("Syntax error: unexpected \"" + std::string(1, c) + "\"");
  }

  AstPtr call(const std::string& name, int line) {
    auto n = make(Kind::Call);
    n->line = line;
    n->text = name;
    lx.expect("(");
    lx.skipSpace();
    if (!lx.accept(")")) {
      do n->kids.push_back(expression());
      while (lx.accept(","));
      lx.expect(")");
    }
    return n;
  }
};

}  // namespace

// The parser refers to `text` by reference while it runs; a SyntaxError passes through to the
// caller.
AstPtr parseScript(const std::string& text) {
  Parser parser(text);
  return parser.script();
}

}  // namespace mimpl::mel
