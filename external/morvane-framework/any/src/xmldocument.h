// Parsing of XML text with TinyXML.
#pragma once

#include "morvane/framework/callbacks.h"

class TiXmlDocument;

namespace MorvaneAir {

// Parses the whole text (encoding left to TinyXML's detection); false on a parse error and on text
// nested deeper than the parser can safely descend (see xmlnesting.h). The parser
// reads a few bytes past a truncated multi-byte sequence at the very end of the text, so it is given a
// copy followed by padding zeros.
bool parseXmlText(TiXmlDocument& document, const string& text);

}  // namespace MorvaneAir
