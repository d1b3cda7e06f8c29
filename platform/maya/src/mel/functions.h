#pragma once
// MEL's built-in functions that only compute from their arguments: strings, string arrays, paths and
// math. Those that need the interpreter (eval, source, tokenize, clear, ...) live in the interpreter.
#include "mel/value.h"

#include <string>
#include <vector>

namespace mimpl::mel {

struct FunctionError {
  std::string message;
};

// True when `name` is such a function; then `result` holds its value. Throws FunctionError for
// wrong arguments.
bool callFunction(const std::string& name, const std::vector<Value>& arguments, Value& result);
bool isFunction(const std::string& name);

}  // namespace mimpl::mel
