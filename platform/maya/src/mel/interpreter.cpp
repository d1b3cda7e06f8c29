/*
 * Parses MEL text into a syntax tree and walks that tree directly. run hoists the procs and then
 * takes the statements in order: exec handles control flow and returns a Flow code, while eval
 * yields values, and the two hand nodes to each other. Calls go through call, which picks a user
 * proc, a builtin, an auto-sourced script or a host command. Variables live in mFrames, one frame
 * per active proc with a stack of scopes inside it, and globals live in mGlobals. Errors travel as
 * RuntimeError up to run or a MEL catch, so every push onto mFrames is undone during unwinding.
 */
#include "mel/interpreter.h"

#include "commands/invoke.h"
#include "dg/scene.h"
#include "mel/functions.h"
#include "mel/parser.h"
#include "mel/stackguard.h"
#include "system/scriptpath.h"
#include "system/session.h"
#include "system/textfile.h"

#include <maya/MArgList.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace mimpl::mel {

namespace {
// Procedure calls, eval, source and scene reads nested in each other. Deeper nesting, or too little
// stack left, is a MEL stack overflow: an error, not a crash.
const int kMaxNesting = 1024;
// Strings and arrays larger than this are refused as out of memory before they are built.
const size_t kMaxValueBytes = size_t(64) << 20;

const char* const kStackOverflow = "Stack overflow: procedures, eval, source or expressions are nested too deeply.";
const char* const kOutOfMemory = "Out of memory.";

// Counts the payload only, so scalars come out as 0. String arrays add the size of each string
// object as well, because many short strings cost more in objects than in characters.
size_t valueBytes(const Value& v) {
  switch (v.type) {
    case Type::String: return v.s.size();
    case Type::IntArray: return v.ia.size() * sizeof(long long);
    case Type::FloatArray: return v.fa.size() * sizeof(double);
    case Type::StringArray: {
      size_t bytes = 0;
      for (auto& t : v.sa) bytes += t.size() + sizeof(std::string);
      return bytes;
    }
    default: return 0;
  }
}

// A letter must follow the dash, so "-name" is a flag while "-5" and a lone "-" stay ordinary
// values. The cast is needed because isalpha is undefined for negative char values.
bool looksLikeFlag(const std::string& s) {
  return s.size() > 1 && s[0] == '-' && (std::isalpha(static_cast<unsigned char>(s[1])));
}

// Converts one MEL value to the matching Maya argument type. Ints are narrowed from long long to
// int, and a value without a type adds no argument at all.
void addArgument(MArgList& list, const Value& v) {
  switch (v.type) {
    case Type::Int: list.addArg(static_cast<int>(v.i)); break;
    case Type::Float: list.addArg(v.f); break;
    case Type::String: list.addArg(MString(v.s.c_str())); break;
    case Type::IntArray: {
      MIntArray a;
      for (long long x : v.ia) a.append(static_cast<int>(x));
      list.addArg(a);
      break;
    }
    case Type::FloatArray: {
      MDoubleArray a;
      for (double x : v.fa) a.append(x);
      list.addArg(a);
      break;
    }
    case Type::StringArray: {
      MStringArray a;
      for (auto& x : v.sa) a.append(MString(x.c_str()));
      list.addArg(a);
      break;
    }
    default: break;
  }
}
}  // namespace

Interpreter::Interpreter() { reset(); }
Interpreter::~Interpreter() = default;

// Leaves one frame holding one scope, which serves as the top level. Code that uses
// mFrames.back().scopes.back() relies on neither stack ever being empty, so this pair must stay in
// place.
void Interpreter::reset() {
  mGlobals.clear();
  mProcs.clear();
  mFrames.clear();
  mFrames.push_back(Frame{{Scope{}}});
}

// Never returns. The false marks the error as not yet logged, so whoever catches it has to print
// the message.
void Interpreter::fail(int line, const std::string& message) { throw RuntimeError{line, message, false}; }

// Guards one level of nesting for the lifetime of the object. The check comes before the
// increment: when it throws, the destructor does not run, and the depth is still balanced.
Interpreter::Nesting::Nesting(Interpreter& interpreter, int line) : mInterpreter(interpreter) {
  if (mInterpreter.mDepth >= kMaxNesting || stackNearlyExhausted(kNestingReserve)) mInterpreter.fail(line, kStackOverflow);
  ++mInterpreter.mDepth;
}
Interpreter::Nesting::~Nesting() { --mInterpreter.mDepth; }

bool Interpreter::procExists(const std::string& name) const { return mProcs.count(name) != 0; }

