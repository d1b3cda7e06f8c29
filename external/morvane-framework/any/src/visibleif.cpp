/*
 * Decides whether an input is shown by evaluating its condition text against the current values of
 * inputs in the same graph. The text goes through three stages: the tokenizer turns it into values
 * and operators and asks the functor about each input reference, toPostfix reorders the tokens by
 * precedence, and evaluate runs them on a value stack. References stay symbolic until evaluation,
 * where resolve reads the input. Whenever the expression has no usable result the answer is
 * visible, so a malformed condition does not hide an input.
 */
#include "morvane/framework/visibleif.h"

#include "details/detailsassert.h"
#include "morvane/framework/graph.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace MorvaneAir {

VisibleIfFunctor::~VisibleIfFunctor() = default;

namespace VisibleIf {

namespace {

// The enumerators index the Precedence table, so both must keep the same order and length.
enum Operator {
  Op_Or, Op_And, Op_Equal, Op_NotEqual, Op_Greater, Op_GreaterEqual, Op_Less, Op_LessEqual,
  Op_Add, Op_Subtract, Op_Multiply, Op_Divide, Op_Negate, Op_Plus, Op_Not, Op_Open, Op_Close
};

// A higher number binds tighter. The two bracket entries only fill the table, because toPostfix
// handles brackets before it compares precedences.
const int Precedence[] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 6, 7, 7};

// `op` has meaning only when isOperator is set, `value` only when it is not.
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

// Op_Or is just a filler here, as value tokens never have their operator read.
Token valueToken(const Value& value) { return Token{false, Op_Or, value}; }
Token operatorToken(Operator op) { return Token{true, op, Value()}; }

// Reads the text once, left to right, into tokens. At each position the first rule that accepts the
// text wins, in this order: a sign, a number, a two-character operator, a one-character operator, an
// input reference, "true", "false"; tokenizing stops at the first text that none accepts. Every rule
// but the component suffix of an input reference skips white space first. Numbers are decimal (or inf,
// nan) and read the same whatever the process locale.
class Tokenizer {
public:
  Tokenizer(const char* text, const VisibleIfFunctor& functor)
      : mPosition(text), mEnd(text + std::strlen(text)), mFunctor(functor) {}

  // Moves the token list out, so a tokenizer is good for one run.
  vector<Token> run() {
    while (next()) {
    }
    return std::move(mTokens);
  }

private:
  static constexpr std::size_t MaxIdentifier = 127;

  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
  static bool isComponentName(char c) { return c == 'x' || c == 'y' || c == 'z' || c == 'w'; }
  static bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  }

  const char* skipSpace(const char* p) const {
    while (p < mEnd && isSpace(*p)) ++p;
    return p;
  }
  bool startsWith(const char* p, const char* word) const {
    const std::size_t length = std::strlen(word);
    return static_cast<std::size_t>(mEnd - p) >= length && std::memcmp(p, word, length) == 0;
  }
  bool unaryAllowed() const {
    // A sign is unary at the start, after an operator and after an opening bracket; after a value
    // or a closing bracket it is binary. Thus "2 - -3" becomes 2, subtract, negate, 3.
    return mTokens.empty() || (mTokens.back().isOperator && mTokens.back().op != Op_Close);
  }
  void take(const Token& token, const char* after) {
    mTokens.push_back(token);
    mPosition = after;
  }

  // One token more; false when the text ends or no rule accepts it.
  bool next() {
    const char* p = skipSpace(mPosition);
    if (p == mEnd) return false;
    // Signs have to be tried before numbers: from_chars accepts a leading minus, so "3-2" would
    // otherwise read as the values 3 and -2 with no operator between them.
    if (*p == '+' || *p == '-') {
      const bool minus = *p == '-';
      take(operatorToken(unaryAllowed() ? (minus ? Op_Negate : Op_Plus) : (minus ? Op_Subtract : Op_Add)), p + 1);
      return true;
    }
    float parsed = 0.0f;
    if (const char* after = readNumber(p, parsed)) {
      take(valueToken(number(parsed)), after);
      return true;
    }
    static const struct {
      const char* text;
      Operator op;
    } pairs[] = {{"||", Op_Or}, {"&&", Op_And}, {"==", Op_Equal}, {"!=", Op_NotEqual}, {">=", Op_GreaterEqual}, {"<=", Op_LessEqual}};
    // Pairs go before single characters, otherwise ">=" would be taken as '>' followed by a '='
    // that no rule accepts.
    for (const auto& pair : pairs)
      if (startsWith(p, pair.text)) {
        take(operatorToken(pair.op), p + 2);
        return true;
      }
    switch (*p) {
      case '!': take(operatorToken(Op_Not), p + 1); return true;
      // Round and square brackets produce the same tokens, so either kind closes the other.
      case '(': case '[': take(operatorToken(Op_Open), p + 1); return true;
      case ')': case ']': take(operatorToken(Op_Close), p + 1); return true;
      case '*': take(operatorToken(Op_Multiply), p + 1); return true;
      case '/': take(operatorToken(Op_Divide), p + 1); return true;
      case '<': take(operatorToken(Op_Less), p + 1); return true;
      case '>': take(operatorToken(Op_Greater), p + 1); return true;
      default: break;
    }
    string identifier;
    if (const char* after = readReference(p, identifier)) return takeReference(identifier, after);
    if (startsWith(p, "true")) {
      take(valueToken(boolean(true)), p + 4);
      return true;
    }
    if (startsWith(p, "false")) {
      take(valueToken(boolean(false)), p + 5);
      return true;
    }
    return false;
  }

