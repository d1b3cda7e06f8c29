// The inputs that the packer adds by itself: "$randomseed", "$outputsize" and "$pixelsize" in every
// graph, "$time" and "$normalformat" once for the package; and the parameters bound to them by default.
#pragma once

#include <string>
#include <vector>

#include "mvn/asm/optable.h"
#include "mvnar/package_model.h"

namespace mvn::mvnar {

constexpr const char* OutputSizeInput = "$outputsize";

// Descriptions without uid and altered outputs, in the order the graph lists them.
std::vector<InputDescription> graphSystemInputs();
std::vector<InputDescription> packageGlobalInputs();
// The system input that a parameter left unset in the source is bound to, or "" to keep the constant
// default: every "randomseed" parameter of a randomised generator, and the normal map's "format".
std::string defaultBinding(const asm_::OpSpec& op, const asm_::ParamSpec& param);

}  // namespace mvn::mvnar
