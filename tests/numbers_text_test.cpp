// Rounding, the shared random generator and the Shift-JIS conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Numbers.h"
#include "platform/TextCodec.h"

using namespace sc;

// Runs small conversions against tables of expected results: rounding and truncating, the random
// generator, and text going between UTF-8 and Shift-JIS. The generator keeps its state in the
// global RandSeed, so its test sets the seed first and depends on the order of the draws. The text
// tests go from clean round trips to cut and damaged bytes, then to the converter that lists its
// losses by byte offset in the UTF-8 input, and end with the check that tells encodings apart.
TEST(Numbers, RoundHalvesToEvenAndTruncTowardZero) {
  struct Case { long double v; int64_t round, trunc; };
  // A tie goes to the even neighbour, so 1.5 and 2.5 both round to 2, while truncation gives 1 and
  // 2.
  for (Case c : {Case{0.5L, 0, 0}, {1.5L, 2, 1}, {2.5L, 2, 2}, {-0.5L, 0, 0}, {-1.5L, -2, -1}, {-2.5L, -2, -2},
                 {2.4999L, 2, 2}, {-2.7L, -3, -2}, {3.0L, 3, 3}}) {
    EXPECT_EQ(Round(c.v), c.round) << static_cast<double>(c.v);
    EXPECT_EQ(Trunc(c.v), c.trunc) << static_cast<double>(c.v);
  }
}

// Trunc steps back from the rounded value; it must land where the cast does,
// on whole numbers, halves, the last values either side of them and the
// ends of the range.
TEST(Numbers, TruncIsTheCastTowardZero) {
  std::vector<long double> values{0.0L, -0.0L, 1e-4000L, -1e-4000L, 0x1p62L, -0x1p62L, 0x1p63L - 1, 0x1p63L - 0.5L,
                                  -0x1p63L, -0x1p63L + 0.5L};
  for (int32_t k = -4000; k <= 4000; ++k) {
    const long double v = k / 8.0L;
    values.push_back(v);
    values.push_back(std::nextafter(v, -1e9L));
    values.push_back(std::nextafter(v, 1e9L));
    values.push_back(k * 1e15L + 0.5L);
  }
  for (long double v : values) EXPECT_EQ(Trunc(v), static_cast<int64_t>(v)) << static_cast<double>(v);
}

