// The engine's operation table as text, for "mvnar ops".
#pragma once

#include <ostream>

namespace mvn::mvnar {

void listOperations(std::ostream& out);

}  // namespace mvn::mvnar
