#include "mel/interpreter.h"

#include "commands/invoke.h"
#include "mel/parser.h"
#include "system/session.h"

#include <maya/MArgList.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mimpl::mel {

namespace {
const int kMaxCallDepth = 256;

bool wildcard(const char* p, const char* t) {
  if (*p == '\0') return *t == '\0';
  if (*p == '*') return wildcard(p + 1, t) || (*t && wildcard(p, t + 1));
  if (*t && (*p == '?' || *p == *t)) return wildcard(p + 1, t + 1);
  return false;
}

bool looksLikeFlag(const std::string& s) {
  return s.size() > 1 && s[0] == '-' && (std::isalpha(static_cast<unsigned char>(s[1])));
}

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

void Interpreter::reset() {
  mGlobals.clear();
  mProcs.clear();
  mFrames.clear();
  mFrames.push_back(Frame{{Scope{}}});
}

void Interpreter::fail(int line, const std::string& message) { throw RuntimeError{line, message, false}; }

bool Interpreter::procExists(const std::string& name) const { return mProcs.count(name) != 0; }

bool Interpreter::run(const std::string& text, const std::string& sourceName, Value* result) {
  Session& session = Session::get();
  std::string where = sourceName.empty() ? "" : "file: " + sourceName + " ";
  std::shared_ptr<AstNode> tree;
  try {
    tree = parseScript(text);
  } catch (const SyntaxError& e) {
    session.log.error(where + "line " + std::to_string(e.line) + ": " + e.message);
    return false;
  }
  // Procs of a script exist before its first statement runs, so calls may precede definitions.
  for (auto& statement : tree->kids)
    if (statement->kind == Kind::Proc) defineProc(tree, *statement);
  Value last;
  try {
    for (auto& statement : tree->kids) {
      if (session.quitRequested) break;
      if (statement->kind == Kind::Proc) continue;
      if (statement->kind == Kind::ExpressionStatement) {
        last = eval(*statement->kids[0]);
        continue;
      }
      if (statement->kind == Kind::Command) {
        last = commandStatement(*statement);
        continue;
      }
      Flow flow = exec(*statement);
      if (flow == Flow::Return) break;
      last = Value();
    }
  } catch (const RuntimeError& e) {
    if (!e.reported) session.log.error(where + "line " + std::to_string(e.line) + ": " + e.message);
    return false;
  }
  if (result) *result = last;
  return true;
}

bool Interpreter::source(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  mSourcing.push_back(path);
  bool ok = run(text.str(), path, nullptr);
  mSourcing.pop_back();
  return ok;
}

void Interpreter::defineProc(const std::shared_ptr<AstNode>& tree, const AstNode& node) {
  mProcs[node.text] = Proc{tree, &node};
}

Interpreter::Flow Interpreter::execBlock(const AstNode& node, bool newScope) {
  if (newScope) mFrames.back().scopes.emplace_back();
  Flow flow = Flow::Normal;
  try {
    for (auto& statement : node.kids) {
      flow = exec(*statement);
      if (flow != Flow::Normal) break;
    }
  } catch (...) {
    if (newScope) mFrames.back().scopes.pop_back();
    throw;
  }
  if (newScope) mFrames.back().scopes.pop_back();
  return flow;
}

Interpreter::Flow Interpreter::exec(const AstNode& node) {
  switch (node.kind) {
    case Kind::Block: return execBlock(node, true);
    case Kind::ExpressionStatement: eval(*node.kids[0]); return Flow::Normal;
    case Kind::Command: commandStatement(node); return Flow::Normal;
    case Kind::If:
      if (eval(*node.kids[0]).truth()) return exec(*node.kids[1]);
      if (node.kids.size() > 2) return exec(*node.kids[2]);
      return Flow::Normal;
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
    case Kind::For: {
      execBlock(*node.kids[0], false);
      for (;;) {
        const AstNode& cond = *node.kids[1];
        if (!(cond.kind == Kind::Block && cond.kids.empty()) && !eval(cond).truth()) break;
        Flow f = exec(*node.kids[3]);
        if (f == Flow::Break) break;
        if (f == Flow::Return) return f;
        execBlock(*node.kids[2], false);
      }
      return Flow::Normal;
    }
    case Kind::ForIn: {
      Value array = eval(*node.kids[0]);
      if (!array.isArray()) fail(node.line, "The expression after \"in\" is not an array.");
      for (size_t k = 0; k < array.size(); ++k) {
        Value element = array.element(k);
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
      mReturnValue = node.kids.empty() ? Value() : eval(*node.kids[0]);
      return Flow::Return;
    case Kind::Break: return Flow::Break;
    case Kind::Continue: return Flow::Continue;
    case Kind::Declaration: declare(node); return Flow::Normal;
    case Kind::Proc:
      fail(node.line, "A proc may only be defined at the top level of a script.");
    default: eval(node); return Flow::Normal;
  }
}

void Interpreter::declare(const AstNode& node) {
  for (auto& d : node.kids) {
    Value initial = Value::empty(d->declaredType);
    if (d->declaredType == Type::Int) initial = Value::ofInt(0);
    if (d->declaredType == Type::Float) initial = Value::ofFloat(0);
    if (d->declaredType == Type::String) initial = Value::ofString("");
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
  switch (node.kind) {
    case Kind::Literal: return node.value;
    case Kind::Word: return Value::ofString(node.text);
    case Kind::Flag: return Value::ofString("-" + node.text);
    case Kind::Variable: return readVariable(node);
    case Kind::ArrayLiteral: {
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
      if (node.text == "catch" || node.text == "catchQuiet") {
        try {
          for (auto& k : node.kids) eval(*k);
        } catch (const RuntimeError& e) {
          if (!e.reported && node.text == "catch") Session::get().log.error("line " + std::to_string(e.line) + ": " + e.message);
          return Value::ofInt(1);
        }
        return Value::ofInt(0);
      }
      std::vector<Value> arguments;
      std::vector<bool> flags;
      for (auto& k : node.kids) {
        arguments.push_back(eval(*k));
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

Value Interpreter::evalBinary(const AstNode& node) {
  const std::string& op = node.text;
  if (op == "&&") return Value::ofInt(eval(*node.kids[0]).truth() && eval(*node.kids[1]).truth());
  if (op == "||") return Value::ofInt(eval(*node.kids[0]).truth() || eval(*node.kids[1]).truth());
  Value a = eval(*node.kids[0]);
  Value b = eval(*node.kids[1]);
  if (a.isArray() || b.isArray()) {
    if (op == "+" && a.isArray() && b.isArray() && a.type == b.type) {
      Value out = a;
      for (size_t k = 0; k < b.size(); ++k) out.append(b.element(k));
      return out;
    }
    fail(node.line, "Invalid use of \"" + op + "\" with an array.");
  }
  bool text = a.type == Type::String || b.type == Type::String;
  if (op == "+" && text) return Value::ofString(a.asString() + b.asString());
  if (op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=") {
    int cmp;
    if (text && a.type == Type::String && b.type == Type::String) {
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
    if (op == "+") return Value::ofInt(static_cast<long long>(static_cast<unsigned long long>(x) + static_cast<unsigned long long>(y)));
    if (op == "-") return Value::ofInt(static_cast<long long>(static_cast<unsigned long long>(x) - static_cast<unsigned long long>(y)));
    if (op == "*") return Value::ofInt(static_cast<long long>(static_cast<unsigned long long>(x) * static_cast<unsigned long long>(y)));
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

Value Interpreter::evalAssign(const AstNode& node) {
  const AstNode& target = *node.kids[0];
  Value value = eval(*node.kids[1]);
  if (node.text != "=") {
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
  return node.flag ? after : before;
}

Value Interpreter::commandStatement(const AstNode& node) {
  std::vector<Value> arguments;
  std::vector<bool> flags;
  for (auto& k : node.kids) {
    arguments.push_back(eval(*k));
    flags.push_back(k->kind == Kind::Flag);
  }
  return call(node.text, std::move(arguments), flags, node.line);
}

Value Interpreter::call(const std::string& name, std::vector<Value> arguments, const std::vector<bool>& flags, int line) {
  auto proc = mProcs.find(name);
  if (proc != mProcs.end()) return callProc(proc->second, std::move(arguments), line);
  Value result;
  if (builtin(name, arguments, line, result)) return result;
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
    case InvokeOutcome::Failed: throw RuntimeError{line, "", true};
  }
  return result;
}

Value Interpreter::callProc(const Proc& proc, std::vector<Value> arguments, int line) {
  const AstNode& node = *proc.node;
  if (arguments.size() != node.parameters.size())
    fail(line, "Wrong number of arguments on call to " + node.text + ".");
  if (mDepth >= kMaxCallDepth) fail(line, "Procedure calls nested too deeply in " + node.text + ".");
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
  std::shared_ptr<AstNode> keepAlive = proc.tree;
  mFrames.push_back(std::move(frame));
  ++mDepth;
  mReturnValue = Value();
  Flow flow;
  try {
    flow = execBlock(*node.kids[0], false);
  } catch (...) {
    --mDepth;
    mFrames.pop_back();
    throw;
  }
  --mDepth;
  mFrames.pop_back();
  Value returned = flow == Flow::Return ? mReturnValue : Value();
  mReturnValue = Value();
  if (node.declaredType == Type::None) return Value();
  Value converted;
  if (!returned.convertTo(node.declaredType, converted)) {
    if (returned.type == Type::None) return Value::empty(node.declaredType);
    fail(line, "The value returned by " + node.text + " is not of type " + typeName(node.declaredType) + ".");
  }
  return converted;
}

bool Interpreter::builtin(const std::string& name, const std::vector<Value>& a, int line, Value& result) {
  Session& session = Session::get();
  auto need = [&](size_t n) {
    if (a.size() != n) fail(line, "Wrong number of arguments on call to " + name + ".");
  };
  if (name == "print") {
    need(1);
    if (a[0].isArray()) {
      for (size_t k = 0; k < a[0].size(); ++k) session.log.output(a[0].element(k).asString() + "\n");
    } else {
      session.log.output(a[0].asString());
    }
    return true;
  }
  if (name == "size") {
    need(1);
    result = Value::ofInt(static_cast<long long>(a[0].size()));
    return true;
  }
  if (name == "eval") {
    std::string text;
    for (auto& v : a) text += (text.empty() ? "" : " ") + v.asString();
    if (!run(text, "", &result)) throw RuntimeError{line, "", true};
    return true;
  }
  if (name == "source") {
    need(1);
    std::string path = a[0].asString();
    if (path.find('/') == std::string::npos && !session.workspaceRoot.empty()) {
      std::ifstream probe(path);
      if (!probe) path = session.workspaceRoot + "scripts/" + path;
    }
    std::ifstream probe(path);
    if (!probe) fail(line, "Cannot find file \"" + a[0].asString() + "\" for source statement.");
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
    std::string n = a[0].asString();
    result = Value::ofInt(procExists(n) || session.commands.find(n) ||
                          n == "print" || n == "size" || n == "eval" || n == "source" || n == "exists");
    return true;
  }
  if (name == "substring") {
    need(3);
    std::string s = a[0].asString();
    long long from = a[1].asInt(), to = a[2].asInt();
    if (from < 1) from = 1;
    if (to > static_cast<long long>(s.size())) to = static_cast<long long>(s.size());
    result = Value::ofString(to >= from ? s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)) : "");
    return true;
  }
  if (name == "strcmp") {
    need(2);
    int c = a[0].asString().compare(a[1].asString());
    result = Value::ofInt(c < 0 ? -1 : c > 0 ? 1 : 0);
    return true;
  }
  if (name == "tolower" || name == "toupper") {
    need(1);
    std::string s = a[0].asString();
    for (char& c : s) c = static_cast<char>(name == "tolower" ? std::tolower(static_cast<unsigned char>(c)) : std::toupper(static_cast<unsigned char>(c)));
    result = Value::ofString(s);
    return true;
  }
  if (name == "getenv") {
    need(1);
    const char* value = std::getenv(a[0].asString().c_str());
    result = Value::ofString(value ? value : "");
    return true;
  }
  if (name == "gmatch") {
    need(2);
    result = Value::ofInt(wildcard(a[1].asString().c_str(), a[0].asString().c_str()));
    return true;
  }
  return false;
}

}  // namespace mimpl::mel