// Returns false on any error after logging it, so callers must not log it again. Statements run in
// whichever frame is on top, which means eval or source inside a proc sees that proc's locals.
// *result is written only on success.
bool Interpreter::run(const std::string& text, const std::string& sourceName, Value* result, bool keepGoing) {
  Session& session = Session::get();
  std::string where = sourceName.empty() ? "" : "file: " + sourceName + " ";
  // The same test as in Nesting, made beforehand because Nesting would throw from outside the try
  // blocks below, whereas run reports its errors through the log and the return value.
  if (mDepth >= kMaxNesting || stackNearlyExhausted(kNestingReserve)) {
    session.log.error(where + kStackOverflow);
    return false;
  }
  Nesting nesting(*this, 0);
  std::shared_ptr<AstNode> tree;
  try {
    tree = parseScript(text);
  } catch (const SyntaxError& e) {
    session.log.error(where + "line " + std::to_string(e.line) + ": " + e.message);
    return false;
  } catch (const std::bad_alloc&) {
    session.log.error(where + kOutOfMemory);
    return false;
  }
  // Procs of a script exist before its first statement runs, so calls may precede definitions.
  for (auto& statement : tree->kids)
    if (statement->kind == Kind::Proc) defineProc(tree, *statement);
  // Holds the value of the latest expression or command statement. Other statements clear it, so a
  // script ending in a loop yields an empty value.
  Value last;
  bool failed = false;
  for (auto& statement : tree->kids) {
    // Checked between statements, so a quit requested by one statement lets it finish but keeps
    // the next from starting.
    if (session.quitRequested) break;
    if (statement->kind == Kind::Proc) continue;
    try {
      if (statement->kind == Kind::ExpressionStatement) {
        last = eval(*statement->kids[0]);
        continue;
      }
      if (statement->kind == Kind::Command) {
        last = commandStatement(*statement);
        continue;
      }
      Flow flow = exec(*statement);
      // A return at the top level ends the script without an error, and *result then gets the
      // value of the statement before it.
      if (flow == Flow::Return) break;
      last = Value();
    } catch (const RuntimeError& e) {
      // Errors flagged as reported were logged where they arose, for instance by a failed command
      // or a nested run, and would otherwise appear twice.
      if (!e.reported) session.log.error(where + "line " + std::to_string(e.line) + ": " + e.message);
      // With keepGoing the remaining statements still run, but the call as a whole returns false
      // at the end.
      if (!keepGoing) return false;
      failed = true;
    } catch (const std::bad_alloc&) {
      // A value that outgrew memory stops the script, as any other error does.
      session.log.error(where + kOutOfMemory);
      return false;
    }
  }
  if (failed) return false;
  if (result) *result = last;
  return true;
}

// The path stays on mSourcing while the script runs, so defineProc can record which file a proc
// came from. Nested source calls stack up, and the innermost file is the one recorded.
bool Interpreter::source(const std::string& path) {
  std::string text, error;
  if (!readTextFile(path, text, error)) {
    Session::get().log.error(error);
    return false;
  }
  mSourcing.push_back(path);
  bool ok = run(text, path, nullptr);
  mSourcing.pop_back();
  return ok;
}

// The stored node is a plain pointer into the tree, so the entry also shares ownership of the tree
// to keep it valid after run has returned. A second definition of the same name replaces the
// first.
void Interpreter::defineProc(const std::shared_ptr<AstNode>& tree, const AstNode& node) {
  mProcs[node.text] = Proc{tree, &node, mSourcing.empty() ? "" : mSourcing.back()};
}

// Success is judged by whether the proc now exists, not by what source returned. A script that
// defines the proc and then fails in a later statement still counts, since run registers procs
// before executing anything.
bool Interpreter::autoSource(const std::string& name) {
  std::string path = findScript(name + ".mel");
  if (path.empty()) return false;
  source(path);
  return procExists(name);
}

// Procs are tested first, as in call, so a proc that shares its name with a command is described
// as the proc. The \"exists\" builtin depends on the exact text \"Unknown\" returned at the end.
std::string Interpreter::whatIs(const std::string& name) const {
  auto proc = mProcs.find(name);
  if (proc != mProcs.end())
    return proc->second.file.empty() ? "Mel procedure entered interactively." : "Mel procedure found in: " + proc->second.file;
  // These names are handled inside the interpreter itself and must be listed here by hand; a new
  // one that is left out may be reported as unknown.
  static const char* const kInterpreterBuiltins[] = {"print", "eval", "source", "error", "warning", "exists",
                                                      "whatIs", "catch", "catchQuiet", "tokenize", "clear"};
  for (const char* b : kInterpreterBuiltins)
    if (name == b) return "Command";
  if (isFunction(name) || Session::get().commands.find(name)) return "Command";
  std::string script = findScript(name + ".mel");
  if (!script.empty()) return "Script found in: " + script;
  return "Unknown";
}

