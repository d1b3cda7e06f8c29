#include "core/melstring.h"

#include <string>

namespace Qor {
namespace Maya {
namespace Core {

MString melStringLiteral(const MString& text) {
  int length = 0;
  const char* chars = text.asChar(length);
  std::string literal;
  literal.reserve(static_cast<std::size_t>(length) + 2);
  literal += '"';
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(chars[i]);
    switch (c) {
      case '\\': literal += "\\\\"; break;
      case '"': literal += "\\\""; break;
      case '\n': literal += "\\n"; break;
      case '\r': literal += "\\r"; break;
      case '\t': literal += "\\t"; break;
      // MEL has no escape for other control characters; inside quotes they are taken as they are.
      default: literal += static_cast<char>(c);
    }
  }
  literal += '"';
  return MString(literal.c_str(), static_cast<int>(literal.size()));
}

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
