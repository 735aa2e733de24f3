// The resolver's statements: one per column read, and never more than its
// bound however many different texts name them.
#include <gtest/gtest.h>

#include "docx_builder.h"
#include "server/database.h"
#include "server/detail/schema.h"
#include "server/detail/value_resolver.h"

namespace {

using valueserver::Database;
using valueserver::ValueResolver;

constexpr int kColumns = 300;

class ResolverCache : public testing::Test {
 protected:
  void SetUp() override {
    Database db(path_, Database::Mode::Create);
    std::string create = "CREATE TABLE T (Id TEXT PRIMARY KEY";
    std::string insert = "INSERT INTO T VALUES ('1'";
    for (int c = 0; c < kColumns; ++c) {
      create += ", c" + std::to_string(c) + " TEXT";
      insert += ", 'v" + std::to_string(c) + "'";
    }
    db.execute(create + "); " + insert + ");");
  }

  testsupport::TempDir dir_;
  std::string path_ = (dir_ / "wide.db").string();
};

TEST_F(ResolverCache, FormatSuffixesShareTheStatementOfTheirColumn) {
  Database db(path_, Database::Mode::ReadOnly);
  const valueserver::Schema schema = valueserver::Schema::read(db);
  ValueResolver resolver(db, schema);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(resolver.value("T", "1", "T:c7#format" + std::to_string(i)), "v7");
  }
  EXPECT_EQ(resolver.value("T", "1", "T:Nope#x"), valueserver::kNoValue);
  EXPECT_EQ(resolver.cachedStatements(), 1u);
}

TEST_F(ResolverCache, KeepsAtMostItsBoundAndStillAnswersEvictedColumns) {
  Database db(path_, Database::Mode::ReadOnly);
  const valueserver::Schema schema = valueserver::Schema::read(db);
  ValueResolver resolver(db, schema);
  for (int c = 0; c < kColumns; ++c)
    ASSERT_EQ(resolver.value("T", "1", "T:c" + std::to_string(c)), "v" + std::to_string(c));
  EXPECT_EQ(resolver.cachedStatements(), ValueResolver::kCachedStatements);
  EXPECT_EQ(resolver.value("T", "1", "T:c0"), "v0") << "the least recently used went first";
  EXPECT_EQ(resolver.value("T", "1", "T:c299"), "v299");
  EXPECT_EQ(resolver.cachedStatements(), ValueResolver::kCachedStatements);
}

}  // namespace
