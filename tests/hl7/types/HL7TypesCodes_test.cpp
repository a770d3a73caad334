/*
 * Exercises the conversions between coded texts and enumeration members, mostly through tables
 * that run one text per row. The readers fall back to an unknown, none or other member when a text
 * does not match, while several of the writers raise EHL7ParameterError for a value that has no
 * code. Reading can accept more spellings than writing produces, so the two directions are tested
 * separately where they differ.
 */
#include "hl7/types/HL7TypesCodes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Nothing is trimmed or shortened before the comparison: a trailing space, a leading V or an
// unlisted release such as 2.3.0 each gives hl7v_unknown instead of an error.
TEST(StrToHL7Version, MatchesTheVersionTextsExactly) {
  struct Case {
    const char* text;
    THL7Version expected;
  };
  const Case cases[] = {
      {"2.1", THL7Version::hl7v2_1},         {"2.3.1", THL7Version::hl7v2_3_1},
      {"2.5.1", THL7Version::hl7v_2_5_1},    {"2.8", THL7Version::hl7v_2_8},
      {"2.3.1 ", THL7Version::hl7v_unknown}, {"V2.4", THL7Version::hl7v_unknown},
      {" 2.4", THL7Version::hl7v_unknown},   {"2.3.0", THL7Version::hl7v_unknown},
      {"2.9", THL7Version::hl7v_unknown},    {"", THL7Version::hl7v_unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToHL7Version(c.text), c.expected);
  }
  // An unknown version orders as the newest, so rules for a version and later hold for it.
  EXPECT_GT(StrToHL7Version("V2.4"), StrToHL7Version("2.8"));
}

// Several texts share one member, so text to member to text need not give the first text back:
// "tx" reads as edMachineReadableText, which is written as "TEXT".
TEST(EDTypeCodes, WriteHL7AndMimeCodesAndReadThemBackIgnoringCase) {
  struct Case {
    const char* text;
    THL7ED_Type expected;
  };
  const Case cases[] = {
      {"AP", THL7ED_Type::edApplication},
      {"application", THL7ED_Type::edApplication},  // not the MIME member
      {"Video", THL7ED_Type::edMimeVideo},
      {"multipart", THL7ED_Type::edMimeMultipart},
      {"tx", THL7ED_Type::edMachineReadableText},
      {"text", THL7ED_Type::edMachineReadableText},
      {"jpg", THL7ED_Type::edImage},
      {"", THL7ED_Type::edNone},
      {"VIDEOS", THL7ED_Type::edNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToEDType(c.text), c.expected);
  }
  EXPECT_EQ(EDTypeToStr(THL7ED_Type::edMachineReadableText), "TEXT");
  EXPECT_EQ(EDTypeToStr(THL7ED_Type::edMimeMultipart), "multipart");
  // edNone is what the reader returns for an unmatched text. It has no code of its own, so writing
  // it raises just as a value outside the enumeration does.
  ExpectRaises<EHL7ParameterError>([] { EDTypeToStr(THL7ED_Type::edNone); }, "Unknown ED Datatype");
  ExpectRaises<EHL7ParameterError>([] { EDTypeToStr(static_cast<THL7ED_Type>(200)); },
                                   "Unknown ED Datatype");
}

TEST(EDSubTypeCodes, RoundTripEveryCodedSubtypeIncludingTheCDAPackage) {
  for (int ordinal = 0; ordinal < kEnumCount<THL7ED_SubType>; ++ordinal) {
    const auto subType = static_cast<THL7ED_SubType>(ordinal);
    SCOPED_TRACE(ordinal);
    // This subtype has no text, and the writer would raise inside the loop. Its error is checked
    // separately below.
    if (subType == THL7ED_SubType::stQDPRN) continue;
    EXPECT_EQ(StrToEDSubType(EDSubTypeToStr(subType)), subType);
  }
  EXPECT_EQ(EDSubTypeToStr(THL7ED_SubType::stCDA), "x-hl7-cda-xdm-zip");
  EXPECT_EQ(StrToEDSubType("X-HL7-CDA-XDM-ZIP"), THL7ED_SubType::stCDA);
  EXPECT_EQ(EDSubTypeToStr(THL7ED_SubType::stOctetStream), "Octet-stream");
  EXPECT_EQ(StrToEDSubType("jpg"), THL7ED_SubType::stJPEG);
  // Case is ignored but spaces are not, so the trailing blank alone makes this text unmatched.
  EXPECT_EQ(StrToEDSubType("gif "), THL7ED_SubType::stNone);
  ExpectRaises<EHL7ParameterError>([] { EDSubTypeToStr(THL7ED_SubType::stQDPRN); },
                                   "Unknown ED Data Subtype");
  ExpectRaises<EHL7ParameterError>([] { EDSubTypeToStr(static_cast<THL7ED_SubType>(22)); },
                                   "Unknown ED Data Subtype");
}

