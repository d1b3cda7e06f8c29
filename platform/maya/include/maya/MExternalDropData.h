#pragma once
// What a drop from outside the application carries: URLs, text, HTML, and the mouse buttons and
// keyboard modifiers held.
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <memory>

namespace mimpl {
namespace ui {
struct DropContent;
}
}  // namespace mimpl

OPENMAYA_NAMESPACE_OPEN

class MExternalDropData {
 public:
  enum MouseButtons { kNoButton = 0, kLeftButton = 1, kRightButton = 2, kMidButton = 4 };
  enum KeyboardModifiers { kNoModifier = 0, kShiftModifier = 0x02000000, kControlModifier = 0x04000000,
                           kAltModifier = 0x08000000 };

  bool hasText() const;
  MString text() const;
  bool hasUrls() const;
  // The dropped URLs as they were given ("file:///path", ...).
  MStringArray urls() const;
  bool hasHtml() const;
  MString html() const;
  // The MIME types present: "text/uri-list", "text/plain", "text/html".
  MStringArray formats() const;
  bool hasFormat(const MString& format) const;
  int mouseButtons() const;
  int keyboardModifiers() const;

  // Internal.
  explicit MExternalDropData(const mimpl::ui::DropContent& content);
  ~MExternalDropData();

 private:
  MExternalDropData(const MExternalDropData&) = delete;
  MExternalDropData& operator=(const MExternalDropData&) = delete;
  const mimpl::ui::DropContent& mContent;
};

OPENMAYA_NAMESPACE_CLOSE