TEST(Numbers, RandomFollowsTheLinearCongruentialSequence) {
  RandSeed = 0;
  // seed 0 -> 1 -> 134775814 -> ...
  EXPECT_EQ(Random(100), 0);  // (1 * 100) >> 32
  EXPECT_EQ(RandSeed, 1u);
  // The result is the high half of seed times range: 134775814 * 1000 / 2^32 is 31.38, so the draw
  // is 31.
  EXPECT_EQ(Random(1000), static_cast<int32_t>((134775814ull * 1000) >> 32));
  EXPECT_EQ(RandSeed, 134775814u);
  // Unsigned arithmetic wraps at 2^32 here, and that wrap is part of the sequence.
  uint32_t next = 134775814u * 134775813u + 1u;
  EXPECT_EQ(Random(1u << 16), static_cast<int32_t>((static_cast<uint64_t>(next) << 16) >> 32));

  RandSeed = 12345;
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(RandSeed, 12345u * 134775813u + 1u) << "Random(0) still advances the seed";
  for (int i = 0; i < 1000; ++i) {
    int32_t r = Random(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
  }
}

TEST(TextCodec, GameTextsRoundTripThroughShiftJis) {
  for (const char* text : {"一式戦　隼Ⅰ型", "二式単戦　鍾馗Ⅰ型　乙", "三式戦　飛燕 Ⅰ型　丙", "四式戦　疾風 乙型",
                           "友軍機に「ついて来い」信号を送りました。", " [停止中]"}) {
    std::string sjis = Utf8ToCp932(text);
    EXPECT_NE(sjis, text);
    EXPECT_EQ(Cp932ToUtf8(sjis), text);
  }
  EXPECT_EQ(Utf8ToCp932("ABC"), "ABC");
  // 隼 is 0x94 0xB9 in Shift-JIS.
  EXPECT_EQ(Utf8ToCp932("隼"), "\x94\xB9");
}

TEST(TextCodec, CutCharacterAndBadBytesAreHandled) {
  std::string sjis = Utf8ToCp932("隼疾風");
  ASSERT_EQ(sjis.size(), 6u);
  EXPECT_EQ(Cp932ToUtf8(sjis.substr(0, 5)), "隼疾") << "the half character at the end is dropped";
  // The literal is split because B is a hex digit and would otherwise be read as part of the \xFF
  // escape.
  EXPECT_EQ(Cp932ToUtf8(std::string("A\xFF" "B", 3)), "A?B");
  EXPECT_EQ(Cp932ToUtf8(""), "");
}

TEST(TextCodec, OnePassConversionNamesWhatBecameQuestionMarks) {
  // ☃ and é have no Shift-JIS form; \xFF and a lone continuation byte are no UTF-8.
  const std::string text = "A☃隼\né\xFF" "B\n\x82" "C☃";
  TCp932Conversion c = Utf8ToCp932Reporting(text);
  EXPECT_EQ(c.Text, "A?" + Utf8ToCp932("隼") + "\n??B\n?C?");
  struct Loss {
    size_t At, Length;
    bool Invalid;
  };
  // Offsets count UTF-8 bytes: A is 0, the snowman 1 to 3, 隼 4 to 6 and the line break 7, so é
  // starts at 8.
  const Loss expected[] = {{1, 3, false}, {8, 2, false}, {10, 1, true}, {13, 1, true}, {15, 3, false}};
  ASSERT_EQ(c.Losses.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(c.Losses[i].At, expected[i].At) << i;
    EXPECT_EQ(c.Losses[i].Length, expected[i].Length) << i;
    EXPECT_EQ(c.Losses[i].Invalid, expected[i].Invalid) << i;
  }
  // A character cut at the very end goes without a word; one cut before a line
  // break is one '?' and keeps the break.
  EXPECT_EQ(Utf8ToCp932Reporting("AB\xE4\xBD").Text, "AB");
  EXPECT_TRUE(Utf8ToCp932Reporting("AB\xE4\xBD").Losses.empty());
  EXPECT_EQ(Utf8ToCp932Reporting("A\xE4\xBD\nB").Text, "A?\nB");
  // Long texts convert the same piece by piece as whole.
  std::string many;
  // Every third character is a snowman, starting with the first, which makes 1000 losses in 3000
  // characters.
  for (int i = 0; i < 3000; ++i) many += i % 3 ? "隼" : "☃";
  EXPECT_EQ(Utf8ToCp932Reporting(many).Text, Utf8ToCp932(many));
  EXPECT_EQ(Utf8ToCp932Reporting(many).Losses.size(), 1000u);
}

TEST(TextCodec, TextIsCheckedForItsEncodingAndForNulBytes) {
  using F = TTextFault;
  struct Case {
    // Rows whose NUL bytes matter pass a length, since a string made from a bare literal ends at
    // its first NUL.
    std::string Bytes;
    F Fault;
    size_t At;
    bool Utf8;
  } cases[] = {
      {"[GENERAL]\nMAPNAME=A\n", F::None, 0, false},
      {"MAPNAME=" + Utf8ToCp932("隼"), F::None, 0, false},
      {"MAPNAME=隼", F::None, 0, true},
      {"\xEF\xBB\xBFMAPNAME=A", F::None, 0, true},
      {"\xFF\xFE[\0", F::Utf16, 0, false},
      {"\xFE\xFF\0[", F::Utf16, 0, false},
      {std::string("\xFF\xFE\0\0[\0\0\0", 8), F::Utf32, 0, false},
      {std::string("\0\0\xFE\xFF\0\0\0[", 8), F::Utf32, 0, false},
      {std::string("AB\0C", 4), F::NulByte, 2, false},
      {std::string("隼\0", 4), F::NulByte, 3, false},
      {"Caf\xE9", F::NeitherUtf8NorShiftJis, 3, false},
  };
  for (const Case& c : cases) {
    TTextCheck check = CheckText(c.Bytes);
    EXPECT_EQ(check.Fault, c.Fault) << c.Bytes;
    EXPECT_EQ(check.At, c.At) << c.Bytes;
    // The Utf8 flag is compared just for text without a fault.
    if (c.Fault == F::None) {
      EXPECT_EQ(check.Utf8, c.Utf8) << c.Bytes;
    }
  }
}
