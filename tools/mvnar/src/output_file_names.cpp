/*
 * Derives file names for graph outputs. outputFileStem joins the last part of the graph url with
 * the output identifier, and uniqueFileStems then settles clashes across the whole list.
 */
#include "mvnar/output_file_names.h"

#include <cctype>
#include <set>

namespace mvn::mvnar {

namespace {

// The cast matters: isalnum is undefined for negative char values.
std::string fileNamePart(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') c = '_';
  return text;
}

// Comparison key, so that names differing just in case count as equal, as some file systems treat
// them.
std::string folded(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string urlTail(const std::string& url) {
  const auto slash = url.find_last_of('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

std::string outputFileStem(const std::string& graphUrl, const std::string& outputIdentifier) {
  std::string graph = fileNamePart(urlTail(graphUrl));
  // A url that ends in '/' has an empty tail, hence the fallback.
  return (graph.empty() ? "graph" : graph) + "_" + fileNamePart(outputIdentifier);
}

std::vector<std::string> uniqueFileStems(const std::vector<std::string>& stems) {
  // Every stem as given is reserved first, so that a suffixed name never takes one that a later output
  // would have had itself.
  std::multiset<std::string> given;
  for (const std::string& stem : stems) given.insert(folded(stem));
  std::set<std::string> taken;
  std::vector<std::string> out;
  for (const std::string& stem : stems) {
    std::string name = stem;
    // For "a", "a", "a-2" the second skips "a-2", which is reserved, and becomes "a-3"; the third
    // keeps its name.
    for (int suffix = 2; taken.count(folded(name)) != 0 || (name != stem && given.count(folded(name)) != 0); ++suffix)
      name = stem + "-" + std::to_string(suffix);
    taken.insert(folded(name));
    out.push_back(name);
  }
  return out;
}

}  // namespace mvn::mvnar