// Stops at the first statement that does not finish normally and passes its Flow up to the
// enclosing loop or proc. Without newScope, declarations land in the current scope, as wanted for
// proc bodies and for the init and step parts of a for loop.
Interpreter::Flow Interpreter::execBlock(const AstNode& node, bool newScope) {
  if (newScope) mFrames.back().scopes.emplace_back();
  Flow flow = Flow::Normal;
  try {
    for (auto& statement : node.kids) {
      flow = exec(*statement);
      if (flow != Flow::Normal) break;
    }
  } catch (...) {
    // The scope has to go on errors too: a MEL catch further up may resume in this same frame, and
    // a leftover scope would keep dead variables visible.
    if (newScope) mFrames.back().scopes.pop_back();
    throw;
  }
  if (newScope) mFrames.back().scopes.pop_back();
  return flow;
}

// Break and Continue are returned as codes until a loop consumes them, while Return passes through
// loops up to callProc or run. Kinds not listed go to eval, whose own default comes back here, so
// a new Kind must be handled in one of the two or they call each other until the stack check
// fails.
Interpreter::Flow Interpreter::exec(const AstNode& node) {
  switch (node.kind) {
    case Kind::Block: return execBlock(node, true);
    case Kind::ExpressionStatement: eval(*node.kids[0]); return Flow::Normal;
    case Kind::Command: commandStatement(node); return Flow::Normal;
    case Kind::If:
      if (eval(*node.kids[0]).truth()) return exec(*node.kids[1]);
      if (node.kids.size() > 2) return exec(*node.kids[2]);
      return Flow::Normal;
    // Continue needs no case of its own: the body has already stopped early, and the loop simply
    // goes on to test the condition again.
    case Kind::While:
      while (eval(*node.kids[0]).truth()) {
        Flow f = exec(*node.kids[1]);
        if (f == Flow::Break) break;
        if (f == Flow::Return) return f;
      }
      return Flow::Normal;
    case Kind::DoWhile:
      do {
        Flow f = exec(*node.kids[0]);
        if (f == Flow::Break) break;
        if (f == Flow::Return) return f;
      } while (eval(*node.kids[1]).truth());
      return Flow::Normal;
    // The kids are init, condition, step and body, in that order. Init runs in the surrounding
    // scope, so a variable it creates is still there after the loop.
    case Kind::For: {
      execBlock(*node.kids[0], false);
      for (;;) {
        const AstNode& cond = *node.kids[1];
        // An omitted condition is represented by an empty block and counts as true, so for (;;)
        // runs until break, return or an error.
        if (!(cond.kind == Kind::Block && cond.kids.empty()) && !eval(cond).truth()) break;
        Flow f = exec(*node.kids[3]);
        if (f == Flow::Break) break;
        if (f == Flow::Return) return f;
        // Reached after Normal and Continue alike, so continue still advances the loop.
        execBlock(*node.kids[2], false);
      }
      return Flow::Normal;
    }
    case Kind::ForIn: {
      // The array is evaluated once into a local copy, so changes the body makes to the original
      // variable do not affect which elements are visited.
      Value array = eval(*node.kids[0]);
      if (!array.isArray()) fail(node.line, "The expression after \"in\" is not an array.");
      for (size_t k = 0; k < array.size(); ++k) {
        Value element = array.element(k);
        // Looked up afresh for each element. An existing variable keeps its type and the element
        // is converted to it; otherwise the variable is created with the element's type and
        // outlives the loop.
        Variable* v = lookup(node.text);
        if (v) {
          Value converted;
          Value& target = v->global ? mGlobals[node.text] : v->value;
          if (!element.convertTo(target.type == Type::None ? element.type : target.type, converted))
            fail(node.line, "Cannot assign to \"" + node.text + "\": incompatible types.");
          target = converted;
        } else {
          create(node.text, element);
        }
        Flow f = exec(*node.kids[1]);
        if (f == Flow::Break) break;
        if (f == Flow::Return) return f;
      }
      return Flow::Normal;
    }
    case Kind::Return:
      // The Flow code carries no value, so the value waits in mReturnValue until callProc picks it
      // up.
      mReturnValue = node.kids.empty() ? Value() : eval(*node.kids[0]);
      return Flow::Return;
    case Kind::Break: return Flow::Break;
    case Kind::Continue: return Flow::Continue;
    case Kind::Declaration: declare(node); return Flow::Normal;
    // run skips top-level procs, having registered them already, so only a proc nested in another
    // statement gets here.
    case Kind::Proc:
      fail(node.line, "A proc may only be defined at the top level of a script.");
    default: eval(node); return Flow::Normal;
  }
}

