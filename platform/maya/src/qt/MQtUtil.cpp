/*
 * Gives plug-ins the host's main window and converts strings between Qt and Maya, by way of UTF-8.
 */
#include "qt/qtapplication.h"

#include <maya/MQtUtil.h>

OPENMAYA_NAMESPACE_OPEN

QWidget* MQtUtil::mainWindow() { return mimpl::qt::mainWindow(); }
MString MQtUtil::toMString(const QString& text) { return MString(text.toUtf8().constData()); }
QString MQtUtil::toQString(const MString& text) { return QString::fromUtf8(text.asUTF8(), static_cast<int>(text.length())); }

OPENMAYA_NAMESPACE_CLOSE
