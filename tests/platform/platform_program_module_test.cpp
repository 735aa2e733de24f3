// System libraries opened by their sonames when first needed.
#include <gmock/gmock.h>

#include "platform/failure.h"
#include "platform/program_module.h"

namespace {

using platform::libraryFunction;

TEST(LibraryFunction, FindsAFunctionOfALibraryTheProgramDoesNotLink) {
  using Version = const char*();
  auto* version = reinterpret_cast<Version*>(libraryFunction("libz.so.1", "zlibVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_THAT(version(), testing::StartsWith("1."));
  EXPECT_EQ(libraryFunction("libz.so.1", "zlibVersion"), reinterpret_cast<void*>(version));
}

struct Refused {
  const char* name;
  const char* soname;
  const char* symbol;
  int number;
  const char* named;  // what the description names
};

void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.name; }

class LibraryFunctionRefused : public testing::TestWithParam<Refused> {};

TEST_P(LibraryFunctionRefused, FailsNamingTheLibrary) {
  try {
    libraryFunction(GetParam().soname, GetParam().symbol);
    FAIL() << "no failure";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number(), GetParam().number);
    EXPECT_THAT(failure.what(), testing::HasSubstr(GetParam().named));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryFunctionRefused,
    testing::Values(Refused{"MissingLibrary", "libtalvero-none.so.9", "f", 53, "libtalvero-none.so.9"},
                    Refused{"MissingFunction", "libz.so.1", "noSuchFunction", 91, "libz.so.1 has no noSuchFunction"},
                    Refused{"APathIsNoSoname", "./libz.so.1", "zlibVersion", 53, "not a library's soname"}),
    [](const testing::TestParamInfo<Refused>& refused) { return std::string(refused.param.name); });

}  // namespace
