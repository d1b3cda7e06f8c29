// Opens a modal Qt dialog from a command, as plug-ins open their windows: testShowDialog runs a
// small dialog parented to the main window with exec() and returns exec's result.
#include <maya/MFnPlugin.h>
#include <maya/MPxCommand.h>
#include <maya/MQtUtil.h>

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace {

class ShowDialogCommand : public MPxCommand {
 public:
  static void* creator() { return new ShowDialogCommand; }
  MStatus doIt(const MArgList&) override {
    QDialog dialog(MQtUtil::mainWindow());
    dialog.setObjectName("TestDialog");
    dialog.setWindowTitle(MQtUtil::toQString("Test dialog"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(MQtUtil::toQString("A modal dialog from a plug-in"), &dialog));
    dialog.resize(240, 80);
    int result = dialog.exec();
    setResult(MQtUtil::toMString(QString("closed %1 parent %2")
                                     .arg(result)
                                     .arg(dialog.parentWidget() ? dialog.parentWidget()->objectName() : "none")));
    return MStatus::kSuccess;
  }
};

}  // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, "Tests", "1.0");
  return plugin.registerCommand("testShowDialog", ShowDialogCommand::creator);
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  return plugin.deregisterCommand("testShowDialog");
}
