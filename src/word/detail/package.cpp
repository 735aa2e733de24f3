#include "word/detail/package.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <utility>

#include "platform/removal_on_interrupt.h"
#include "platform/temp_files.h"
#include "word/detail/deflated_part.h"
#include "word/detail/errors.h"

namespace word::detail {

namespace {

// A part of a real document stays far below this; beyond it, or at a ratio
// no XML reaches, the archive is taken for a decompression bomb.
constexpr zip_uint64_t kMaxPartSize = 512ull << 20;
constexpr zip_uint64_t kRatioCheckedFrom = 1ull << 20;
constexpr zip_uint64_t kMaxRatio = 1000;

constexpr unsigned char kCompoundFileSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};


bool isCompoundFile(const std::string& bytes) {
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

class ZipError {
 public:
  ZipError() { zip_error_init(&error_); }
  ~ZipError() { zip_error_fini(&error_); }
  ZipError(const ZipError&) = delete;
  ZipError& operator=(const ZipError&) = delete;
  zip_error_t* get() { return &error_; }

 private:
  zip_error_t error_;
};

std::string zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The target of the package relationship of type officeDocument.
std::string mainPartTarget(const std::string& rels) {
  pugi::xml_document doc;
  if (!doc.load_buffer(rels.data(), rels.size())) return {};
  for (pugi::xml_node rel : doc.document_element().children("Relationship")) {
    std::string type = rel.attribute("Type").value();
    const std::string suffix = "/officeDocument";
    if (type.size() < suffix.size() || type.compare(type.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    if (std::strcmp(rel.attribute("TargetMode").value(), "External") == 0) continue;
    std::string target = rel.attribute("Target").value();
    while (!target.empty() && target.front() == '/') target.erase(0, 1);
    return target;
  }
  return {};
}

// Serves a part that is deflated already, so that the archive stores its
// bytes as they are.
struct ServedPart {
  const DeflatedPart* part;
  zip_uint64_t offset = 0;
  zip_error_t error;
};

zip_int64_t serveDeflated(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* served = static_cast<ServedPart*>(state);
  const std::string& bytes = served->part->compressed();
  switch (command) {
    case ZIP_SOURCE_OPEN:
      served->offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const zip_uint64_t count = std::min<zip_uint64_t>(length, bytes.size() - served->offset);
      std::memcpy(data, bytes.data() + served->offset, count);
      served->offset += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
      stat->size = served->part->size();
      stat->comp_size = bytes.size();
      stat->comp_method = ZIP_CM_DEFLATE;
      stat->crc = served->part->crc();
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&served->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&served->error);
      delete served;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&served->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// The source takes `served` over once made; ZIP_SOURCE_FREE deletes it.
Source deflatedSource(zip_t* archive, const DeflatedPart& part) {
  auto* served = new ServedPart{&part, 0, {}};
  zip_error_init(&served->error);
  Source source(zip_source_function(archive, serveDeflated, served));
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
  if (!std::filesystem::exists(path, ec)) throw errors::fileNotFound(path);
  if (!std::filesystem::is_regular_file(path, ec)) throw errors::unreadableFile(path, "it is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw errors::unreadableFile(path, std::string("it cannot be read (") + std::strerror(errno) + ")");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Package Package::open(const std::string& path) { return fromBytes(path, readPackageFile(path)); }

Package Package::fromBytes(const std::string& path, std::string content) {
  Package package(path, std::move(content));
  const std::string& bytes = *package.bytes_;
  if (isCompoundFile(bytes)) {
    throw errors::unreadableFile(
        path, "it is in the legacy binary Word format (or an encrypted package), which is not supported");
  }
  ZipError error;
  Source source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, error.get()));
  if (source) package.archive_.reset(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, error.get()));
  if (!package.archive_) {
    const int code = zip_error_code_zip(error.get());
    throw errors::unreadableFile(path, code == ZIP_ER_NOZIP ? "it is not a zip archive"
                                                            : "the zip archive is damaged (" + zipErrorText(code) + ")");
  }
  source.release();  // the archive's now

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

std::optional<std::string> Package::readPart(const std::string& name) const {
  const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
  if (index < 0) return std::nullopt;
  return readPart(index, name.c_str());
}

std::vector<std::string> Package::partNames() const {
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (const char* name = zip_get_name(archive_.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW)) {
      names.emplace_back(name);
    }
  }
  return names;
}

std::string Package::readPart(long long index, const char* name) const {
  zip_stat_t stat;
  if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      !(stat.valid & ZIP_STAT_SIZE)) {
    throw errors::unreadableFile(path_, std::string("the part ") + name + " cannot be read");
  }
  const bool bomb = stat.size > kMaxPartSize ||
                    (stat.size > kRatioCheckedFrom && (stat.valid & ZIP_STAT_COMP_SIZE) &&
                     stat.size / std::max<zip_uint64_t>(stat.comp_size, 1) > kMaxRatio);
  if (bomb) throw errors::unreadableFile(path_, std::string("the part ") + name + " inflates beyond the allowed size");

  const File file(zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
  if (!file) {
    throw errors::unreadableFile(path_, std::string("the part ") + name + " cannot be read (" +
                                            zip_strerror(archive_.get()) + ")");
  }
  // One byte more than announced shows a size that lies.
  std::string data(stat.size + 1, '\0');
  zip_uint64_t total = 0;
  zip_int64_t got = 0;
  while (total < data.size() && (got = zip_fread(file.get(), data.data() + total, data.size() - total)) > 0) {
    total += static_cast<zip_uint64_t>(got);
  }
  if (got < 0 || total != stat.size) {
    const std::string failure = got < 0 ? zip_file_strerror(file.get()) : "";
    throw errors::unreadableFile(path_, std::string("the part ") + name + " is damaged" +
                                            (failure.empty() ? "" : " (" + failure + ")"));
  }
  data.resize(total);
  return data;
}

std::string Package::write(const DeflatedPart* mainPart, const std::map<std::string, std::string>& otherParts) const {
  auto failed = [](const std::string& cause) {
    return errors::commandFailed("the package cannot be assembled" + (cause.empty() ? "" : ": " + cause));
  };
  ZipError error;
  // Two owners of the buffer: the archive writes it, this function reads it.
  const Source buffer(zip_source_buffer_create(nullptr, 0, 0, error.get()));
  Archive out(buffer ? zip_open_from_source(buffer.get(), ZIP_TRUNCATE, error.get()) : nullptr);
  if (!out) throw failed(zip_error_strerror(error.get()));
  zip_source_keep(buffer.get());

  const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    const char* name = zip_get_name(archive_.get(), i, ZIP_FL_ENC_RAW);
    const bool replaced = mainPart && static_cast<long long>(i) == mainIndex_;
    const auto other = otherParts.find(name ? name : "");
    Source source;
    if (replaced) {
      source = deflatedSource(out.get(), *mainPart);
    } else if (other != otherParts.end()) {
      source.reset(zip_source_buffer(out.get(), other->second.data(), other->second.size(), 0));
    } else {
      source.reset(zip_source_zip(out.get(), archive_.get(), i, ZIP_FL_COMPRESSED, 0, -1));
    }
    const zip_int64_t added = source ? zip_file_add(out.get(), name, source.get(), ZIP_FL_ENC_GUESS) : -1;
    if (added < 0) throw failed(zip_strerror(out.get()));
    source.release();  // the archive's now
    zip_stat_t stat;
    if (zip_stat_index(archive_.get(), i, 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME)) {
      zip_file_set_mtime(out.get(), static_cast<zip_uint64_t>(added), stat.mtime, 0);
    }
  }
  if (zip_close(out.get()) != 0) throw failed(zip_strerror(out.get()));
  out.release();  // closed

  std::string bytes;
  zip_stat_t stat;
  if (zip_source_open(buffer.get()) != 0 || zip_source_stat(buffer.get(), &stat) != 0) throw failed("");
  bytes.resize(stat.size);
  const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), bytes.size());
  zip_source_close(buffer.get());
  if (read != static_cast<zip_int64_t>(bytes.size())) throw failed("");
  return bytes;
}

namespace {

namespace fs = std::filesystem;

// Temporary files of a save are hidden siblings of the output: "." + its
// name + "." + six random characters.
std::string temporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }
constexpr std::size_t kRandomPart = 6;

bool sameFile(const fs::path& a, const fs::path& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Removes the temporary files of earlier saves of `target` that were killed
// before they could clean up: the user's own regular files that no running
// save holds locked.
void removeStaleTemporaries(const fs::path& folder, const fs::path& target) {
  const std::string prefix = temporaryPrefix(target);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kRandomPart || name.compare(0, prefix.size(), prefix) != 0) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(it->path().c_str());
    }
    ::close(fd);
  }
}

