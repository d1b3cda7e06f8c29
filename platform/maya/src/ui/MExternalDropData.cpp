/*
 * Presents the content of a drop to callbacks through Maya's types, converting strings on each
 * call and deriving the list of MIME formats from what is present.
 */
#include "ui/dropcontent.h"

#include <maya/MExternalDropData.h>

OPENMAYA_NAMESPACE_OPEN

MExternalDropData::MExternalDropData(const mimpl::ui::DropContent& content) : mContent(content) {}
MExternalDropData::~MExternalDropData() = default;

// Presence is a flag of its own, so a drop can carry a text that is empty.
bool MExternalDropData::hasText() const { return mContent.hasText; }
MString MExternalDropData::text() const { return mContent.text.c_str(); }
// URLs have no such flag: an empty list means there are none.
bool MExternalDropData::hasUrls() const { return !mContent.urls.empty(); }
MStringArray MExternalDropData::urls() const {
  MStringArray out;
  for (auto& u : mContent.urls) out.append(u.c_str());
  return out;
}
bool MExternalDropData::hasHtml() const { return mContent.hasHtml; }
MString MExternalDropData::html() const { return mContent.html.c_str(); }
MStringArray MExternalDropData::formats() const {
  MStringArray out;
  // The order is fixed: URLs, then plain text, then HTML. A drop with a URL and HTML lists
  // "text/uri-list" and "text/html".
  if (hasUrls()) out.append("text/uri-list");
  if (hasText()) out.append("text/plain");
  if (hasHtml()) out.append("text/html");
  return out;
}
bool MExternalDropData::hasFormat(const MString& format) const {
  // Built from formats(), so the two cannot disagree. The match is on the whole string:
  // "text/plain;charset=utf-8" is not found.
  MStringArray all = formats();
  for (unsigned int i = 0; i < all.length(); ++i)
    if (all[i] == format) return true;
  return false;
}
int MExternalDropData::mouseButtons() const { return mContent.mouseButtons; }
int MExternalDropData::keyboardModifiers() const { return mContent.keyboardModifiers; }

OPENMAYA_NAMESPACE_CLOSE