void Interpreter::declare(const AstNode& node) {
  for (auto& d : node.kids) {
    // Each variable starts with a default of its declared type, so later assignments have a type
    // to convert to.
    Value initial = Value::empty(d->declaredType);
    if (d->declaredType == Type::Int) initial = Value::ofInt(0);
    if (d->declaredType == Type::Float) initial = Value::ofFloat(0);
    if (d->declaredType == Type::String) initial = Value::ofString("");
    // The first kid is the size in brackets, or a block when none was given; the initializer, if
    // there is one, is the second. \"int $a[3]\" thus appends three empty elements.
    if (d->flag && !d->kids.empty() && d->kids[0]->kind != Kind::Block) {
      long long n = eval(*d->kids[0]).asInt();
      if (n < 0 || n > 1000000) fail(d->line, "Invalid array size.");
      for (long long k = 0; k < n; ++k) initial.append(Value::empty(Type::None));
    }
    bool hasInit = d->kids.size() > 1;
    Value value = initial;
    if (hasInit) {
      Value v = eval(*d->kids[1]);
      if (!v.convertTo(d->declaredType, value))
        fail(d->line, "Cannot convert data of type " + std::string(typeName(v.type)) + " to type " +
                          typeName(d->declaredType) + ".");
    }
    if (node.flag) {
      // A global is created once; later declarations only make it visible (and may set it).
      auto it = mGlobals.find(d->text);
      if (it == mGlobals.end())
        mGlobals[d->text] = value;
      else if (hasInit)
        it->second = value;
      // The scope entry for a global is only a marker. The value stays in mGlobals under the same
      // name, so code that finds a Variable must test global before using its value field.
      Variable ref;
      ref.global = true;
      mFrames.back().scopes.back()[d->text] = ref;
    } else {
      Scope& scope = mFrames.back().scopes.back();
      Variable v;
      v.value = value;
      scope[d->text] = v;
    }
  }
}

// Searches from the innermost scope outwards, but only in the top frame, so a proc cannot see its
// caller's locals. A global is found only if it was declared in this frame; otherwise the result
// is null.
Interpreter::Variable* Interpreter::lookup(const std::string& name) {
  auto& scopes = mFrames.back().scopes;
  for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
    auto found = it->find(name);
    if (found != it->end()) return &found->second;
  }
  return nullptr;
}

Interpreter::Variable& Interpreter::create(const std::string& name, const Value& value) {
  Variable v;
  v.value = value;
  return mFrames.back().scopes.back()[name] = v;
}

// A kid on the node is an index expression; without one, the whole value is returned as a copy.
// Undeclared names and negative indices are errors.
Value Interpreter::readVariable(const AstNode& node) {
  Variable* v = lookup(node.text);
  if (!v) fail(node.line, "\"" + node.text + "\" is an undeclared variable.");
  const Value& value = v->global ? mGlobals[node.text] : v->value;
  if (node.kids.empty()) return value;
  if (!value.isArray()) fail(node.line, "\"" + node.text + "\" is not an array.");
  long long index = eval(*node.kids[0]).asInt();
  if (index < 0) fail(node.line, "Array index out of bounds.");
  return value.element(static_cast<size_t>(index));
}

// Assigning to an undeclared name creates it in the innermost scope with the value's type, though
// an indexed assignment needs an existing array. An existing variable keeps its type, and the
// value is converted to fit.
void Interpreter::assignVariable(const AstNode& target, const Value& value) {
  Variable* v = lookup(target.text);
  if (!v) {
    if (!target.kids.empty()) fail(target.line, "\"" + target.text + "\" is an undeclared variable.");
    create(target.text, value);
    return;
  }
  Value& slot = v->global ? mGlobals[target.text] : v->value;
  if (!target.kids.empty()) {
    if (!slot.isArray()) fail(target.line, "\"" + target.text + "\" is not an array.");
    long long index = eval(*target.kids[0]).asInt();
    // The upper bound keeps one mistyped index from asking for an enormous array.
    if (index < 0 || index > 10000000) fail(target.line, "Array index out of bounds.");
    if (value.isArray()) fail(target.line, "Cannot assign an array to an array element.");
    slot.setElement(static_cast<size_t>(index), value);
    return;
  }
  Value converted;
  if (!value.convertTo(slot.type, converted))
    fail(target.line, "Cannot convert data of type " + std::string(typeName(value.type)) + " to type " +
                          typeName(slot.type) + ".");
  slot = converted;
}

