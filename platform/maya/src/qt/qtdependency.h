#pragma once
// Whether a loaded library needs Qt: it names a Qt 5 library among those it depends on directly.
namespace mimpl {
namespace qt {

bool libraryNeedsQt(void* dlopenHandle);

}  // namespace qt
}  // namespace mimpl
