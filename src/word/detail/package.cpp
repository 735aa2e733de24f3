/*
 * Opens a zip-based document package held in memory, inflates its parts under size limits and
 * assembles new packages from it. Opening moves the bytes to the heap, lays a libzip archive over
 * them and follows _rels/.rels to the main part, whose name and index later calls rely on. Writing
 * builds a second archive in a memory buffer, taking each entry from the finished main part, from
 * the caller's map or, still compressed, from the old archive. Ownership of libzip sources shifts
 * on the way: a smart pointer holds each one until an archive accepts it and is then released.
 * Saving the resulting bytes to disk is a separate step.
 */
#include "word/detail/package.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <utility>

#include "platform/atomic_file.h"
#include "word/detail/deflated_part.h"
#include "word/detail/errors.h"

namespace word::detail {

namespace {

// A part of a real document stays far below this; beyond it, or at a ratio
// no XML reaches, the archive is taken for a decompression bomb.
constexpr zip_uint64_t kMaxPartSize = 512ull << 20;
// Parts up to this size skip the ratio test, as they are harmless in memory however well they
// compress.
constexpr zip_uint64_t kRatioCheckedFrom = 1ull << 20;
constexpr zip_uint64_t kMaxRatio = 1000;

constexpr unsigned char kCompoundFileSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool isCompoundFile(const std::string& bytes) {
  // The length test comes first so that memcmp does not read past the end of a short or empty
  // file.
  return bytes.size() >= sizeof kCompoundFileSignature &&
         std::memcmp(bytes.data(), kCompoundFileSignature, sizeof kCompoundFileSignature) == 0;
}

// Owners of the other libzip handles, so that every way out frees them.
struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;
struct FileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using File = std::unique_ptr<zip_file_t, FileClose>;
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

// Pairs init with fini, so that an exception thrown while the error is in use still releases it.
class ZipError {
 public:
  ZipError() { zip_error_init(&error_); }
  ~ZipError() { zip_error_fini(&error_); }
  ZipError(const ZipError&) = delete;
  ZipError& operator=(const ZipError&) = delete;
  zip_error_t* get() { return &error_; }

