#pragma once
// Writing a file through a temporary in the same folder that is renamed over it, so that a failed
// write never leaves a truncated file. The temporary is created exclusively (never through an
// existing name or symbolic link) with the mode the final file has or would get.
#include <string>

namespace mimpl {

bool writeFileAtomically(const std::string& path, const std::string& contents, std::string& error);

}  // namespace mimpl
