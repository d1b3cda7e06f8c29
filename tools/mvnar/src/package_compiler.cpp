/*
 * Compiles a source document into a package: description, assembly and extra files. The package
 * scope is set up first and handed to each compileGraph call, so uids, global inputs and icons are
 * shared by the graphs. Whatever depends on the complete set of graphs, such as a derived package
 * uid, follows the loop.
 */
#include "mvnar/package_compiler.h"

#include <set>

#include "graph_parts.h"
#include "mvnar/system_inputs.h"

namespace mvn::mvnar {

namespace {

// A package uid from its graph urls, bit 31 clear and never 0.
uint32_t derivePackageUid(const std::vector<std::string>& urls) {
  std::string key;
  // The separator keeps ["ab", "c"] and ["a", "bc"] apart. The order of the graphs counts too, so
  // reordering them changes the key.
  for (const auto& url : urls) key += url + "\x1f";
  uint32_t uid = stableHash(key) & 0x7FFFFFFFu;
  return uid == 0 ? 1 : uid;
}

}  // namespace

CompiledPackage compilePackage(const SourceDocument& document, const std::string& sourceDirectory, SourceKind kind) {
  SourceNode root = document.root();
  bool assemblyOnly = kind == SourceKind::AssemblyOnly;
  if (assemblyOnly)
    root.allowKeys({"uid", "graphs", "files"});
  else
    root.allowKeys({"uid", "graphs"});
  PackageScope package{assemblyOnly, {}, {}, IconStore(sourceDirectory)};
  // Global inputs need their uids before the graphs are compiled against this scope.
  if (!assemblyOnly)
    for (InputDescription in : packageGlobalInputs()) {
      in.uid = package.uids.derive(std::string("\x1fglobal\x1f") + in.identifier);
      package.globals.push_back(std::move(in));
    }

  CompiledPackage out;
  SourceNode graphs = root.member("graphs");
  std::set<std::string> urls;
  std::vector<std::string> urlOrder;
  for (const SourceNode& source : graphs.elements()) {
    CompiledGraph graph = compileGraph(package, source);
    // The url is still needed here, so the description is moved out only after this check.
    if (!urls.insert(graph.description.packageUrl).second)
      source.member("url").fail("duplicate graph url '" + graph.description.packageUrl + "'");
    urlOrder.push_back(graph.description.packageUrl);
    out.description.graphs.push_back(std::move(graph.description));
    out.assembly.graphs.push_back(std::move(graph.assembly));
  }
  if (urlOrder.empty()) graphs.fail("a package needs at least one graph");

  // An explicit uid is taken as given, apart from 0. Only a full package may leave it out and have
  // one derived.
  if (auto uid = root.find("uid")) {
    out.assembly.packageUid = uid->uint32();
    if (out.assembly.packageUid == 0) uid->fail("the package uid cannot be 0");
  } else if (assemblyOnly) {
    root.fail("missing key 'uid'");
  } else {
    out.assembly.packageUid = derivePackageUid(urlOrder);
  }
  out.description.uid = out.assembly.packageUid;
  // The sort has to come before the copy into the description just below.
  for (InputDescription& in : package.globals) sortAlteredOutputs(in);
  out.description.globalInputs = package.globals;

  // Only an assembly-only source can get here with "files"; allowKeys refuses that key in the
  // other mode.
  if (auto files = root.find("files"))
    for (const auto& [name, path] : files->members()) {
      if (std::string fault = extraFileNameFault(name); !fault.empty()) files->failKey(name, fault);
      package.icons.addAs(name, path);
    }
  // Taken last, so that it includes the files just added.
  out.files = package.icons.files();
  return out;
}

}  // namespace mvn::mvnar