  // A number at `p` (no sign: a sign is a token of its own); the position after it, or null.
  const char* readNumber(const char* p, float& value) const {
    const std::from_chars_result result = std::from_chars(p, mEnd, value);
    if (result.ec == std::errc()) return result.ptr;
    // For an out-of-range number from_chars still reports where its text ends, so the token can be
    // consumed; other errors mean there is no number here.
    if (result.ec != std::errc::result_out_of_range) return nullptr;
    // Beyond the float range: overflow reads as infinity, underflow as zero.
    double wide = 0.0;
    // Reparsing as double tells the two cases apart: "1e50" is above 1 and becomes infinity,
    // "1e-60" is below 1 and becomes 0.
    const std::from_chars_result widened = std::from_chars(p, result.ptr, wide);
    // When even double cannot hold the number, a minus sign can only belong to the exponent, so
    // its presence means underflow and its absence overflow.
    const bool overflow = widened.ec == std::errc() ? wide > 1.0 : std::find(p, result.ptr, '-') == result.ptr;
    value = overflow ? std::numeric_limits<float>::infinity() : 0.0f;
    return result.ptr;
  }

  // `input["name"]` or `input.name` at `p`; the position after it, or null. A quoted name must be
  // closed within the identifier limit; a dotted one is cut there.
  const char* readReference(const char* p, string& identifier) const {
    const bool quoted = startsWith(p, "input[\"");
    if (!quoted && !startsWith(p, "input.")) return nullptr;
    // The lengths of `input["` and `input.` respectively.
    const char* start = p + (quoted ? 7 : 6);
    const char* q = start;
    while (q < mEnd && isIdentifierChar(*q) && static_cast<std::size_t>(q - start) < MaxIdentifier) ++q;
    if (q == start) return nullptr;
    identifier.assign(start, q);
    if (!quoted) return q;
    // A quoted name longer than the limit also fails here, because the scan stops before reaching
    // the closing quote.
    return startsWith(q, "\"]") ? q + 2 : nullptr;
  }

  bool takeReference(const string& identifier, const char* after) {
    mPosition = after;
    // A name the functor does not know stands for true, and the functor's call operator is not
    // used for it.
    if (!mFunctor.exists(identifier.c_str())) {
      mTokens.push_back(valueToken(boolean(true)));
      return true;
    }
    unsigned component = 0;
    // Looks directly at the next two characters without skipping white space, so "input.a .x" has
    // no component suffix.
    if (mEnd - mPosition >= 2 && mPosition[0] == '.' && isComponentName(mPosition[1])) {
      // 'w' comes before 'x' in the character set and needs its own case; x, y and z give 0, 1 and
      // 2.
      component = mPosition[1] == 'w' ? 3 : static_cast<unsigned>(mPosition[1] - 'x');
      mPosition += 2;
    }
    bool error = false;
    const Value reference = mFunctor(identifier.c_str(), component, error);
    // Ends tokenizing; the tokens gathered so far are still evaluated.
    if (error) return false;
    mTokens.push_back(valueToken(reference));
    return true;
  }

  const char* mPosition;
  const char* const mEnd;
  const VisibleIfFunctor& mFunctor;
  vector<Token> mTokens;
};

