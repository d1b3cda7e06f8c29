/*
 * Fixed addresses as string literals with static storage, so callers may keep the pointers and
 * must not free them.
 */
#include "ui/urlstrings.h"

namespace Qor {
namespace Maya {
namespace UI {

const char* UrlStrings::getDocumentationUrl() const { return "https://morvane.example.com/docs/maya"; }
const char* UrlStrings::getSourceUrl() const { return "https://morvane.example.com/source"; }
const char* UrlStrings::getShareUrl() const { return "https://share.morvane.example.com"; }

}  // namespace UI
}  // namespace Maya
}  // namespace Qor
