#include <gtest/gtest.h>

#include <string>

#include "word/fields/field_code.h"

namespace {

using word::NumberConventions;
using word::fields::formatNumber;

const std::string kNbsp = "\u00A0";

struct PictureCase {
  double value;
  std::string picture;
  std::string expected;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.value << " through \"" << c.picture << "\""; }

class CommaPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(CommaPicture, Formats) {
  EXPECT_EQ(formatNumber(GetParam().value, GetParam().picture, NumberConventions::decimalComma()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    DecimalComma, CommaPicture,
    testing::Values(
        // The merger's own picture: "# ##0,00" with a no-break space.
        PictureCase{1234.5, "#" + kNbsp + "##0,00", "1" + kNbsp + "234,50"},
        PictureCase{1234567.891, "#" + kNbsp + "##0,00", "1" + kNbsp + "234" + kNbsp + "567,89"},
        // Unused "#" places show blanks, the group symbol between them too.
        PictureCase{12, "#" + kNbsp + "##0,00", "   12,00"}, PictureCase{12, "#" + kNbsp + "##0", "   12"},
        PictureCase{0.5, "#" + kNbsp + "##0,00", "    0,50"}, PictureCase{15, "$###", "$ 15"},
        // A plain blank typed between places stands for the no-break space.
        PictureCase{1234.5, "# ##0,00", "1" + kNbsp + "234,50"},
        // Rounding half away from zero at the picture's precision, as written.
        PictureCase{0.005, "0,00", "0,01"}, PictureCase{1.005, "0,00", "1,01"}, PictureCase{2.5, "0", "3"},
        PictureCase{-2.5, "0", "-3"}, PictureCase{9.995, "0,00", "10,00"}, PictureCase{9, "00,00", "09,00"},
        // Sections: positive; negative; zero.
        PictureCase{-1.5, "0,00;-0,00", "-1,50"}, PictureCase{-1.5, "0,00;(0,00)", "(1,50)"},
        PictureCase{1.5, "0,00;(0,00)", "1,50"}, PictureCase{0, "0,00;(0,00);'néant'", "néant"},
        PictureCase{0, "0,00;(0,00)", "0,00"}, PictureCase{-0.001, "0,00;(0,00);'zéro'", "zéro"},
        PictureCase{-0.001, "0,00", "0,00"},
        // A negative number with no sign place gets its minus before the digits.
        PictureCase{-1234.5, "#" + kNbsp + "##0,00", "-1" + kNbsp + "234,50"},
        PictureCase{-12, "#" + kNbsp + "##0,00", "   -12,00"},
        // Sign places.
        PictureCase{-10, "-##", "-10"}, PictureCase{10, "-##", " 10"}, PictureCase{10, "+##", "+10"},
        PictureCase{-10, "+##", "-10"}, PictureCase{0, "+0", " 0"},
        // "x" drops digits to its left; after the decimal symbol it rounds there.
        PictureCase{222492, "x##", "492"}, PictureCase{0.125, "0,00x", "0,125"}, PictureCase{0.75, ",x", ",8"},
        // "%" and other characters are shown as they stand; quoted text too.
        PictureCase{33, "##%", "33%"}, PictureCase{0.5, "0%", "1%"},
        PictureCase{3.98, "#0,00 'la taxe'", " 3,98 la taxe"}, PictureCase{3.98, "0,00 \"€\"", "3,98 €"},
        PictureCase{1234.5, "0,00 €", "1234,50 €"},
        // A picture written the English way shows "." and "," whatever the user's symbols.
        PictureCase{12, "0.0", "12.0"}, PictureCase{1234.5, "#,##0.00", "1,234.50"},
        PictureCase{1234.5, "#,##0", "1,235"}, PictureCase{1234.5, "0,000", "1234,500"},
        // Digits beyond the picture's places are all shown, grouped.
        PictureCase{1442.4, kNbsp + "0,00", "1" + kNbsp + "442,40"}, PictureCase{123456, "0", "123456"}));

class PointPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(PointPicture, Formats) {
  EXPECT_EQ(formatNumber(GetParam().value, GetParam().picture, NumberConventions::decimalPoint()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(DecimalPoint, PointPicture,
                         testing::Values(PictureCase{1234.5, "#,##0.00", "1,234.50"},
                                         PictureCase{2456800, "$#,###,###", "$2,456,800"},
                                         PictureCase{1442.4, ",0.00", "1,442.40"}, PictureCase{9, "00.00", "09.00"},
                                         PictureCase{95.4, "$###.00", "$ 95.40"},
                                         PictureCase{-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
                                         PictureCase{0.125, "0.00x", "0.125"}, PictureCase{0.75, ".x", ".8"},
                                         PictureCase{12.5, "0,00", "013"}, PictureCase{12, "#,##0", "   12"}));

TEST(NumberPicture, EmptyPictureGivesTheGeneralForm) {
  const NumberConventions comma = NumberConventions::decimalComma();
  EXPECT_EQ(formatNumber(1234.5, "", comma), "1234,5");
  EXPECT_EQ(formatNumber(-3, "", comma), "-3");
  EXPECT_EQ(formatNumber(1.0 / 3, "", comma), "0,33");
  EXPECT_EQ(formatNumber(1234567, "", NumberConventions::decimalPoint()), "1234567");
}

TEST(NumberPicture, NumbersNoPictureCanHoldGiveWordsText) {
  EXPECT_EQ(formatNumber(1.0 / 0.0, "0,00", NumberConventions::decimalComma()), "!Number Too Large To Format");
}

TEST(NumberPicture, PictureWithoutPlacesShowsOnlyItsText) {
  EXPECT_EQ(formatNumber(5, "'rien'", NumberConventions::decimalComma()), "rien");
}

}  // namespace
