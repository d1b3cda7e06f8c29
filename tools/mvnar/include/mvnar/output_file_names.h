// The names of the files that rendered outputs are written to.
#pragma once

#include <string>
#include <vector>

namespace mvn::mvnar {

// The part of a graph's url after its last '/'.
std::string urlTail(const std::string& url);
// The last part of a graph's url and the output's identifier, joined by "_", with every character but
// letters, digits, '_' and '-' replaced by '_' ("graph" for an empty url tail).
std::string outputFileStem(const std::string& graphUrl, const std::string& outputIdentifier);
// The stems made distinct, ignoring letter case as some file systems do: each keeps its own stem unless
// an earlier one took it, then gets the first free "-2", "-3", ... suffix. Depends only on the list.
std::vector<std::string> uniqueFileStems(const std::vector<std::string>& stems);

}  // namespace mvn::mvnar
