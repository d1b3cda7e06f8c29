/*
 * Builds a package description from assembly bytes and XML, or from another package with new
 * options. Either way the stored XML is parsed afresh, so the options act on the described formats
 * and not on ones that earlier options replaced.
 */
#include "morvane/framework/package.h"

#include "descriptionparser.h"
#include "details/detailsassert.h"
#include "details/detailslinkdata.h"
#include "outputoptions.h"

namespace MorvaneAir {

PackageDesc::PackageDesc(const char* assemblyData, std::size_t assemblySize, const char* xmlDescription,
                         const OutputOptions& options)
    : mDescriptionXml(xmlDescription != nullptr ? xmlDescription : ""),
      mLinkData(makeShared<Details::LinkDataAssembly>(assemblyData, assemblySize)) {
  parseAndApply(options);
}

PackageDesc::PackageDesc(const PackageDesc& src, const OutputOptions& options)
    : mDescriptionXml(src.mDescriptionXml), mLinkData(src.mLinkData), mExtraFiles(src.mExtraFiles) {
  parseAndApply(options);
}

// Instances are built on this package's graphs, so the count must be back at zero here.
PackageDesc::~PackageDesc() { MORVANE_ASSERT(mInstancesCount==0); }

void PackageDesc::parseAndApply(const OutputOptions& options) {
  // A failed parse may leave some graphs behind, so the list is emptied.
  if (parseDescription(*this))
    applyOutputOptions(mGraphs, options);
  else
    mGraphs.clear();
}

void createGraphInstances(GraphInstances& instances, const PackageDesc& desc) {
  for (const GraphDesc& graph : desc.getGraphs()) instances.push_back(makeShared<GraphInstance>(graph));
}

}  // namespace MorvaneAir
