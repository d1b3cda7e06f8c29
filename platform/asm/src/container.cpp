/*
 * Turns an Archive into ZIP bytes and back through libzip, working in memory only. Writing adds
 * the description, the assembly and the extras in that order, closes the archive into a buffer
 * source and copies that buffer out. Reading checks each entry's name, encryption and declared
 * size before inflating it, then hands the files to sortArchiveEntries, which assigns their roles
 * by content and not by name. A failed write returns an empty string; a failed read returns false
 * with a message.
 */
#include "mvn/asm/container.h"

#include <zip.h>

#include <memory>
#include <set>

#include "mvn/asm/utf.h"
#include "descriptionxml.h"

namespace mvn::asm_ {

namespace {

constexpr char AssemblyMagic[6] = {'M', 'V', 'N', 'A', 'S', 'M'};
// 1980-01-01 00:00:00, the earliest DOS timestamp, for every entry.
constexpr zip_uint16_t FixedDosTime = 0;
// Packed DOS date: years since 1980 from bit 9, month from bit 5, day in the low bits, which gives
// 33. A constant date keeps the clock out of the output.
constexpr zip_uint16_t FixedDosDate = (0 << 9) | (1 << 5) | 1;
// The upper 16 bits of the external attributes hold the Unix mode: a regular file, readable by all
// and writable by its owner.
constexpr zip_uint32_t RegularFileMode = 0100644u << 16;
constexpr size_t ReadChunk = 64 * 1024;

struct ZipDiscard {
  void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ZipSourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The source refers to the bytes without copying them, and libzip reads them during zip_close, so
// `file` must stay alive and unchanged until then. A name already in the archive makes
// zip_file_add fail, since ZIP_FL_OVERWRITE is not given.
bool addEntry(zip_t* zip, const ArchiveFile& file) {
  if (file.name.empty()) return false;
  zip_source_t* source = zip_source_buffer(zip, file.data.data(), file.data.size(), 0);
  if (!source) return false;
  const zip_int64_t index = zip_file_add(zip, file.name.c_str(), source, ZIP_FL_ENC_UTF_8);
  // zip_file_add takes over the source only on success; after a failure it still has to be freed
  // here.
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  const auto at = static_cast<zip_uint64_t>(index);
  return zip_set_file_compression(zip, at, ZIP_CM_DEFLATE, 0) == 0 &&
         zip_file_set_dostime(zip, at, FixedDosTime, FixedDosDate, 0) == 0 &&
         zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, RegularFileMode) == 0;
}

// Everything the target source holds after the archive was closed into it.
std::string sourceBytes(zip_source_t* source) {
  zip_stat_t stat;
  if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return {};
  if (zip_source_open(source) != 0) return {};
  std::string bytes(stat.size, '\0');
  const zip_int64_t read = zip_source_read(source, bytes.data(), bytes.size());
  zip_source_close(source);
  // A short read counts as a failure, so part of an archive is not mistaken for a whole one.
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) return {};
  return bytes;
}

// Reads one entry fully, stopping as soon as it inflates past what the limits leave.
bool readEntry(zip_t* zip, zip_uint64_t index, uint64_t allowed, std::string& data, std::string& error) {
  std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(zip, index, 0));
  if (!file) {
    error = zip_strerror(zip);
    return false;
  }
  char chunk[ReadChunk];
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
    if (got < 0) {
      error = zip_file_strerror(file.get());
      return false;
    }
    if (got == 0) return true;
    // A chunk is appended only after this test, so data.size() stays within `allowed` and the
    // subtraction cannot wrap, provided `data` starts empty. With 100000 bytes allowed, a first
    // chunk of 65536 leaves 34464 for the rest.
    if (static_cast<uint64_t>(got) > allowed - data.size()) {
      error = "inflates past the size limit";
      return false;
    }
    data.append(chunk, static_cast<size_t>(got));
  }
}

// The magic has no terminating zero, so its length is passed explicitly. Data shorter than six
// bytes simply compares unequal.
bool startsWithAssemblyMagic(const std::string& data) {
  return data.compare(0, sizeof AssemblyMagic, AssemblyMagic, sizeof AssemblyMagic) == 0;
}

}  // namespace

std::string writeArchive(const Archive& archive) {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, ZipSourceFree> target(zip_source_buffer_create(nullptr, 0, 0, &error));
  zip_error_fini(&error);
  if (!target) return {};
  zip_error_init(&error);
  zip_t* zip = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (!zip) return {};
  // The archive releases its source when closed; keep ours to read the result back.
  zip_source_keep(target.get());

  bool ok = addEntry(zip, archive.description) && addEntry(zip, archive.assembly);
  // Once one entry fails, the short circuit skips the remaining ones and the whole archive is
  // dropped.
  for (const ArchiveFile& extra : archive.extras) ok = ok && addEntry(zip, extra);
  if (!ok) {
    zip_discard(zip);
    return {};
  }
  // A failed zip_close leaves the archive open, so it must still be discarded.
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    return {};
  }
  return sourceBytes(target.get());
}

