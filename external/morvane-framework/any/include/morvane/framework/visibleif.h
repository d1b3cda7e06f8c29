// Visibility conditions of inputs: small expressions over other inputs of the same graph instance.
#pragma once

#include "morvane/framework/callbacks.h"

namespace MorvaneAir {

class GraphInstance;
class InputInstanceBase;

namespace VisibleIf {

// A boolean, a float, or a reference to one component of an input.
struct Value {
  enum Kind { Kind_Bool, Kind_Float, Kind_Input };
  Kind kind = Kind_Bool;
  bool boolean = false;
  float number = 0.0f;
  const InputInstanceBase* input = nullptr;
  unsigned component = 0;
};

}  // namespace VisibleIf

// Resolves identifiers of an expression.
class VisibleIfFunctor {
public:
  using ValueType = VisibleIf::Value;

  virtual ~VisibleIfFunctor();
  virtual bool exists(const char* identifier) const = 0;
  // Reference to a component of the named input; sets `error` when the component does not exist.
  virtual ValueType operator()(const char* identifier, unsigned component, bool& error) const = 0;
};

namespace VisibleIf {

// Resolves identifiers against the inputs of one graph instance.
class DefaultFunctor : public VisibleIfFunctor {
public:
  explicit DefaultFunctor(const GraphInstance& graph) : mGraph(graph) {}
  bool exists(const char* identifier) const override;
  ValueType operator()(const char* identifier, unsigned component, bool& error) const override;

private:
  const InputInstanceBase* find(const char* identifier) const;
  const GraphInstance& mGraph;
};

// Evaluates an expression; malformed or unusable text gives true.
bool evaluate(const char* text, const VisibleIfFunctor& functor);

}  // namespace VisibleIf

// Evaluates the input's visibility condition over its graph instance; an empty condition is true.
bool isInputVisible(const InputInstanceBase& input);

}  // namespace MorvaneAir
