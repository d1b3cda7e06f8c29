// The engine's operations: the one table that the packer validates sources against, the linker checks
// assemblies against and the engine evaluates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mvn/asm/types.h"

namespace mvn::asm_ {

// What a node produces: a colour image (RGBA), a grayscale image (one channel) or one value (four floats,
// converted to the value output's type by the engine).
enum class ResultKind : uint8_t { Color = 0, Gray = 1, Value = 2 };

struct ParamSpec {
  std::string name;
  // Float..Int4, String or Image. An image parameter must be bound to an image input.
  IOType type;
  Value defaultValue;
  std::string doc;
};

struct ImageInputSpec {
  std::string name;
  bool required;  // an optional input that is not connected reads as documented by its op
  std::string doc;
};

struct OpSpec {
  std::string name;
  ResultKind result;
  std::vector<ParamSpec> params;
  std::vector<ImageInputSpec> imageInputs;
  std::string doc;

  int findParam(std::string_view param) const;       // index or -1
  int findImageInput(std::string_view input) const;  // index or -1
};

// Every operation, in a stable order. The op id stored in assemblies and binaries is the index here.
const std::vector<OpSpec>& opTable();
// Index into opTable() or -1.
int findOp(std::string_view name);

// Whether an input of type `input` may drive a parameter of type `param`: equal types, a numeric input
// into a float parameter with at least as many components (ints convert; the engine takes missing components
// from the parameter's default, so a float3 colour keeps an opaque alpha), or
// an int input into an int parameter with at least as many components.
bool bindingAllowed(IOType param, IOType input);

}  // namespace mvn::asm_
