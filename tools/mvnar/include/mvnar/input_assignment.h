// Setting a graph instance's input from command-line text: numbers and vectors as value text, strings
// as they are, images from an image file.
#pragma once

#include "morvane/framework/graph.h"

#include <string>

namespace mvn::mvnar {

// False with a message for an unknown input or a value its type cannot take.
bool assignInput(MorvaneAir::GraphInstance& instance, const std::string& identifier, const std::string& value,
                 std::string& error);

}  // namespace mvn::mvnar
