#include "ui/externaldropcallback.h"

#include "core/melstring.h"

#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

#include <QByteArray>
#include <QTextCodec>

#include <string>

namespace Qor {
namespace Maya {
namespace UI {

namespace {

const char* const HypershadeNodeEditor =
    "hyperShadePanel1dockStation||nodeEditorForm|mainPane|hyperShadePrimaryNodeEditor||";
const std::string ArchiveSuffix = ".mvnar";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-escapes decoded; a "%" that two hexadecimal digits do not follow stays as it is, so a
// hand-written "100%.mvnar" names that file and not some other one.
QByteArray percentDecoded(const std::string& text) {
  QByteArray decoded;
  decoded.reserve(static_cast<int>(text.size()));
  for (std::size_t k = 0; k < text.size(); ++k) {
    const bool escape =
        text[k] == '%' && k + 2 < text.size() && hexValue(text[k + 1]) >= 0 && hexValue(text[k + 2]) >= 0;
    if (!escape) {
      decoded.append(text[k]);
      continue;
    }
    decoded.append(static_cast<char>(hexValue(text[k + 1]) * 16 + hexValue(text[k + 2])));
    k += 2;
  }
  return decoded;
}

// No invalid UTF-8 sequence (an archive path ends in ".mvnar", so none is cut off at its end) and no NUL
// byte, which would cut the MEL command short.
bool isPathText(const QByteArray& bytes) {
  QTextCodec::ConverterState state;
  QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
  return state.invalidChars == 0 && !bytes.contains('\0');
}

// The path of an archive URL: the text after the first "//", percent-escapes decoded (desktops send
// spaces as "%20"). False for other files, URLs without "//" and paths that are not UTF-8 text.
bool archivePath(const std::string& url, QByteArray& path) {
  if (url.size() <= ArchiveSuffix.size() ||
      url.compare(url.size() - ArchiveSuffix.size(), ArchiveSuffix.size(), ArchiveSuffix) != 0)
    return false;
  const std::size_t slashes = url.find("//");
  if (slashes == std::string::npos) return false;
  path = percentDecoded(url.substr(slashes + 2));
  return isPathText(path);
}

}  // namespace

MExternalDropCallback::MExternalDropStatus ExternalDropCallback::externalDropCallback(
    bool doDrop, const MString& controlName, const MExternalDropData& data) {
  if (!doDrop || controlName != HypershadeNodeEditor) return kMayaDefault;
  const MStringArray urls = data.urls();
  for (unsigned int k = 0; k < urls.length(); ++k) {
    QByteArray path;
    if (!archivePath(urls[k].asChar(), path)) continue;
    const MString literal = Core::melStringLiteral(MString(path.constData(), path.size()));
    MGlobal::executeCommand("morvaneUtilityCreateAndLoad " + literal + ";", false, false);
  }
  return kMayaDefault;
}

}  // namespace UI
}  // namespace Maya
}  // namespace Qor
