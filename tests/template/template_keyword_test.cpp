#include <gtest/gtest.h>

#include "platform/failure.h"
#include "template/keyword.h"

namespace templating {
namespace {

struct ValidityCase {
  const char* text;
  bool valid;
};
void PrintTo(const ValidityCase& c, std::ostream* out) { *out << c.text; }

class Validity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(Validity, FollowsTheLastSegmentOfTheFieldPart) {
  EXPECT_EQ(isValidKeyword(GetParam().text), GetParam().valid) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Validity,
    ::testing::Values(
        ValidityCase{"Price:Total", true}, ValidityCase{"price:Total", true}, ValidityCase{"Price:total", false},
        ValidityCase{"Price:TOtal", false}, ValidityCase{"Price:ToTal", false}, ValidityCase{"Price:TotAL", true},
        ValidityCase{"Total#anything", true}, ValidityCase{"total#Anything", false}, ValidityCase{"12:Ab", true},
        ValidityCase{"Name:", true}, ValidityCase{"#format=", false}, ValidityCase{"#", false}, ValidityCase{"A", true},
        ValidityCase{"a", false}, ValidityCase{"AB", false}, ValidityCase{"Name", true}, ValidityCase{"name", false},
        ValidityCase{"fin", true}, ValidityCase{"Fin", true}, ValidityCase{"fins", false},
        ValidityCase{"multival", true}, ValidityCase{"multivalue(x", true}, ValidityCase{"Multival(a,\"b\")", true},
        ValidityCase{"table condition=\"x", true}, ValidityCase{"table condition=x", false},
        ValidityCase{"table  condition=\"A=B\"", false}, ValidityCase{"Élément:Prix", true},
        ValidityCase{"élément:Prix", true}, ValidityCase{"Prix:Élément", true}, ValidityCase{"Prix:élément", false},
        ValidityCase{"Prix:ÉLément", false}, ValidityCase{"Σίγμα", true}, ValidityCase{"Straße", true},
        ValidityCase{"ßtraße", false}, ValidityCase{"1 2", true}, ValidityCase{" x", true}));

TEST(KeywordText, RemovesEveryMark) {
  EXPECT_EQ(keywordText("$$a$$"), "a");
  EXPECT_EQ(keywordText("$$$$$"), "$");
  EXPECT_EQ(keywordText("$$ x $$"), " x ");
}

TEST(TableOpener, NeedsTableConditionAndTwoValidReferences) {
  EXPECT_TRUE(isTableOpener("table condition=\"Client:Id=Order:Client\" orderby=\"Order:Date\""));
  EXPECT_TRUE(isTableOpener("table condition=\"Order:Client=Client:Id\""));
  EXPECT_FALSE(isTableOpener("table condition=\"order:client=Client:Id\""));
  EXPECT_FALSE(isTableOpener("table condition=\"Order:Client=client:id\""));
  EXPECT_FALSE(isTableOpener("tables condition=\"A=B\""));
  EXPECT_FALSE(isTableOpener("table  condition=\"A=B\""));
  EXPECT_FALSE(isTableOpener("table conditions=\"A=B\""));
  EXPECT_FALSE(isTableOpener("Name"));
  // Extra pieces of word 1 are ignored.
  EXPECT_TRUE(isTableOpener("table condition=\"A=B=c\""));
}

TEST(TableOpener, WithoutTheRightReferenceFailsWithAnIndexError) {
  for (const char* text : {"table condition=\"Client:Id\"", "table"}) {
    try {
      isTableOpener(text);
      ADD_FAILURE() << text;
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.number(), 9) << text;
    }
  }
}

TEST(TableOpener, GivesConditionAndOrderBy) {
  const char* opener = "table condition=\"Line:Order=Order:Id\" orderby=\"Line:Number\" ignored";
  EXPECT_EQ(tableCondition(opener), "Line:Order=Order:Id");
  EXPECT_EQ(tableOrderBy(opener), "Line:Number");
  EXPECT_EQ(tableOrderBy("table condition=\"A=B\""), std::nullopt);
  EXPECT_EQ(tableOrderBy("table condition=\"A=B\" x=\"C\"=D"), "C");
  EXPECT_THROW(tableOrderBy("table condition=\"A=B\" orderby"), platform::Failure);
  EXPECT_THROW(tableOrderBy("table condition=\"A=B\" "), platform::Failure);
}

TEST(MultiValue, NamesBeforeTheFirstQuoteWithoutEmptyPieces) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(multiValueNames("multival(Phone,Fax,\", \")"), (Names{"Phone", "Fax"}));
  EXPECT_EQ(multiValueNames("multival(a, b,,\";\")"), (Names{"a", " b"}));
  EXPECT_EQ(multiValueNames("multival(a,b"), (Names{"a", "b"}));
  EXPECT_EQ(multiValueNames("multival(\",\")"), Names{});
  EXPECT_EQ(multiValueNames("multivalX,multival(Y,\"-\")"), (Names{"multivalX", "Y"}));
  EXPECT_TRUE(isMultiValue("multival"));
  EXPECT_FALSE(isMultiValue("Multival(a,\"b\")"));
}

TEST(FormattedField, NeedsTwoHashesAndSplitsAtTheFormatWord) {
  EXPECT_FALSE(isFormattedField("Amount#format=\"0,00\""));
  EXPECT_TRUE(isFormattedField("Amount#format=\"\\# 0,00\""));
  EXPECT_TRUE(isFormattedField("Amount#format=\"# ##0,00\""));

  const FormattedField bare = splitFormattedField("Amount#format=\"# ##0,00\"");
  EXPECT_EQ(bare.name, "Amount");
  EXPECT_EQ(bare.picture, "# ##0,00");
  const FormattedField switched = splitFormattedField("Amount#format=\"\\# \"0,00\"\"");
  EXPECT_EQ(switched.name, "Amount");
  EXPECT_EQ(switched.picture, "\\# \"0,00\"");
  EXPECT_THROW(splitFormattedField("A#b#c"), platform::Failure);
}

}  // namespace
}  // namespace templating
