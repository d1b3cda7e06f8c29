// The web addresses that the plug-in's menu commands open.
#pragma once

namespace Qor {
namespace Maya {
namespace UI {

class UrlStrings {
public:
  const char* getDocumentationUrl() const;
  const char* getSourceUrl() const;
  const char* getShareUrl() const;
};

}  // namespace UI
}  // namespace Maya
}  // namespace Qor
