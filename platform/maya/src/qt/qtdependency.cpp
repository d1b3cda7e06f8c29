/*
 * Looks through the dynamic section of a library that is already loaded, without opening its file.
 */
#include "qt/qtdependency.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>

namespace mimpl {
namespace qt {

bool libraryNeedsQt(void* handle) {
  struct link_map* map = nullptr;
  if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld) return false;
  const char* strings = nullptr;
  // Needs its own pass: the DT_NEEDED entries hold only offsets into this table and may come
  // before it.
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(d->d_un.d_ptr);
  if (!strings) return false;
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_NEEDED && std::strncmp(strings + d->d_un.d_val, "libQt5", 6) == 0) return true;
  return false;
}

}  // namespace qt
}  // namespace mimpl
