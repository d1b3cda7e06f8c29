#include "morvane/framework/visibleif.h"

#include "details/detailsassert.h"
#include "morvane/framework/graph.h"

#include <cstdio>
#include <cstring>

namespace MorvaneAir {

VisibleIfFunctor::~VisibleIfFunctor() = default;

namespace VisibleIf {

namespace {

enum Operator {
  Op_Or, Op_And, Op_Equal, Op_NotEqual, Op_Greater, Op_GreaterEqual, Op_Less, Op_LessEqual,
  Op_Add, Op_Subtract, Op_Multiply, Op_Divide, Op_Negate, Op_Plus, Op_Not, Op_Open, Op_Close
};

const int Precedence[] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 6, 7, 7};

struct Token {
  bool isOperator;
  Operator op;
  Value value;
};

Value boolean(bool b) {
  Value v;
  v.kind = Value::Kind_Bool;
  v.boolean = b;
  return v;
}

Value number(float f) {
  Value v;
  v.kind = Value::Kind_Float;
  v.number = f;
  return v;
}

Token valueToken(const Value& value) { return Token{false, Op_Or, value}; }
Token operatorToken(Operator op) { return Token{true, op, Value()}; }

// Reads the text into tokens with the fixed sequence of scan patterns; stops at the first text that
// none of them accepts.
vector<Token> tokenize(const char* text, const VisibleIfFunctor& functor) {
  vector<Token> tokens;
  auto unaryAllowed = [&tokens]() {
    return tokens.empty() || (tokens.back().isOperator && tokens.back().op != Op_Close);
  };
  const char* p = text;
  for (;;) {
    char buffer[8];
    float parsedNumber = 0.0f;
    int consumed = -1;

    if (std::sscanf(p, "%1s%n", buffer, &consumed) == 1 && consumed >= 0 && (buffer[0] == '+' || buffer[0] == '-')) {
      const bool minus = buffer[0] == '-';
      tokens.push_back(operatorToken(unaryAllowed() ? (minus ? Op_Negate : Op_Plus) : (minus ? Op_Subtract : Op_Add)));
      p += consumed;
      continue;
    }
    consumed = -1;
    if (std::sscanf(p, "%f%n", &parsedNumber, &consumed) == 1 && consumed >= 0) {
      tokens.push_back(valueToken(number(parsedNumber)));
      p += consumed;
      continue;
    }
    consumed = -1;
    if (std::sscanf(p, "%2s%n", buffer, &consumed) == 1 && consumed >= 0 && std::strlen(buffer) == 2) {
      static const struct { const char* text; Operator op; } pairs[] = {
          {"||", Op_Or}, {"&&", Op_And}, {"==", Op_Equal}, {"!=", Op_NotEqual}, {">=", Op_GreaterEqual}, {"<=", Op_LessEqual}};
      bool matched = false;
      for (const auto& pair : pairs) {
        if (std::strcmp(buffer, pair.text) == 0) {
          tokens.push_back(operatorToken(pair.op));
          matched = true;
          break;
        }
      }
      if (matched) {
        p += consumed;
        continue;
      }
    }
    consumed = -1;
    if (std::sscanf(p, "%1s%n", buffer, &consumed) == 1 && consumed >= 0) {
      Operator op;
      bool matched = true;
      switch (buffer[0]) {
        case '!': op = Op_Not; break;
        case '(': case '[': op = Op_Open; break;
        case ')': case ']': op = Op_Close; break;
        case '*': op = Op_Multiply; break;
        case '/': op = Op_Divide; break;
        case '<': op = Op_Less; break;
        case '>': op = Op_Greater; break;
        default: matched = false; op = Op_Or; break;
      }
      if (matched) {
        tokens.push_back(operatorToken(op));
        p += consumed;
        continue;
      }
    }
    char identifier[128];
    consumed = -1;
    if (!(std::sscanf(p, " input[\"%127[a-zA-Z0-9_$]\"]%n", identifier, &consumed) == 1 && consumed >= 0)) {
      consumed = -1;
      std::sscanf(p, " input.%127[a-zA-Z0-9_$]%n", identifier, &consumed);
    }
    if (consumed >= 0) {
      p += consumed;
      if (!functor.exists(identifier)) {
        tokens.push_back(valueToken(boolean(true)));
        continue;
      }
      unsigned component = 0;
      char componentName[2];
      int suffix = -1;
      if (std::sscanf(p, ".%1[xyzw]%n", componentName, &suffix) == 1 && suffix >= 0) {
        component = componentName[0] == 'w' ? 3 : static_cast<unsigned>(componentName[0] - 'x');
        p += suffix;
      }
      bool error = false;
      const Value reference = functor(identifier, component, error);
      if (error) break;
      tokens.push_back(valueToken(reference));
      continue;
    }
    consumed = -1;
    if (std::sscanf(p, "%4s%n", buffer, &consumed) == 1 && consumed >= 0 && std::strcmp(buffer, "true") == 0) {
      tokens.push_back(valueToken(boolean(true)));
      p += consumed;
      continue;
    }
    consumed = -1;
    if (std::sscanf(p, "%5s%n", buffer, &consumed) == 1 && consumed >= 0 && std::strcmp(buffer, "false") == 0) {
      tokens.push_back(valueToken(boolean(false)));
      p += consumed;
      continue;
    }
    break;
  }
  return tokens;
}

// Postfix order with an operator-precedence stack.
vector<Token> toPostfix(const vector<Token>& tokens) {
  vector<Token> output;
  vector<Operator> stack;
  for (const Token& token : tokens) {
    if (!token.isOperator) {
      output.push_back(token);
    } else if (token.op == Op_Open) {
      stack.push_back(Op_Open);
    } else if (token.op == Op_Close) {
      while (!stack.empty() && stack.back() != Op_Open) {
        output.push_back(operatorToken(stack.back()));
        stack.pop_back();
      }
      if (stack.empty())
        output.clear();
      else
        stack.pop_back();
    } else {
      while (!stack.empty() && stack.back() != Op_Open && Precedence[stack.back()] >= Precedence[token.op]) {
        output.push_back(operatorToken(stack.back()));
        stack.pop_back();
      }
      stack.push_back(token.op);
    }
  }
  while (!stack.empty()) {
    output.push_back(operatorToken(stack.back()));
    stack.pop_back();
  }
  return output;
}

// An input reference as the value it reads.
Value resolve(const Value& value) {
  if (value.kind != Value::Kind_Input) return value;
  const InputInstanceBase& input = *value.input;
  const InputDescBase& desc = input.getDescription();
  if (!desc.isNumerical()) return number(0.0f);
  const auto& numerical = static_cast<const InputInstanceNumericalBase&>(input);
  const unsigned component = value.component < componentCount(desc.mType) ? value.component : 0;
  if (isFloatKind(desc.mType)) return number(static_cast<const float*>(numerical.rawValue())[component]);
  const int integer = static_cast<const int*>(numerical.rawValue())[component];
  if (desc.mType == MorvaneIOType_Integer && desc.mWidget == GuiWidget_ToggleButton) return boolean(integer != 0);
  return number(static_cast<float>(integer));
}

float toNumber(const Value& value) { return value.kind == Value::Kind_Bool ? (value.boolean ? 1.0f : 0.0f) : value.number; }

bool truthOf(const Value& value) { return value.kind == Value::Kind_Bool ? value.boolean : value.number != 0.0f; }

Value applyBinary(Operator op, const Value& left, const Value& right) {
  const float a = toNumber(left);
  const float b = toNumber(right);
  switch (op) {
    case Op_Or: return boolean(truthOf(left) || truthOf(right));
    case Op_And: return boolean(truthOf(left) && truthOf(right));
    case Op_Equal: return boolean(a == b);
    case Op_NotEqual: return boolean(a != b);
    case Op_Greater: return boolean(a > b);
    case Op_GreaterEqual: return boolean(a >= b);
    case Op_Less: return boolean(a < b);
    case Op_LessEqual: return boolean(a <= b);
    case Op_Add: return number(a + b);
    case Op_Subtract: return number(a - b);
    case Op_Multiply: return number(a * b);
    default: return number(a / b);
  }
}

}  // namespace

bool evaluate(const char* text, const VisibleIfFunctor& functor) {
  if (text == nullptr || text[0] == '\0') return true;
  const vector<Token> postfix = toPostfix(tokenize(text, functor));
  vector<Value> stack;
  for (const Token& token : postfix) {
    if (!token.isOperator) {
      stack.push_back(resolve(token.value));
      continue;
    }
    switch (token.op) {
      case Op_Open:
      case Op_Close:
        return true;  // an unclosed bracket: the expression has no defined result
      case Op_Negate:
      case Op_Plus:
      case Op_Not: {
        if (stack.empty()) return true;
        const Value operand = stack.back();
        stack.back() = token.op == Op_Not ? boolean(!truthOf(operand))
                                          : number(token.op == Op_Negate ? -toNumber(operand) : toNumber(operand));
        break;
      }
      default: {
        if (stack.size() < 2) return true;
        const Value right = stack.back();
        stack.pop_back();
        stack.back() = applyBinary(token.op, stack.back(), right);
        break;
      }
    }
  }
  return stack.size() == 1 ? truthOf(stack.back()) : true;
}

bool DefaultFunctor::exists(const char* identifier) const { return find(identifier) != nullptr; }

VisibleIfFunctor::ValueType DefaultFunctor::operator()(const char* identifier, unsigned component, bool& error) const {
  const InputInstanceBase* morvaneInput = find(identifier);
  MORVANE_ASSERT(morvaneInput != __null);
  const unsigned type = morvaneInput->getDescription().mType;
  const unsigned components = componentCount(type) > 0 ? componentCount(type) : 1;
  if (component + 1 > components) error = true;
  Value value;
  value.kind = Value::Kind_Input;
  value.input = morvaneInput;
  value.component = component;
  return value;
}

const InputInstanceBase* DefaultFunctor::find(const char* identifier) const {
  for (const auto& input : mGraph.getInputs())
    if (input->getDescription().mIdentifier == identifier) return input.get();
  return nullptr;
}

}  // namespace VisibleIf

bool isInputVisible(const InputInstanceBase& input) {
  const string& text = input.getDescription().mVisibleIf;
  if (text.empty()) return true;
  return VisibleIf::evaluate(text.c_str(), VisibleIf::DefaultFunctor(input.mGraph));
}

}  // namespace MorvaneAir