 private:
  zip_error_t error_{};
};

std::string zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text is copied because the string returned belongs to `error` and is gone after
  // zip_error_fini.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The target of the package relationship of type officeDocument.
std::string mainPartTarget(const std::string& rels) {
  pugi::xml_document doc;
  // XML that does not parse gives an empty name, just like a missing relationship; fromBytes
  // reports both as a package without a main document part.
  if (!doc.load_buffer(rels.data(), rels.size())) return {};
  for (pugi::xml_node rel : doc.document_element().children("Relationship")) {
    std::string type = rel.attribute("Type").value();
    // Only the end of the type is compared, because the transitional and the strict form of the
    // standard use different namespaces before the same last segment.
    const std::string suffix = "/officeDocument";
    if (type.size() < suffix.size() || type.compare(type.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    // pugixml gives an empty string for an absent attribute, so a relationship without TargetMode
    // counts as internal.
    if (std::strcmp(rel.attribute("TargetMode").value(), "External") == 0) continue;
    // Targets may be written from the package root while zip entries have no leading slash:
    // "/word/document.xml" becomes "word/document.xml".
    std::string target = rel.attribute("Target").value();
    while (!target.empty() && target.front() == '/') target.erase(0, 1);
    return target;
  }
  return {};
}

// Serves a part that is deflated already, so that the archive stores its
// bytes as they are.
struct ServedPart {
  // Borrowed, not owned: the part must live until zip_close has read it.
  const DeflatedPart* part = nullptr;
  zip_uint64_t offset = 0;
  zip_error_t error{};
};

// libzip calls this back with one command at a time, mostly from within zip_close. `data` and
// `length` change their meaning with the command: a buffer to fill for READ, a zip_stat_t for
// STAT, room for the error codes for ERROR.
zip_int64_t serveDeflated(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* served = static_cast<ServedPart*>(state);
  const std::string& bytes = served->part->compressed();
  switch (command) {
    case ZIP_SOURCE_OPEN: served->offset = 0; return 0;
    case ZIP_SOURCE_READ: {
      // Gives out what is left, at most `length`. For 10000 compressed bytes and requests of 8192,
      // the calls return 8192, 1808 and then 0, which libzip takes as the end.
      const zip_uint64_t count = std::min<zip_uint64_t>(length, bytes.size() - served->offset);
      std::memcpy(data, bytes.data() + served->offset, count);
      served->offset += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      // Declaring the deflate method together with both sizes and the checksum lets libzip copy
      // the bytes without compressing them again. `size` and `crc` describe the inflated content,
      // `comp_size` the bytes served here.
      stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
      stat->size = served->part->size();
      stat->comp_size = bytes.size();
      stat->comp_method = ZIP_CM_DEFLATE;
      stat->crc = served->part->crc();
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&served->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&served->error);
      delete served;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // The list ends at -1. Seeking is not among the commands, so libzip reads this source from
      // front to back.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&served->error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

// The source takes `served` over once made; ZIP_SOURCE_FREE deletes it.
Source deflatedSource(zip_t* archive, const DeflatedPart& part) {
  auto* served = new ServedPart{&part, 0, {}};
  zip_error_init(&served->error);
  Source source(zip_source_function(archive, serveDeflated, served));
  // When no source was made, no ZIP_SOURCE_FREE will ever arrive, so the state has to be freed
  // here.
  if (!source) {
    zip_error_fini(&served->error);
    delete served;
  }
  return source;
}

}  // namespace

Package::Package(std::string path, std::string bytes)
    : path_(std::move(path)), bytes_(std::make_unique<std::string>(std::move(bytes))) {}

void ArchiveDiscard::operator()(zip_t* archive) const { zip_discard(archive); }

// Written out because a defaulted assignment would follow the order of declaration and free the
// old bytes while the old archive still pointed at them.
Package& Package::operator=(Package&& other) noexcept {
  if (this != &other) {
    archive_.reset();  // before the bytes it reads
    path_ = std::move(other.path_);
    bytes_ = std::move(other.bytes_);
    archive_ = std::move(other.archive_);
    mainPartName_ = std::move(other.mainPartName_);
    mainIndex_ = other.mainIndex_;
  }
  return *this;
}

std::string readPackageFile(const std::string& path) {
  std::error_code ec;
  // With an error code these queries do not throw; a path whose state cannot be determined counts
  // as not found.
  if (!std::filesystem::exists(path, ec)) throw errors::fileNotFound(path);
  if (!std::filesystem::is_regular_file(path, ec)) throw errors::unreadableFile(path, "it is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw errors::unreadableFile(path, std::string("it cannot be read (") + std::strerror(errno) + ")");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Package Package::open(const std::string& path) { return fromBytes(path, readPackageFile(path)); }

Package Package::fromBytes(const std::string& path, std::string content) {
  Package package(path, std::move(content));
  // Bound to the string on the heap, which stays in place when `package` is returned.
  const std::string& bytes = *package.bytes_;
  if (isCompoundFile(bytes)) {
    throw errors::unreadableFile(
        path, "it is in the legacy binary Word format (or an encrypted package), which is not supported");
  }
  ZipError error;
  // The 0 tells libzip not to free the buffer. It makes no copy either, so the string must stay
  // unchanged as long as the archive is open.
  Source source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, error.get()));
  // ZIP_CHECKCONS makes libzip compare the central directory with the local headers and refuse an
  // archive where they disagree. If opening fails, `source` still owns the handle and frees it.
  if (source) package.archive_.reset(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, error.get()));
  if (!package.archive_) {
    const int code = zip_error_code_zip(error.get());
    throw errors::unreadableFile(path, code == ZIP_ER_NOZIP
                                           ? "it is not a zip archive"
                                           : "the zip archive is damaged (" + zipErrorText(code) + ")");
  }
  static_cast<void>(source.release());  // the archive's now

  // The index is negative when there is no such entry, so it has to be checked before it is
  // converted to unsigned for a read.
  const zip_int64_t relsIndex = zip_name_locate(package.archive_.get(), "_rels/.rels", 0);
  if (relsIndex < 0) throw errors::unreadableFile(path, "it has no package relationships (_rels/.rels)");
  package.mainPartName_ = mainPartTarget(package.readPart(relsIndex, "_rels/.rels"));
  if (package.mainPartName_.empty()) throw errors::unreadableFile(path, "it names no main document part");
  package.mainIndex_ = zip_name_locate(package.archive_.get(), package.mainPartName_.c_str(), 0);
  if (package.mainIndex_ < 0) {
    throw errors::unreadableFile(path, "its main document part " + package.mainPartName_ + " is missing");
  }
  return package;
}

std::string Package::readMainPart() const { return readPart(mainIndex_, mainPartName_.c_str()); }

// Only absence gives an empty optional; a part that is present but damaged or too large throws.
std::optional<std::string> Package::readPart(const std::string& name) const {
  const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
  if (index < 0) return std::nullopt;
  return readPart(index, name.c_str());
}

std::vector<std::string> Package::partNames() const {
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    // ZIP_FL_ENC_RAW gives the names as stored, without converting their character set. An entry
    // without a name is skipped, so positions in the result need not match archive indexes.
    if (const char* name = zip_get_name(archive_.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW)) {
      names.emplace_back(name);
    }
  }
  return names;
}

std::string Package::readPart(long long index, const char* name) const {
  zip_stat_t stat;
  // The announced size is needed for the limits and for the buffer below, so an entry without one
  // is refused.
  if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      !(stat.valid & ZIP_STAT_SIZE)) {
    throw errors::unreadableFile(path_, std::string("the part ") + name + " cannot be read");
  }
  // Judged from the announced sizes before anything is inflated. A part of 2097152 bytes stored in
  // 2000 has a ratio of 1048 and is refused; stored in 4000 it has 524 and passes. The max avoids
  // dividing by zero when the compressed size is given as 0.
  const bool bomb = stat.size > kMaxPartSize || (stat.size > kRatioCheckedFrom && (stat.valid & ZIP_STAT_COMP_SIZE) &&
                                                 stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) > kMaxRatio);
  if (bomb) throw errors::unreadableFile(path_, std::string("the part ") + name + " inflates beyond the allowed size");

