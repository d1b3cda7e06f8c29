/*
 * Routes URL opening through Qt's per-scheme handlers into a process-wide list that MEL can read
 * back. showHelp doesn't touch the list itself: it calls QDesktopServices, which calls the
 * recorder's slot for a registered scheme. install() must therefore run before URLs are opened.
 */
#include "urlrecorder.h"

#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

#include <QDesktopServices>

namespace mayahost {

namespace {

// Shared by install() and the destructor, so each scheme that gets a handler also loses it.
const char* const kSchemes[] = {"http", "https", "file", "mailto", "ftp"};

class HostOpenedUrlsCommand : public MPxCommand {
 public:
  static void* creator() { return new HostOpenedUrlsCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-c", "-clear");
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray out;
    // The result is copied before the list is cleared, so -clear still returns the URLs it
    // removes.
    for (auto& url : UrlRecorder::opened()) out.append(MString(url.c_str()));
    if (db.isFlagSet("-c")) UrlRecorder::opened().clear();
    setResult(out);
    return MStatus::kSuccess;
  }
};

// showHelp -absolute URL: opens the URL as the application does (here: records it).
class ShowHelpCommand : public MPxCommand {
 public:
  static void* creator() { return new ShowHelpCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-a", "-absolute");
    s.addArg(MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    if (!db.isFlagSet("-a")) {
      mimpl::Session::get().log.error("showHelp: this host has no documentation; use -absolute URL.");
      return MStatus::kFailure;
    }
    QUrl url(QString::fromUtf8(db.commandArgumentString(0).asChar()));
    // Empty text makes an invalid QUrl and fails here, before Qt is asked.
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
      mimpl::Session::get().log.error(std::string("showHelp: cannot open \"") + db.commandArgumentString(0).asChar() + "\".");
      return MStatus::kFailure;
    }
    return MStatus::kSuccess;
  }
};

}  // namespace

// Static because the commands are made by plain creator functions that hold no recorder. The
// reference is mutable: -clear empties the list through it.
std::vector<std::string>& UrlRecorder::opened() {
  static std::vector<std::string> urls;
  return urls;
}

void UrlRecorder::install() {
  // Qt finds the slot by this name at run time, so renaming open() would still compile but break
  // the recording.
  for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "open");
  mimpl::Session::get().commands.add(
      {"hostOpenedUrls", HostOpenedUrlsCommand::creator, HostOpenedUrlsCommand::syntax, ""});
  mimpl::Session::get().commands.add({"showHelp", ShowHelpCommand::creator, ShowHelpCommand::syntax, ""});
}

// Qt keeps a bare pointer to the handler object, so it must be withdrawn before the recorder goes
// away.
UrlRecorder::~UrlRecorder() {
  for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
}

void UrlRecorder::open(const QUrl& url) {
  std::string text = url.toString().toStdString();
  opened().push_back(text);
  mimpl::Session::get().log.info("mayahost: open URL " + text);
}

}  // namespace mayahost
