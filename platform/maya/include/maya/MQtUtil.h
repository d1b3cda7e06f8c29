#pragma once
// Qt access for plug-ins: the application's main window and conversions between MString and
// QString.
#include <maya/MString.h>

#include <QString>

class QWidget;

OPENMAYA_NAMESPACE_OPEN

class MQtUtil {
 public:
  // The main window (hidden in this host); null in batch mode.
  static QWidget* mainWindow();
  static MString toMString(const QString& text);
  static QString toQString(const MString& text);
};

OPENMAYA_NAMESPACE_CLOSE
