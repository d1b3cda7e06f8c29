#pragma once
// The MEL text that loads a received archive path through the main plug-in: the path becomes one MEL
// string literal, so nothing in it can end the string or add a command.
#include <QString>

namespace Qor::Maya::Link {

// Fills `command` with morvaneUtilityCreateAndLoad("PATH"); and returns true, or gives the reason in
// `problem` and returns false when the path is not UTF-8 text, not absolute, or holds a control
// character MEL strings cannot carry.
bool loadArchiveCommand(const QString& path, QString& command, QString& problem);

}  // namespace Qor::Maya::Link
