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

// The path of an archive URL: the text after the first "//", percent-escapes decoded (desktops send
// spaces as "%20"). False for other files, URLs without "//" and paths that are not UTF-8 text.
bool archivePath(const std::string& url, QByteArray& path) {
  if (url.size() <= ArchiveSuffix.size() ||
      url.compare(url.size() - ArchiveSuffix.size(), ArchiveSuffix.size(), ArchiveSuffix) != 0)
    return false;
  const std::size_t slashes = url.find("//");
  if (slashes == std::string::npos) return false;
  const std::string encoded = url.substr(slashes + 2);
  path = QByteArray::fromPercentEncoding(QByteArray(encoded.data(), static_cast<int>(encoded.size())));
  QTextCodec::ConverterState state;
  QTextCodec::codecForName("UTF-8")->toUnicode(path.constData(), path.size(), &state);
  return state.invalidChars == 0 && !path.contains('\0');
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