// Postfix order with an operator-precedence stack.
vector<Token> toPostfix(const vector<Token>& tokens) {
  // Operands go straight to the output while operators wait on the stack until something binding
  // no tighter arrives: "1+2*3" becomes 1 2 3 * +.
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
      // A closing bracket without a partner discards what has been output so far, and conversion
      // continues with the tokens after it.
      if (stack.empty())
        output.clear();
      else
        stack.pop_back();
    } else {
      // Using >= makes operators of equal precedence group from the left: "8-3-2" becomes 8 3 - 2
      // -, which is 3 and not 7.
      while (!stack.empty() && stack.back() != Op_Open && Precedence[stack.back()] >= Precedence[token.op]) {
        output.push_back(operatorToken(stack.back()));
        stack.pop_back();
      }
      stack.push_back(token.op);
    }
  }
  // A bracket left open is still on the stack and lands in the output, where evaluate recognises
  // it.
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
  // Inputs without a numerical value count as 0 in the expression.
  if (!desc.isNumerical()) return number(0.0f);
  const auto& numerical = static_cast<const InputInstanceNumericalBase&>(input);
  // Guards the array reads below; an index beyond the type's components falls back to the first
  // one.
  const unsigned component = value.component < componentCount(desc.mType) ? value.component : 0;
  if (isFloatKind(desc.mType)) return number(static_cast<const float*>(numerical.rawValue())[component]);
  const int integer = static_cast<const int*>(numerical.rawValue())[component];
  // A toggle counts as true or false rather than by its integer, so any nonzero state equals 1 in
  // a comparison.
  if (desc.mType == MorvaneIOType_Integer && desc.mWidget == GuiWidget_ToggleButton) return boolean(integer != 0);
  return number(static_cast<float>(integer));
}

float toNumber(const Value& value) { return value.kind == Value::Kind_Bool ? (value.boolean ? 1.0f : 0.0f) : value.number; }

// NaN counts as true, since it compares unequal to zero.
bool truthOf(const Value& value) { return value.kind == Value::Kind_Bool ? value.boolean : value.number != 0.0f; }

Value applyBinary(Operator op, const Value& left, const Value& right) {
  // Booleans take part in arithmetic and comparisons as 1 and 0, so "true == 1" holds.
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
    // Op_Divide, the one binary operator without a case of its own.
    default: return number(a / b);
  }
}

}  // namespace

// Inputs found by the functor are kept as pointers until resolve reads them, so they must stay
// alive and in place for the whole call.
bool evaluate(const char* text, const VisibleIfFunctor& functor) {
  if (text == nullptr || text[0] == '\0') return true;
  const vector<Token> postfix = toPostfix(Tokenizer(text, functor).run());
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
        // The right operand was pushed last and is on top; popping it exposes the left one, which
        // the result then replaces.
        const Value right = stack.back();
        stack.pop_back();
        stack.back() = applyBinary(token.op, stack.back(), right);
        break;
      }
    }
  }
  // Anything but one remaining value, as with "1 2" or text that gave no tokens, counts as
  // visible.
  return stack.size() == 1 ? truthOf(stack.back()) : true;
}

bool DefaultFunctor::exists(const char* identifier) const { return find(identifier) != nullptr; }

VisibleIfFunctor::ValueType DefaultFunctor::operator()(const char* identifier, unsigned component, bool& error) const {
  // The tokenizer asks exists() first, so the lookup is expected to succeed here.
  const InputInstanceBase* morvaneInput = find(identifier);
  MORVANE_ASSERT(morvaneInput != __null);
  const unsigned type = morvaneInput->getDescription().mType;
  // Types without components count as having one, so a plain reference to them is not an error.
  const unsigned components = componentCount(type) > 0 ? componentCount(type) : 1;
  // Asking for y on a scalar gives 2 > 1 and sets the flag. It is only ever set here, so the
  // caller must start it at false.
  if (component + 1 > components) error = true;
  Value value;
  value.kind = Value::Kind_Input;
  value.input = morvaneInput;
  value.component = component;
  return value;
}

const InputInstanceBase* DefaultFunctor::find(const char* identifier) const {
  // A linear search in which the first input with a matching identifier wins.
  for (const auto& input : mGraph.getInputs())
    if (input->getDescription().mIdentifier == identifier) return input.get();
  return nullptr;
}

}  // namespace VisibleIf

bool isInputVisible(const InputInstanceBase& input) {
  const string& text = input.getDescription().mVisibleIf;
  // An input without a condition is shown, and no functor is built for it.
  if (text.empty()) return true;
  return VisibleIf::evaluate(text.c_str(), VisibleIf::DefaultFunctor(input.mGraph));
}

}  // namespace MorvaneAir
