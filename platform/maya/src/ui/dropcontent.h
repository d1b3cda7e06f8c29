#pragma once
// The content of a drop as the host delivers it to the drop callbacks.
#include <string>
#include <vector>

namespace mimpl {
namespace ui {

struct DropContent {
  std::vector<std::string> urls;
  std::string text, html;
  bool hasText = false, hasHtml = false;
  int mouseButtons = 1;  // the left button
  int keyboardModifiers = 0;
};

// What came of a drop: a callback accepted or refused it, or the application's own handling
// takes it (every callback answered kMayaDefault).
enum class DropOutcome { Accepted, Refused, Default };

// Offers the drop on `control` to every registered callback, as a drag and then as the drop.
DropOutcome deliverDrop(const std::string& control, const DropContent& content);

}  // namespace ui
}  // namespace mimpl
