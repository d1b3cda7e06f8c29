// Package description: the in-memory description of one ".mvnar" archive.
#pragma once

#include "morvane/framework/callbacks.h"
#include "morvane/framework/graph.h"
#include "morvane/framework/types.h"

#include <memory>

namespace MorvaneAir {

namespace Details {
class LinkDataAssembly;
}

struct OutputOptions {
  std::uint32_t mAllowedFormats = 0xFFFFFFFFu;  // bit i: format class i is accepted for image outputs
  std::uint32_t mMipmap = 0;                    // 0 keep, 2 one level, other values: no mipmaps
};

class PackageDesc {
public:
  using LinkDataPtr = std::shared_ptr<Details::LinkDataAssembly>;
  using ExtraFiles = map<u16string, vector<unsigned char>>;
  using Graphs = vector<GraphDesc>;

  // Through the archive linker, from the archive bytes.
  PackageDesc(const void* archiveData, std::size_t archiveSize, const OutputOptions& options);
  // Without the linker, from an assembly and its description text.
  PackageDesc(const char* assemblyData, std::size_t assemblySize, const char* xmlDescription,
              const OutputOptions& options);
  // The same archive with other output options; shares the link data, graphs are independent.
  PackageDesc(const PackageDesc& src, const OutputOptions& options);
  virtual ~PackageDesc();

  PackageDesc(const PackageDesc&) = delete;
  PackageDesc& operator=(const PackageDesc&) = delete;

  UInt getUid() const { return mUid; }
  const string& getDescriptionXml() const { return mDescriptionXml; }
  const LinkDataPtr& getLinkData() const { return mLinkData; }
  const Graphs& getGraphs() const { return mGraphs; }
  const ExtraFiles& getExtraFiles() const { return mExtraFiles; }
  std::size_t getInstancesCount() const { return mInstancesCount; }

  UInt mUid = 0;
  Graphs mGraphs;
  string mDescriptionXml;
  LinkDataPtr mLinkData;
  std::size_t mInstancesCount = 0;  // live GraphInstances of this package's graphs
  ExtraFiles mExtraFiles;

private:
  void parseAndApply(const OutputOptions& options);
};

using GraphInstances = vector<std::shared_ptr<GraphInstance>>;

// Appends one new instance per graph of the package, in graph order.
void createGraphInstances(GraphInstances& instances, const PackageDesc& desc);

}  // namespace MorvaneAir
