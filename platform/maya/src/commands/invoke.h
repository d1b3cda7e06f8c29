#pragma once
// Runs one registered command: syntax check, doIt, result, undo queue.
#include "mel/value.h"

#include <maya/MArgList.h>

#include <string>

namespace mimpl {

enum class InvokeOutcome { Done, Failed, Unknown };

InvokeOutcome invokeCommand(const std::string& name, const MArgList& arguments, mel::Value& result);

}  // namespace mimpl
