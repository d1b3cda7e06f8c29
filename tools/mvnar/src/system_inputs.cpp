/*
 * Declares the built-in inputs of a graph and of a package, and tells which of them an operator
 * parameter follows by default. Each list is made in the same way: input() fills the common
 * fields, setRange() adds the limits, and the finished description is copied into the list. The
 * identifiers that defaultBinding() returns have to match those declared in the lists, so rename
 * them together.
 */
#include "mvnar/system_inputs.h"

namespace mvn::mvnar {

using asm_::IOType;
using asm_::Value;

namespace {

InputDescription input(const char* identifier, IOType type, Value defaultValue, const char* label,
                       const char* description, const char* widget) {
  InputDescription in;
  in.identifier = identifier;
  in.type = type;
  in.defaultValue = std::move(defaultValue);
  in.label = label;
  in.description = description;
  in.widget = widget;
  return in;
}

// Both limits should have the type of the input they belong to; the step is a float even for
// integer inputs.
void setRange(InputDescription& in, Value min, Value max, float step) {
  in.widgetDetails.min = std::move(min);
  in.widgetDetails.max = std::move(max);
  in.widgetDetails.step = step;
}

}  // namespace

std::vector<InputDescription> graphSystemInputs() {
  std::vector<InputDescription> inputs;
  auto seed = input("$randomseed", IOType::Int, Value::ints(IOType::Int, 0), "Random Seed",
                    "Variation of every randomised generator", "slider");
  setRange(seed, Value::ints(IOType::Int, 0), Value::ints(IOType::Int, 10000), 1.f);
  inputs.push_back(seed);
  // Sizes are exponents: the default of 9 stands for 512 pixels a side, and the range 0 to 13 runs
  // from 1 to 8192.
  auto size = input(OutputSizeInput, IOType::Int2, Value::ints(IOType::Int2, 9, 9), "Output Size",
                    "Log2 of the width and height of the outputs", "slider");
  setRange(size, Value::ints(IOType::Int2, 0, 0), Value::ints(IOType::Int2, 13, 13), 1.f);
  size.widgetDetails.componentLabels = {"Width", "Height", "", ""};
  // The list receives a copy, so range and labels must be set before this.
  inputs.push_back(size);
  auto pixel = input("$pixelsize", IOType::Float3, Value::floats(IOType::Float3, 1.f, 1.f, 1.f), "Pixel Size",
                     "Physical size of one pixel", "");
  setRange(pixel, Value::floats(IOType::Float3, 0.f, 0.f, 0.f), Value::floats(IOType::Float3, 1.f, 1.f, 1.f), 0.01f);
  inputs.push_back(pixel);
  return inputs;
}

std::vector<InputDescription> packageGlobalInputs() {
  std::vector<InputDescription> inputs;
  auto time = input("$time", IOType::Float, Value::floats(IOType::Float, 0.f), "Time", "Animation time in seconds", "");
  setRange(time, Value::floats(IOType::Float, 0.f), Value::floats(IOType::Float, 100.f), 0.01f);
  inputs.push_back(time);
  auto normal = input("$normalformat", IOType::Int, Value::ints(IOType::Int, 0), "Normal Format",
                      "Orientation of the green channel of normal maps", "combobox");
  setRange(normal, Value::ints(IOType::Int, 0), Value::ints(IOType::Int, 1), 1.f);
  // The choices cover the range 0 to 1 set above, and the default of 0 selects the first.
  normal.widgetDetails.items = {{Value::ints(IOType::Int, 0), "OpenGL"}, {Value::ints(IOType::Int, 1), "DirectX"}};
  inputs.push_back(normal);
  return inputs;
}

// The seed rule applies to any operator but requires the Int type. The format rule looks at the
// operator as well, so a parameter called "format" elsewhere stays unbound.
std::string defaultBinding(const asm_::OpSpec& op, const asm_::ParamSpec& param) {
  if (param.name == "randomseed" && param.type == IOType::Int) return "$randomseed";
  if (op.name == "normal" && param.name == "format") return "$normalformat";
  return "";
}

}  // namespace mvn::mvnar