  const File file(zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
  if (!file) {
    throw errors::unreadableFile(
        path_, std::string("the part ") + name + " cannot be read (" + zip_strerror(archive_.get()) + ")");
  }
  // One byte more than announced shows a size that lies.
  std::string data(stat.size + 1, '\0');
  zip_uint64_t total = 0;
  zip_int64_t got = 0;
  // For an announced size of 100 the buffer has 101 bytes: a sound part stops at 100 when a read
  // returns 0, a longer one fills all 101, a shorter one ends early. Asking past the last byte
  // also takes libzip to the end of the data, where it compares the checksum.
  while (total < data.size() && (got = zip_fread(file.get(), data.data() + total, data.size() - total)) > 0) {
    total += static_cast<zip_uint64_t>(got);
  }
  if (got < 0 || total != stat.size) {
    // libzip has a text only for a failed read; a wrong length is reported without a cause.
    const std::string failure = got < 0 ? zip_file_strerror(file.get()) : "";
    throw errors::unreadableFile(
        path_, std::string("the part ") + name + " is damaged" + (failure.empty() ? "" : " (" + failure + ")"));
  }
  // Drops the extra byte.
  data.resize(total);
  return data;
}

// The sources added in the loop refer to their data without copying it, and libzip reads them in
// zip_close. `mainPart`, `otherParts` and this package's archive must therefore stay unchanged
// until then.
std::string Package::write(const DeflatedPart* mainPart, const std::map<std::string, std::string>& otherParts) const {
  auto failed = [](const std::string& cause) {
    return errors::commandFailed("the package cannot be assembled" + (cause.empty() ? "" : ": " + cause));
  };
  ZipError error;
  // Two owners of the buffer: the archive writes it, this function reads it.
  const Source buffer(zip_source_buffer_create(nullptr, 0, 0, error.get()));
  Archive out(buffer ? zip_open_from_source(buffer.get(), ZIP_TRUNCATE, error.get()) : nullptr);
  if (!out) throw failed(zip_error_strerror(error.get()));
  // The archive took over the first reference, and zip_close gives it up. Without this second one
  // the buffer would be gone before its bytes are read back.
  zip_source_keep(buffer.get());

  const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    const char* name = zip_get_name(archive_.get(), i, ZIP_FL_ENC_RAW);
    // Tested first, so a given `mainPart` wins over an entry of the same name in `otherParts`.
    const bool replaced = mainPart && static_cast<long long>(i) == mainIndex_;
    // The loop walks the existing entries, so a name in `otherParts` that the package lacks has no
    // effect: parts are replaced, not added.
    const auto other = otherParts.find(name ? name : "");
    Source source;
    if (replaced) {
      source = deflatedSource(out.get(), *mainPart);
    } else if (other != otherParts.end()) {
      source.reset(zip_source_buffer(out.get(), other->second.data(), other->second.size(), 0));
    } else {
      // ZIP_FL_COMPRESSED passes the stored bytes on without inflating them; 0 and -1 select the
      // whole entry.
      source.reset(zip_source_zip(out.get(), archive_.get(), i, ZIP_FL_COMPRESSED, 0, -1));
    }
    // zip_file_add takes the source over only when it succeeds; after a failure the smart pointer
    // still frees it.
    const zip_int64_t added = source ? zip_file_add(out.get(), name, source.get(), ZIP_FL_ENC_GUESS) : -1;
    if (added < 0) throw failed(zip_strerror(out.get()));
    static_cast<void>(source.release());  // the archive's now
    zip_stat_t stat;
    // Carries the old modification time over, which a replaced part would otherwise lose.
    if (zip_stat_index(archive_.get(), i, 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME)) {
      zip_file_set_mtime(out.get(), static_cast<zip_uint64_t>(added), stat.mtime, 0);
    }
  }
  // The package is really produced here, when libzip pulls every source into the buffer. On
  // failure the archive stays open and `out` discards it; on success it is freed already, so `out`
  // must let go of it.
  if (zip_close(out.get()) != 0) throw failed(zip_strerror(out.get()));
  static_cast<void>(out.release());  // closed

  std::string bytes;
  zip_stat_t stat;
  // The buffer now holds the finished archive and is opened again for reading; its stat gives the
  // exact length to allocate.
  if (zip_source_open(buffer.get()) != 0 || zip_source_stat(buffer.get(), &stat) != 0) throw failed("");
  bytes.resize(stat.size);
  const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), bytes.size());
  zip_source_close(buffer.get());
  // A short or failed read (-1) is an error, so no truncated package is returned.
  if (read != static_cast<zip_int64_t>(bytes.size())) throw failed("");
  return bytes;
}

void writeFileAtomically(const std::string& path, const std::string& bytes) {
  try {
    platform::writeFileAtomically(path, bytes, platform::FileMode::KeepReplaced);
  } catch (const platform::FileWriteFailure& failure) {
    // Turns the platform's write failure into the error reported for a failed save, keeping its
    // cause; other exceptions pass through.
    throw errors::saveFailed(path, failure.cause());
  }
}

}  // namespace word::detail