Value Interpreter::eval(const AstNode& node) {
  // Deep expression trees recurse here without a procedure call in between.
  if (stackNearlyExhausted()) fail(node.line, kStackOverflow);
  switch (node.kind) {
    case Kind::Literal: return node.value;
    case Kind::Word: return Value::ofString(node.text);
    case Kind::Flag: return Value::ofString("-" + node.text);
    case Kind::Variable: return readVariable(node);
    case Kind::ArrayLiteral: {
      // Items are collected first because the array type is known only after the last one. {1,
      // 2.5, \"a\"} moves from int to float to string, and a number after a string does not move
      // it back. An empty literal becomes an int array.
      std::vector<Value> items;
      Type elementType = Type::Int;
      for (auto& k : node.kids) {
        items.push_back(eval(*k));
        if (items.back().isArray()) fail(node.line, "Arrays cannot contain arrays.");
        if (items.back().type == Type::String) elementType = Type::String;
        else if (items.back().type == Type::Float && elementType == Type::Int) elementType = Type::Float;
      }
      Value out = Value::empty(elementType == Type::Int ? Type::IntArray
                               : elementType == Type::Float ? Type::FloatArray : Type::StringArray);
      for (auto& item : items) out.append(item);
      return out;
    }
    case Kind::Call: {
      // Handled before arguments are evaluated, because evaluating them is the very thing that may
      // fail. The result is 1 when an error was caught and 0 otherwise; catchQuiet adds no log
      // message of its own.
      if (node.text == "catch" || node.text == "catchQuiet") {
        try {
          for (auto& k : node.kids) eval(*k);
        } catch (const RuntimeError& e) {
          if (!e.reported && node.text == "catch") Session::get().log.error("line " + std::to_string(e.line) + ": " + e.message);
          return Value::ofInt(1);
        } catch (const std::bad_alloc&) {
          if (node.text == "catch") Session::get().log.error(kOutOfMemory);
          return Value::ofInt(1);
        }
        return Value::ofInt(0);
      }
      Value result;
      // Must come before the argument loop: these calls write to their last argument, so they need
      // the variable node and not its value.
      if (callWithOutput(node, result)) return result;
      std::vector<Value> arguments;
      std::vector<bool> flags;
      for (auto& k : node.kids) {
        arguments.push_back(eval(*k));
        // In function syntax flags arrive as strings, so they are recognised by their text.
        // commandStatement goes by the node kind instead, so there a quoted \"-x\" remains a
        // string.
        flags.push_back(arguments.back().type == Type::String && looksLikeFlag(arguments.back().s));
      }
      return call(node.text, std::move(arguments), flags, node.line);
    }
    case Kind::Command: return commandStatement(node);
    case Kind::Backtick: return eval(*node.kids[0]);
    case Kind::Unary: {
      Value v = eval(*node.kids[0]);
      if (node.text == "!") return Value::ofInt(v.truth() ? 0 : 1);
      if (v.type == Type::Int) return Value::ofInt(-v.i);
      if (v.type == Type::Float) return Value::ofFloat(-v.f);
      fail(node.line, "Invalid use of \"-\" on a " + std::string(typeName(v.type)) + ".");
    }
    case Kind::Binary: return evalBinary(node);
    case Kind::Assign: return evalAssign(node);
    case Kind::Increment: return evalIncrement(node);
    case Kind::Ternary: return eval(*node.kids[0]).truth() ? eval(*node.kids[1]) : eval(*node.kids[2]);
    default: exec(node); return Value();
  }
}

