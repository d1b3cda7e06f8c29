#pragma once
// Writes the scene as Maya ASCII: requires lines, nodes with their dynamic attributes and changed
// values, then the connections.
#include <string>

namespace mimpl {

std::string writeMayaAscii(const std::string& fileName);

// MEL string literal for `text`: quoted, with backslashes, quotes and control characters escaped.
std::string melQuote(const std::string& text);

}  // namespace mimpl