// A document saved into the shared temporary folder is readable by its
// owner alone, as the other files the system puts there; elsewhere it keeps
// the mode of the file it replaces, or gets the one a plain create gives.
mode_t modeFor(const fs::path& folder, const std::string& path) {
  if (sameFile(folder, platform::temporaryDirectory())) return 0600;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Only a regular file is ever replaced: a device, a FIFO, a symbolic link
// or a folder at `path` is refused.
void requireReplaceable(const std::string& path) {
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) != 0) return;
  if (S_ISDIR(existing.st_mode)) throw errors::saveFailed(path, "it is a folder");
  if (S_ISLNK(existing.st_mode)) throw errors::saveFailed(path, "it is a symbolic link, which is not replaced");
  if (!S_ISREG(existing.st_mode)) throw errors::saveFailed(path, "it is not a regular file, which is not replaced");
}

}  // namespace

void writeFileAtomically(const std::string& path, const std::string& bytes) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw errors::saveFailed(path, "the folder does not exist");
  requireReplaceable(path);
  removeStaleTemporaries(folder, target);

  std::string temporary = (folder / (temporaryPrefix(target) + std::string(kRandomPart, 'X'))).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) throw errors::saveFailed(path, std::strerror(errno));
  // The lock tells a later save that this file is not stale.
  ::flock(fd, LOCK_EX);
  platform::RemovalOnInterrupt removal(temporary);
  auto fail = [&](int code) {
    ::unlink(temporary.c_str());
    ::close(fd);
    return errors::saveFailed(path, std::strerror(code));
  };
  if (::fchmod(fd, modeFor(folder, path)) != 0) throw fail(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw fail(n < 0 ? errno : EIO);
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) throw fail(errno);
  try {
    requireReplaceable(path);
  } catch (...) {
    ::unlink(temporary.c_str());
    ::close(fd);
    throw;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) throw fail(errno);
  ::close(fd);
}

}  // namespace word::detail