// Both operands are evaluated first, except for && and ||, which skip the right side once the left
// one decides. Comparisons and logic give int 0 or 1.
Value Interpreter::evalBinary(const AstNode& node) {
  const std::string& op = node.text;
  if (op == "&&") return Value::ofInt(eval(*node.kids[0]).truth() && eval(*node.kids[1]).truth());
  if (op == "||") return Value::ofInt(eval(*node.kids[0]).truth() || eval(*node.kids[1]).truth());
  Value a = eval(*node.kids[0]);
  Value b = eval(*node.kids[1]);
  if (a.isArray() || b.isArray()) {
    if (op == "+" && a.isArray() && b.isArray() && a.type == b.type) {
      // Checked before the insert so that an oversized result is refused without being allocated.
      if (valueBytes(a) + valueBytes(b) > kMaxValueBytes) fail(node.line, kOutOfMemory);
      a.ia.insert(a.ia.end(), b.ia.begin(), b.ia.end());
      a.fa.insert(a.fa.end(), b.fa.begin(), b.fa.end());
      a.sa.insert(a.sa.end(), b.sa.begin(), b.sa.end());
      return a;
    }
    fail(node.line, "Invalid use of \"" + op + "\" with an array.");
  }
  // One string operand is enough to make + a text join. The other arithmetic operators reject
  // strings.
  bool text = a.type == Type::String || b.type == Type::String;
  if (op == "+" && text) {
    if (a.type == Type::String && b.type == Type::String) {
      if (a.s.size() + b.s.size() > kMaxValueBytes) fail(node.line, kOutOfMemory);
      a.s += b.s;
      return a;
    }
    std::string joined = a.asString() + b.asString();
    if (joined.size() > kMaxValueBytes) fail(node.line, kOutOfMemory);
    return Value::ofString(std::move(joined));
  }
  if (op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=") {
    int cmp;
    if (text && a.type == Type::String && b.type == Type::String) {
      // Two strings are ordered by character codes, so \"10\" sorts before \"9\". Any other pair
      // is compared as floating-point numbers.
      cmp = a.s.compare(b.s);
    } else {
      double x = a.asFloat(), y = b.asFloat();
      cmp = x < y ? -1 : x > y ? 1 : 0;
    }
    bool r = op == "==" ? cmp == 0 : op == "!=" ? cmp != 0 : op == "<" ? cmp < 0 : op == ">" ? cmp > 0
             : op == "<=" ? cmp <= 0 : cmp >= 0;
    return Value::ofInt(r);
  }
  if (text) fail(node.line, "Invalid use of \"" + op + "\" with a string.");
  bool integral = a.type == Type::Int && b.type == Type::Int;
  if (integral) {
    long long x = a.i, y = b.i;
    // Going through unsigned makes overflow wrap around, since signed overflow is undefined
    // behaviour in C++.
    if (op == "+") return Value::ofInt(static_cast<long long>(static_cast<unsigned long long>(x) + static_cast<unsigned long long>(y)));
    if (op == "-") return Value::ofInt(static_cast<long long>(static_cast<unsigned long long>(x) - static_cast<unsigned long long>(y)));
    if (op == "*") return Value::ofInt(static_cast<long long>(static_cast<unsigned long long>(x) * static_cast<unsigned long long>(y)));
    // Only division and remainder are left at this point, so one test covers both. Results
    // truncate toward zero: 7 / 2 is 3 and -7 % 3 is -1. One float operand sends the pair to the
    // code below, where 7 / 2.0 is 3.5.
    if (y == 0) fail(node.line, "Division by zero.");
    if (op == "/") return Value::ofInt(x / y);
    return Value::ofInt(x % y);
  }
  double x = a.asFloat(), y = b.asFloat();
  if (op == "+") return Value::ofFloat(x + y);
  if (op == "-") return Value::ofFloat(x - y);
  if (op == "*") return Value::ofFloat(x * y);
  if (op == "/") return Value::ofFloat(x / y);
  return Value::ofFloat(std::fmod(x, y));
}

// The value is read back from the target after storing, so the expression yields what the variable
// holds after conversion, not the raw right side.
Value Interpreter::evalAssign(const AstNode& node) {
  const AstNode& target = *node.kids[0];
  Value value = eval(*node.kids[1]);
  if (node.text != "=") {
    // A compound assignment such as += becomes a temporary binary node over two literals, with the
    // operator cut to its first character. That gives it the rules of evalBinary, including
    // joining strings and appending arrays.
    AstNode op;
    op.kind = Kind::Binary;
    op.line = node.line;
    op.text = node.text.substr(0, 1);
    auto left = std::make_unique<AstNode>();
    left->kind = Kind::Literal;
    left->value = readVariable(target);
    auto right = std::make_unique<AstNode>();
    right->kind = Kind::Literal;
    right->value = value;
    op.kids.push_back(std::move(left));
    op.kids.push_back(std::move(right));
    value = evalBinary(op);
  }
  assignVariable(target, value);
  return readVariable(target);
}

