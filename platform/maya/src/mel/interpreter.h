#pragma once
// Runs MEL syntax trees: variables and scopes, procs, built-in functions (print, size, eval, ...)
// and the dispatch of commands to the command registry.
#include "mel/ast.h"
#include "mel/value.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <maya/MArgList.h>

namespace mimpl::mel {

struct RuntimeError {
  int line;
  std::string message;
  bool reported;  // already shown (by the failing command)
};

class Interpreter {
 public:
  Interpreter();
  ~Interpreter();

  // Parses and runs `text`; shows the first error (syntax or runtime) and returns false on it.
  // `result` receives the value of the last statement. With `keepGoing`, as for scene files, a
  // statement that fails is shown and the next one runs; the run still fails.
  bool run(const std::string& text, const std::string& sourceName, Value* result, bool keepGoing = false);
  // Runs the file at `path` as "source" does.
  bool source(const std::string& path);
  bool procExists(const std::string& name) const;
  // What whatIs answers: "Command", "Mel procedure found in: FILE", "Script found in: FILE", "Unknown"...
  std::string whatIs(const std::string& name) const;
  // Forgets every variable and proc (a fresh session).
  void reset();

 private:
  struct Variable {
    Value value;
    bool global = false;  // a reference to the global of the same name
  };
  using Scope = std::map<std::string, Variable>;
  struct Frame {
    std::vector<Scope> scopes;
  };
  struct Proc {
    std::shared_ptr<AstNode> tree;  // keeps the script's tree alive
    const AstNode* node;
    std::string file;  // the script that defined it, empty when entered directly
  };
  enum class Flow { Normal, Break, Continue, Return };
  // One level of procedure call, eval, source or scene read; fails as a stack overflow when too deep.
  class Nesting {
   public:
    Nesting(Interpreter& interpreter, int line);
    ~Nesting();

   private:
    Interpreter& mInterpreter;
  };

  Flow exec(const AstNode& node);
  Flow execBlock(const AstNode& node, bool newScope);
  void declare(const AstNode& node);
  void defineProc(const std::shared_ptr<AstNode>& tree, const AstNode& node);
  // Sources NAME.mel from the script path; true when it defined the procedure NAME.
  bool autoSource(const std::string& name);
  Value eval(const AstNode& node);
  Value evalBinary(const AstNode& node);
  Value evalAssign(const AstNode& node);
  Value evalIncrement(const AstNode& node);
  Value call(const std::string& name, std::vector<Value> arguments, const std::vector<bool>& flags, int line);
  Value callProc(const Proc& proc, std::vector<Value> arguments, int line);
  bool builtin(const std::string& name, const std::vector<Value>& arguments, int line, Value& result);
  Value runCommand(const std::string& name, const MArgList& arguments, int line);
  Value commandStatement(const AstNode& node);
  // tokenize and clear, which write into the array variable given as their last argument.
  bool callWithOutput(const AstNode& node, Value& result);

  Variable* lookup(const std::string& name);
  Variable& create(const std::string& name, const Value& value);
  Value readVariable(const AstNode& node);
  void assignVariable(const AstNode& target, const Value& value);
  [[noreturn]] void fail(int line, const std::string& message);

  std::map<std::string, Value> mGlobals;
  std::map<std::string, Proc> mProcs;
  std::vector<Frame> mFrames;
  Value mReturnValue;
  int mDepth = 0;
  std::vector<std::string> mSourcing;  // files being sourced, for error messages
};

}  // namespace mimpl::mel