// `data` is not copied and must stay valid during the call. `out` is cleared first and is
// meaningful only when the result is true.
bool readArchive(const void* data, size_t size, Archive& out, std::string& error, const ReadLimits& limits) {
  out = Archive{};
  if (!data || size == 0) {
    error = "not a ZIP archive: no data";
    return false;
  }
  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &zipError);
  if (!source) {
    error = std::string("cannot read the data: ") + zip_error_strerror(&zipError);
    zip_error_fini(&zipError);
    return false;
  }
  std::unique_ptr<zip_t, ZipDiscard> zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
  // A failed open leaves the source with the caller, hence the manual free; after a successful one
  // the archive owns it. The message is built before zip_error_fini, which may release its text.
  if (!zip) {
    error = std::string("not a readable ZIP archive: ") + zip_error_strerror(&zipError);
    zip_error_fini(&zipError);
    zip_source_free(source);
    return false;
  }
  zip_error_fini(&zipError);

  const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
  if (entries < 0 || static_cast<uint64_t>(entries) > limits.maxEntries) {
    error = "the archive holds " + std::to_string(entries) + " entries, more than the limit of " +
            std::to_string(limits.maxEntries);
    return false;
  }

  std::set<std::string> names;
  uint64_t total = 0;
  std::vector<ArchiveFile> files;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(entries); ++index) {
    zip_stat_t stat;
    if (zip_stat_index(zip.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
        !(stat.valid & ZIP_STAT_SIZE)) {
      error = "entry " + std::to_string(index) + " cannot be read: " + zip_strerror(zip.get());
      return false;
    }
    const std::string name = stat.name;
    const std::string where = "entry \"" + name + "\": ";
    std::u16string wide;
    // The conversion serves only as a UTF-8 check; `wide` is not used afterwards.
    if (name.empty() || !utf8ToUtf16(name, wide)) {
      error = "entry " + std::to_string(index) + " has an empty or malformed name";
      return false;
    }
    if (!names.insert(name).second) {
      error = where + "the name repeats";
      return false;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
      error = where + "the entry is encrypted";
      return false;
    }
    // `total` never exceeds maxTotalSize, so the subtraction cannot wrap. With a total limit of
    // 100 and 70 bytes already read, an entry declaring 31 is refused before anything is inflated.
    if (stat.size > limits.maxEntrySize || stat.size > limits.maxTotalSize - total) {
      error = where + "its size of " + std::to_string(stat.size) + " bytes exceeds the limits";
      return false;
    }
    if (name.back() == '/') continue;  // a folder entry carries nothing

    ArchiveFile file{name, {}};
    // The header may declare less than the entry really holds, so inflating gets its own bound
    // from the same limits.
    const uint64_t allowed = std::min(limits.maxEntrySize, limits.maxTotalSize - total);
    std::string problem;
    if (!readEntry(zip.get(), index, allowed, file.data, problem)) {
      error = where + problem;
      return false;
    }
    if (file.data.size() != stat.size) {
      error = where + "it inflates to " + std::to_string(file.data.size()) + " bytes, not the " +
              std::to_string(stat.size) + " its header declares";
      return false;
    }
    total += file.data.size();
    files.push_back(std::move(file));
  }
  return sortArchiveEntries(std::move(files), out, error);
}

// When a role occurs twice, the later file replaces the earlier one in `out` and the count then
// makes the call fail, so `out` must be ignored on false. Extras keep their archive order.
bool sortArchiveEntries(std::vector<ArchiveFile> files, Archive& out, std::string& error) {
  out = Archive{};
  int descriptions = 0, assemblies = 0;
  for (ArchiveFile& file : files) {
    // The short byte comparison comes first, so an assembly never reaches the XML parser.
    if (startsWithAssemblyMagic(file.data)) {
      ++assemblies;
      out.assembly = std::move(file);
    } else if (isDescriptionXml(file.data)) {
      ++descriptions;
      out.description = std::move(file);
    } else {
      out.extras.push_back(std::move(file));
    }
  }
  if (descriptions != 1) {
    error = descriptions == 0 ? "the archive holds no description" : "the archive holds several descriptions";
    return false;
  }
  if (assemblies != 1) {
    error = assemblies == 0 ? "the archive holds no assembly" : "the archive holds several assemblies";
    return false;
  }
  return true;
}

}  // namespace mvn::asm_
