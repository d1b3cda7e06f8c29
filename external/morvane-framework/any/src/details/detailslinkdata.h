// Link data: what a package contributes to a link (its compiled graph assembly).
#pragma once

#include "morvane/framework/callbacks.h"

namespace MorvaneAir {
namespace Details {

struct LinkContext;

class LinkData {
public:
  virtual ~LinkData();
  // Pushes the data into the context's linker handle.
  virtual bool push(LinkContext& context) const = 0;
  // The assembly bytes for an assembly, null for other kinds.
  virtual const string* getAssemblyData() const = 0;
};

class LinkDataAssembly : public LinkData {
public:
  LinkDataAssembly(const char* data, std::size_t size) : mAssembly(data != nullptr ? string(data, size) : string()) {}
  explicit LinkDataAssembly(string&& assembly) : mAssembly(std::move(assembly)) {}

  bool push(LinkContext& context) const override;
  const string* getAssemblyData() const override { return &mAssembly; }

  const string mAssembly;
};

}  // namespace Details
}  // namespace MorvaneAir
