// Reading one "output" element of a graph description.
#pragma once

#include "morvane/framework/output.h"

class TiXmlElement;

namespace MorvaneAir {

// Never rejects an element: missing attributes take their defaults.
OutputDesc parseOutput(const TiXmlElement& element);

}  // namespace MorvaneAir