TEST(RecordLevelEventCodeToStr, GivesTheMasterFileCodes) {
  EXPECT_EQ(RecordLevelEventCodeToStr(TRecordLevelEventCode::ecUpdate), "MUP");
  EXPECT_EQ(RecordLevelEventCodeToStr(TRecordLevelEventCode::ecDeactivate), "MDC");
  ExpectRaises<EHL7ParameterError>(
      [] { RecordLevelEventCodeToStr(static_cast<TRecordLevelEventCode>(5)); },
      "Unknown event code");
}

// The prefix is dropped in any case and the rest must equal a code. "dstHTML_FULL" leaves
// HTML_FULL and matches, but "dstHTMLFull" leaves HTMLFull, which lacks the underscore, and
// "dstText" leaves Text where the code is TXT.
TEST(DisplaySegmentTypes, ReadCodesWithOrWithoutThePrefixButNotMemberNames) {
  struct Case {
    const char* text;
    TDisplaySegmentType expected;
  };
  const Case cases[] = {
      {"html_full", TDisplaySegmentType::dstHTMLFull},
      {"dstHTML_FULL", TDisplaySegmentType::dstHTMLFull},
      {"DSTTXT", TDisplaySegmentType::dstText},
      {"atomic", TDisplaySegmentType::dstAtomic},
      {"dstHTMLFull", TDisplaySegmentType::dstOther},
      {"dstText", TDisplaySegmentType::dstOther},
      {"", TDisplaySegmentType::dstOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToDisplaySegmentType(c.text), c.expected);
  }
  EXPECT_EQ(DisplaySegmentTypeToStr(TDisplaySegmentType::dstHTMLFull), "HTML_FULL");
  EXPECT_EQ(DisplaySegmentTypeToCaption(TDisplaySegmentType::dstHTMLFull), "HTML Full");
  // Captions are wording for display and can differ from the code: the member read from "atomic"
  // is shown as "Basic".
  EXPECT_EQ(DisplaySegmentTypeToCaption(TDisplaySegmentType::dstAtomic), "Basic");

  // The start value differs from the dstOther fallback, so the check after the two failed calls
  // proves that a failure leaves the caller's variable untouched.
  TDisplaySegmentType value = TDisplaySegmentType::dstPDF;
  EXPECT_FALSE(TryStrToDisplaySegmentType("", value));
  EXPECT_FALSE(TryStrToDisplaySegmentType("dstRTF", value));
  EXPECT_EQ(value, TDisplaySegmentType::dstPDF);
  EXPECT_TRUE(TryStrToDisplaySegmentType("rtf", value));
  EXPECT_EQ(value, TDisplaySegmentType::dstRTF);
}

TEST(ProcessingTypeToStr, NamesEachTypeAndNeverRaises) {
  EXPECT_EQ(ProcessingTypeToStr(THL7ProcessingType::ptASync), "ASync");
  EXPECT_EQ(ProcessingTypeToStr(THL7ProcessingType::ptNoDatabase), "NoDatabase");
  // Values outside the enumeration get a fixed text here, unlike the ED and event code writers,
  // which raise.
  EXPECT_EQ(ProcessingTypeToStr(static_cast<THL7ProcessingType>(4)), "Unknown Processing Type");
  EXPECT_EQ(ProcessingTypeToStr(static_cast<THL7ProcessingType>(255)), "Unknown Processing Type");
}

TEST(EnumSets, HoldMembersOfTheirEnumeration) {
  TCXTypes kinds{TCXType::cxMedicare, TCXType::cxAHPRARegistrationNumber};
  EXPECT_TRUE(kinds.Contains(TCXType::cxAHPRARegistrationNumber));
  EXPECT_FALSE(kinds.Contains(TCXType::cxNone));
  kinds.Exclude(TCXType::cxMedicare);
  // Excluding one member must leave a set equal to one built from the remaining member alone.
  EXPECT_EQ(kinds, TCXTypes{TCXType::cxAHPRARegistrationNumber});
}

}  // namespace
}  // namespace halyard