Value Interpreter::evalIncrement(const AstNode& node) {
  const AstNode& target = *node.kids[0];
  Value before = readVariable(target);
  if (!before.isNumber()) fail(node.line, "\"" + node.text + "\" needs a numeric variable.");
  int delta = node.text == "++" ? 1 : -1;
  Value after = before.type == Type::Int ? Value::ofInt(before.i + delta) : Value::ofFloat(before.f + delta);
  assignVariable(target, after);
  // The node's flag marks the prefix form. With $i at 5, ++$i yields 6 and $i++ yields 5, and both
  // leave 6 in the variable.
  return node.flag ? after : before;
}

// Returns false without evaluating anything when the call is not tokenize or clear, or when a user
// proc has taken the name; the caller then continues as usual. On true, result is set and the
// target variable has been written.
bool Interpreter::callWithOutput(const AstNode& node, Value& result) {
  const std::string& name = node.text;
  if ((name != "tokenize" && name != "clear") || mProcs.count(name)) return false;
  size_t expected = name == "clear" ? 1 : node.kids.size();
  if (node.kids.empty() || node.kids.size() != expected || (name == "tokenize" && expected > 3) ||
      node.kids.back()->kind != Kind::Variable)
    fail(node.line, name == "clear" ? "clear takes one array variable."
                                    : "tokenize takes a string, optional split characters and a string array variable.");
  const AstNode& target = *node.kids.back();
  if (name == "clear") {
    Value array = readVariable(target);
    if (!array.isArray()) fail(node.line, "clear: \"" + target.text + "\" is not an array.");
    // The empty value keeps the old array type, so later assignments to the variable convert as
    // before.
    assignVariable(target, Value::empty(array.type));
    result = Value::ofInt(1);
    return true;
  }
  // tokenize(STRING, [SPLIT,] ARRAY): the pieces between any of the split characters (white space by default).
  std::string text = eval(*node.kids[0]).asString();
  std::string split = node.kids.size() == 3 ? eval(*node.kids[1]).asString() : " \t\n\r";
  std::vector<std::string> pieces;
  size_t at = 0;
  // Adjacent split characters produce no empty pieces. For \"a,,b\" split at \",\", the first pass
  // takes \"a\", the second finds next equal to at and adds nothing, and the third takes \"b\". An
  // empty split string leaves the whole text as one piece.
  while (at < text.size()) {
    size_t next = split.empty() ? std::string::npos : text.find_first_of(split, at);
    if (next == std::string::npos) next = text.size();
    if (next > at) pieces.push_back(text.substr(at, next - at));
    at = next + 1;
  }
  // The target must already be a declared string array; tokenize does not create it.
  Value current = readVariable(target);
  if (current.type != Type::StringArray) fail(node.line, "tokenize: \"" + target.text + "\" is not a string array.");
  // The count has to be taken before the pieces are moved into the variable.
  result = Value::ofInt(static_cast<long long>(pieces.size()));
  assignVariable(target, Value::ofStringArray(std::move(pieces)));
  return true;
}

Value Interpreter::commandStatement(const AstNode& node) {
  Value output;
  if (callWithOutput(node, output)) return output;
  std::vector<Value> arguments;
  std::vector<bool> flags;
  for (auto& k : node.kids) {
    arguments.push_back(eval(*k));
    flags.push_back(k->kind == Kind::Flag);
  }
  return call(node.text, std::move(arguments), flags, node.line);
}

// The order decides what shadows what: a user proc hides a builtin or command of the same name.
// The flags vector runs parallel to arguments and matters only for host commands, as procs and
// builtins receive flags as plain strings.
Value Interpreter::call(const std::string& name, std::vector<Value> arguments, const std::vector<bool>& flags, int line) {
  auto proc = mProcs.find(name);
  if (proc != mProcs.end()) return callProc(proc->second, std::move(arguments), line);
  Value result;
  if (builtin(name, arguments, line, result)) return result;
  // An unknown global procedure is looked for as NAME.mel on the script path, sourced once found.
  if (!Session::get().commands.find(name) && autoSource(name)) return callProc(mProcs.find(name)->second, std::move(arguments), line);
  MArgList list;
  for (size_t k = 0; k < arguments.size(); ++k) {
    if (flags[k])
      list.addFlag(MString(arguments[k].s.c_str() + 1));
    else
      addArgument(list, arguments[k]);
  }
  return runCommand(name, list, line);
}

Value Interpreter::runCommand(const std::string& name, const MArgList& arguments, int line) {
  Value result;
  switch (invokeCommand(name, arguments, result)) {
    case InvokeOutcome::Done: return result;
    case InvokeOutcome::Unknown: fail(line, "Cannot find procedure \"" + name + "\".");
    // The empty message and the true flag let the error unwind the script without a second log
    // entry.
    case InvokeOutcome::Failed: throw RuntimeError{line, "", true};
  }
  return result;
}

