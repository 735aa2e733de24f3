/*
 * Classifies the raw bytes of a legacy Word file by walking its sector structure, without copying
 * them. The CompoundFile constructor checks the header and loads the allocation table, which
 * findStream then needs to follow the directory from sector to sector. inspect puts its questions
 * to that object in a fixed order and returns the first answer that settles the matter. Any broken
 * offset or chain throws Damaged from whatever depth, and checkLegacyWord turns it into a result.
 */
#include "word/detail/compound_file.h"

#include <cstdint>
#include <vector>

namespace word::detail {

namespace {

// Larger sector numbers are markers, such as 0xFFFFFFFE for the end of a chain, so the loops that
// follow a chain stop at the first of them.
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFF9;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderFatEntries = 109;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::uint16_t kWordIdentifier = 0xA5EC;
constexpr std::uint16_t kFibEncrypted = 0x0100;
constexpr std::uint16_t kFibObfuscated = 0x8000;

struct Damaged {
  std::string detail;
};

class CompoundFile {
 public:
  explicit CompoundFile(std::string_view bytes) : bytes_(bytes) {
    if (bytes.size() < kHeaderSize) throw Damaged{"it is shorter than a compound file header"};
    if (u16(0x1C) != 0xFFFE) throw Damaged{"its header has no byte order mark"};
    const std::uint16_t shift = u16(0x1E);
    if (shift != 9 && shift != 12) throw Damaged{"its sector size is not one a compound file uses"};
    sectorSize_ = std::size_t{1} << shift;
    readFat();
  }

  // The directory entry of the stream named `name` (ASCII), or npos.
  std::size_t findStream(std::string_view name) const {
    // A chain without a loop cannot visit more sectors than the file holds, so running out of this
    // allowance proves that it returns to a sector already seen.
    std::size_t guard = sectorCount() + 1;
    for (std::uint32_t sector = u32(0x30); sector <= kLastRegularSector; sector = next(sector)) {
      if (guard-- == 0) throw Damaged{"its directory chain loops"};
      const std::size_t start = sectorOffset(sector);
      for (std::size_t entry = start; entry < start + sectorSize_; entry += kDirectoryEntrySize) {
        if (entryNamed(entry, name)) return entry;
      }
    }
    return npos;
  }

  std::uint32_t u32(std::size_t at) const {
    check(at, 4);
    return static_cast<std::uint32_t>(byte(at)) | static_cast<std::uint32_t>(byte(at + 1)) << 8 |
           static_cast<std::uint32_t>(byte(at + 2)) << 16 | static_cast<std::uint32_t>(byte(at + 3)) << 24;
  }
  std::uint16_t u16(std::size_t at) const {
    check(at, 2);
    return static_cast<std::uint16_t>(byte(at) | byte(at + 1) << 8);
  }
  std::size_t sectorOffset(std::uint32_t sector) const {
    if (sector > kLastRegularSector) throw Damaged{"a sector chain ends too early"};
    // Sector 0 follows the header, which takes up one whole sector: with 512-byte sectors, sector
    // 2 begins at (2 + 1) * 512 = 1536.
    const std::size_t offset = (std::size_t{sector} + 1) * sectorSize_;
    check(offset, sectorSize_);
    return offset;
  }
  std::uint32_t miniStreamCutoff() const { return u32(0x38); }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  unsigned byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  void check(std::size_t at, std::size_t length) const {
    // Subtracting instead of adding at and length keeps a huge offset from wrapping round; the
    // first test ensures that the subtraction cannot wrap either.
    if (at > bytes_.size() || bytes_.size() - at < length) throw Damaged{"it is cut short"};
  }
  std::size_t sectorCount() const { return bytes_.size() / sectorSize_; }
  std::size_t entriesPerSector() const { return sectorSize_ / 4; }

  // The sectors of the allocation table: the first 109 are named in the
  // header, the others in a chain of further sectors.
  void readFat() {
    const std::uint32_t count = u32(0x2C);
    if (count > sectorCount()) throw Damaged{"its allocation table is larger than the file"};
    for (std::size_t i = 0; i < kHeaderFatEntries && fat_.size() < count; ++i) fat_.push_back(u32(0x4C + 4 * i));
    std::size_t guard = sectorCount() + 1;
    // The last four bytes of each of these sectors name the next one, so a 512-byte sector yields
    // 127 table entries, not 128.
    for (std::uint32_t sector = u32(0x44); fat_.size() < count && sector <= kLastRegularSector;
         sector = u32(sectorOffset(sector) + sectorSize_ - 4)) {
      if (guard-- == 0) throw Damaged{"its allocation chain loops"};
      const std::size_t start = sectorOffset(sector);
      for (std::size_t i = 0; i + 1 < entriesPerSector() && fat_.size() < count; ++i)
        fat_.push_back(u32(start + 4 * i));
    }
    if (fat_.size() < count) throw Damaged{"its allocation table is incomplete"};
  }

  // The allocation table holds, for each sector, the number of the one after it. With 512-byte
  // sectors there are 128 numbers per table sector, so sector 300 is looked up in table sector 2,
  // at entry 44.
  std::uint32_t next(std::uint32_t sector) const {
    const std::size_t index = sector / entriesPerSector();
    if (index >= fat_.size()) throw Damaged{"a sector lies outside its allocation table"};
    return u32(sectorOffset(fat_[index]) + 4 * (sector % entriesPerSector()));
  }

  bool entryNamed(std::size_t entry, std::string_view name) const {
    // Names are stored in UTF-16, so "WordDocument" with its 12 letters has a length of 26 bytes.
    const std::uint16_t length = u16(entry + 0x40);  // in bytes, the closing zero included
    if (length != 2 * (name.size() + 1)) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (u16(entry + 2 * i) != static_cast<unsigned char>(name[i])) return false;
    }
    return true;
  }

  std::string_view bytes_;
  std::size_t sectorSize_ = 512;
  std::vector<std::uint32_t> fat_;
};

LegacyCheck inspect(const CompoundFile& file) {
  // Asked first, because an encrypted package without a WordDocument stream would otherwise be
  // reported as holding no Word document.
  if (file.findStream("EncryptedPackage") != CompoundFile::npos) {
    return {LegacyState::encrypted, "it is a Word package encrypted with a password"};
  }
  const std::size_t word = file.findStream("WordDocument");
  if (word == CompoundFile::npos) return {LegacyState::notWord, "it is a compound file that holds no Word document"};
  // A stream below the cutoff lives in the mini stream; Word documents never are that small.
  if (file.u32(word + 0x78) < file.miniStreamCutoff()) return {LegacyState::readable, {}};
  const std::size_t fib = file.sectorOffset(file.u32(word + 0x74));
  if (file.u16(fib) != kWordIdentifier) return {LegacyState::damaged, "its Word document does not begin as one"};
  if (file.u16(fib + 0x0A) & (kFibEncrypted | kFibObfuscated)) {
    return {LegacyState::encrypted, "it is a legacy Word document protected by a password"};
  }
  return {LegacyState::readable, {}};
}

}  // namespace

LegacyCheck checkLegacyWord(std::string_view bytes) {
  try {
    return inspect(CompoundFile(bytes));
  } catch (const Damaged& damaged) {
    return {LegacyState::damaged, "it is a damaged legacy Word file: " + damaged.detail};
  }
}

}  // namespace word::detail
