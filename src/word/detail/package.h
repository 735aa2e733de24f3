// A .docx package as read from disk, and writing one back.
//
// The archive's bytes are kept whole, so that every part the engine did not
// change is written back as its original compressed bytes and the file read
// is never held open or touched again.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace word::detail {

class DeflatedPart;

// Discards an archive opened for reading (zip_discard).
struct ArchiveDiscard {
  void operator()(struct zip* archive) const;
};

class Package {
 public:
  // Reads the file at `path` and locates its main document part. Throws
  // errors::fileNotFound or errors::unreadableFile naming the cause (not a
  // zip archive, a legacy binary Word file, no main document part, a part
  // inflating beyond the limits).
  static Package open(const std::string& path);
  // The same for a package's bytes; `path` names it in failures.
  static Package fromBytes(const std::string& path, std::string bytes);

  Package(Package&&) noexcept = default;
  Package& operator=(Package&& other) noexcept;
  ~Package() = default;  // the archive goes before the bytes it reads

  // The main document part's XML, inflated within the limits.
  std::string readMainPart() const;
  const std::string& mainPartName() const { return mainPartName_; }

  // Another part's XML by its name ("word/header1.xml"), inflated within the
  // limits; none when the package has no such part.
  std::optional<std::string> readPart(const std::string& name) const;
  std::vector<std::string> partNames() const;

  // The bytes of a package equal to this one, except that the main part is
  // `mainPart` (finished) when given, else copied as it was, and that the
  // parts named in `otherParts` hold the bytes given there.
  std::string write(const DeflatedPart* mainPart, const std::map<std::string, std::string>& otherParts = {}) const;

 private:
  Package(std::string path, std::string bytes);
  std::string readPart(long long index, const char* name) const;

  std::string path_;
  // On the heap: the archive reads it in place, wherever the package moves.
  std::unique_ptr<std::string> bytes_;
  std::unique_ptr<struct zip, ArchiveDiscard> archive_;
  std::string mainPartName_;
  long long mainIndex_ = -1;
};

// The bytes of the package file at `path`, read as Package::open reads them
// (errors::fileNotFound, errors::unreadableFile for what is not a regular
// file or cannot be read).
std::string readPackageFile(const std::string& path);

// Writes `bytes` at `path` through platform::writeFileAtomically: only a
// regular file is replaced, and it keeps its mode (0600 in the temporary
// folder). Throws errors::saveFailed naming the cause.
void writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace word::detail
