// Writes that fail on their way to the disk, in the two writers that
// replace files: the package writer (SaveAs) and the private-file writer.
// Whatever fails, the old file stays whole and no temporary file is left.
#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>

#include "platform/temp_files.h"
#include "platform/write_calls.h"
#include "word_engine_fixture.h"

using wordtest::run;

namespace fs = std::filesystem;

namespace {

// Each fault replaces one call of the writer.
struct Fault {
  const char* name;
  platform::WriteCalls calls;
  bool completes;  // the write still ends with the new file whole
};

ssize_t failWith(int error) {
  errno = error;
  return -1;
}

// The room left on a disk that fills up; each test starts with 500 bytes,
// less than either writer's file.
std::size_t diskRoom = 0;

ssize_t fillingDisk(int fd, const void* data, std::size_t size) {
  if (diskRoom == 0) return failWith(ENOSPC);
  const std::size_t taken = std::min(diskRoom, size);
  diskRoom -= taken;
  return ::write(fd, data, taken);
}

const Fault faults[] = {
    {"FailedWrite", {[](int, const void*, std::size_t) { return failWith(EIO); }, {}, {}}, false},
    {"ShortWrites",
     {[](int fd, const void* data, std::size_t size) { return ::write(fd, data, std::min<std::size_t>(size, 7)); },
      {},
      {}},
     true},
    {"FullDisk", {fillingDisk, {}, {}}, false},
    {"FailedSync", {{}, [](int) { return static_cast<int>(failWith(EIO)); }, {}}, false},
    {"FailedRename", {{}, {}, [](const char*, const char*) { return static_cast<int>(failWith(EXDEV)); }}, false},
};

enum class Writer { Package, PrivateFile };

struct Case {
  Writer writer;
  Fault fault;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << (c.writer == Writer::Package ? "Package" : "PrivateFile") << c.fault.name;
}

class WriteFaults : public wordtest::EngineTest, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    open("<w:p>" + run(std::string(5000, 'x')) + "</w:p>");
    diskRoom = 500;
  }

  // Writes the new version of `target`; false when the writer failed.
  bool writeNew(const fs::path& target) {
    try {
      if (GetParam().writer == Writer::Package) document->SaveAs(target.string());
      else platform::writePrivateFile(target.string(), std::string(20000, 'n'));
      return true;
    } catch (const platform::Failure& failure) {
      EXPECT_THAT(failure.description(), testing::HasSubstr(target.string()));
      return false;
    }
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
    return names;
  }

  testsupport::TempDir folder;  // outside the temporary directory's rules
};

TEST_P(WriteFaults, LeaveTheOldFileWholeAndNoTemporaryFile) {
  const fs::path target = folder / "out.docx";
  testsupport::writeFile(target, "the old file");
  bool written;
  {
    platform::ScopedWriteCalls faulty(GetParam().fault.calls);
    written = writeNew(target);
  }
  EXPECT_EQ(written, GetParam().fault.completes);
  EXPECT_EQ(entries(), std::vector<std::string>{"out.docx"});
  if (!written) {
    EXPECT_EQ(testsupport::readFile(target), "the old file");
    return;
  }
  const std::string bytes = testsupport::readFile(target);
  if (GetParam().writer == Writer::PrivateFile) {
    EXPECT_EQ(bytes, std::string(20000, 'n'));
  } else {
    EXPECT_THAT(testsupport::readPackage(target).at("word/document.xml"), testing::HasSubstr(std::string(5000, 'x')));
  }
}

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (Writer writer : {Writer::Package, Writer::PrivateFile}) {
    for (const Fault& fault : faults) cases.push_back({writer, fault});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Writers, WriteFaults, testing::ValuesIn(allCases()), [](const auto& tested) {
  return std::string(tested.param.writer == Writer::Package ? "Package" : "PrivateFile") + tested.param.fault.name;
});

}  // namespace