Value Interpreter::callProc(const Proc& proc, std::vector<Value> arguments, int line) {
  const AstNode& node = *proc.node;
  if (arguments.size() != node.parameters.size())
    fail(line, "Wrong number of arguments on call to " + node.text + ".");
  // The frame is filled before it is pushed, so a failed conversion leaves mFrames untouched.
  // Parameters share one scope with the body's own top-level variables.
  Frame frame;
  frame.scopes.emplace_back();
  for (size_t k = 0; k < arguments.size(); ++k) {
    Value converted;
    if (!arguments[k].convertTo(node.parameters[k].type, converted))
      fail(line, "Argument " + std::to_string(k + 1) + " of " + node.text + " must be of type " +
                     typeName(node.parameters[k].type) + ".");
    Variable v;
    v.value = converted;
    frame.scopes.back()[node.parameters[k].name] = v;
  }
  // The body may redefine this very proc, which drops the map's hold on the tree being executed.
  // This copy keeps node valid until the call ends, and proc must not be used after the body has
  // started.
  std::shared_ptr<AstNode> keepAlive = proc.tree;
  Nesting nesting(*this, line);
  mFrames.push_back(std::move(frame));
  // Cleared before and after the body so that a value from one call cannot leak into another.
  mReturnValue = Value();
  Flow flow;
  try {
    flow = execBlock(*node.kids[0], false);
  } catch (...) {
    mFrames.pop_back();
    throw;
  }
  mFrames.pop_back();
  Value returned = flow == Flow::Return ? mReturnValue : Value();
  mReturnValue = Value();
  // A proc declared without a return type yields nothing, even if its body returned a value.
  if (node.declaredType == Type::None) return Value();
  Value converted;
  if (!returned.convertTo(node.declaredType, converted)) {
    // Falling off the end of a typed proc is not an error: it gives the empty value of the
    // declared type.
    if (returned.type == Type::None) return Value::empty(node.declaredType);
    fail(line, "The value returned by " + node.text + " is not of type " + typeName(node.declaredType) + ".");
  }
  return converted;
}

// Returns false when the name is not a builtin, and call then tries scripts and commands.
// Arguments are already evaluated here.
bool Interpreter::builtin(const std::string& name, const std::vector<Value>& a, int line, Value& result) {
  Session& session = Session::get();
  auto need = [&](size_t n) {
    if (a.size() != n) fail(line, "Wrong number of arguments on call to " + name + ".");
  };
  if (name == "print") {
    need(1);
    if (a[0].isArray()) {
      // Array elements each get a line of their own, while a single value is printed without an
      // added newline.
      for (size_t k = 0; k < a[0].size(); ++k) session.log.output(a[0].element(k).asString() + "\n");
    } else {
      session.log.output(a[0].asString());
    }
    return true;
  }
  if (name == "eval") {
    std::string text;
    // Arguments are joined with spaces, so eval(\"ls\", \"-sl\") runs \"ls -sl\".
    for (auto& v : a) text += (text.empty() ? "" : " ") + v.asString();
    // run has logged the failure already, so the error is raised again as reported, only to stop
    // the calling script.
    if (!run(text, "", &result)) throw RuntimeError{line, "", true};
    return true;
  }
  if (name == "source") {
    need(1);
    std::string path = findScript(a[0].asString());
    // The extension is added only when the name has no dot: \"tools\" is also tried as
    // \"tools.mel\", but \"tools.txt\" is not.
    if (path.empty() && a[0].asString().find('.') == std::string::npos) path = findScript(a[0].asString() + ".mel");
    if (path.empty()) fail(line, "Cannot find file \"" + a[0].asString() + "\" for source statement.");
    if (!source(path)) throw RuntimeError{line, "", true};
    return true;
  }
  if (name == "error") {
    need(1);
    session.log.error(a[0].asString());
    throw RuntimeError{line, "", true};
  }
  if (name == "warning") {
    need(1);
    session.log.warning(a[0].asString());
    return true;
  }
  if (name == "exists") {
    need(1);
    result = Value::ofInt(whatIs(a[0].asString()) != "Unknown");
    return true;
  }
  if (name == "whatIs") {
    need(1);
    result = Value::ofString(whatIs(a[0].asString()));
    return true;
  }
  try {
    return callFunction(name, a, result);
  } catch (const FunctionError& e) {
    // FunctionError carries no position, so it is turned into a RuntimeError with the line of the
    // call.
    fail(line, e.message);
  }
  return false;
}

}  // namespace mimpl::mel
