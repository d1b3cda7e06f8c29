#pragma once
// Opening URLs in this host only records them: every URL that Qt is asked to open (links in dialogs,
// QDesktopServices::openUrl from plug-ins, MEL's showHelp -absolute) is printed and kept, and the
// MEL command `hostOpenedUrls [-clear]` gives the list, so that links can be tested without a browser.
#include <QObject>
#include <QUrl>

#include <string>
#include <vector>

namespace mayahost {

class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  // Becomes the handler of the usual schemes and registers the MEL command.
  void install();
  ~UrlRecorder() override;
  static std::vector<std::string>& opened();

 public Q_SLOTS:
  void open(const QUrl& url);
};

}  // namespace mayahost
