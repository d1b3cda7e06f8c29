#include "maya/loadarchivecommand.h"

namespace Qor::Maya::Link {

namespace {
// Received text is decoded as UTF-8, which turns every byte sequence that is not UTF-8 into the
// replacement character.
constexpr char16_t kReplacementCharacter = 0xfffd;

// Appends `c` as MEL string literal text; false for a control character without a MEL escape.
bool appendEscaped(QChar c, QString& literal) {
  switch (c.unicode()) {
    case '\\': literal += "\\\\"; return true;
    case '"': literal += "\\\""; return true;
    case '\n': literal += "\\n"; return true;
    case '\r': literal += "\\r"; return true;
    case '\t': literal += "\\t"; return true;
    default:
      if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
      literal += c;
      return true;
  }
}
}  // namespace

bool loadArchiveCommand(const QString& path, QString& command, QString& problem) {
  if (path.contains(QChar(kReplacementCharacter))) {
    problem = "the path is not valid UTF-8 text";
    return false;
  }
  if (!path.startsWith('/')) {
    problem = "\"" + path + "\" is not an absolute path";
    return false;
  }
  QString literal;
  for (QChar c : path) {
    if (!appendEscaped(c, literal)) {
      problem = "the path holds a control character";
      return false;
    }
  }
  command = "morvaneUtilityCreateAndLoad(\"" + literal + "\");";
  return true;
}

}  // namespace Qor::Maya::Link
