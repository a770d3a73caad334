// The system's own Z segments as a family: each is made by name, refuses a source of another kind
// or none, copies field by field (lists whole, some fields repeat by repeat, some not at all) and
// leaves a segment copied onto itself as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/HL7SegmentLine.h"
#include "hl7/segments/HL7ZADMessageObjects.h"
#include "hl7/segments/HL7ZCBMessageObjects.h"
#include "hl7/segments/HL7ZCDMessageObjects.h"
#include "hl7/segments/HL7ZDEMessageObjects.h"
#include "hl7/segments/HL7ZDGMessageObjects.h"
#include "hl7/segments/HL7ZDSMessageObjects.h"
#include "hl7/segments/HL7ZFDMessageObjects.h"
#include "hl7/segments/HL7ZGDMessageObjects.h"
#include "hl7/segments/HL7ZHFMessageObjects.h"
#include "hl7/segments/HL7ZMEMessageObjects.h"
#include "hl7/segments/HL7ZPPMessageObjects.h"
#include "hl7/segments/HL7ZRSMessageObjects.h"
#include "hl7/segments/HL7ZRTMessageObjects.h"
#include "hl7/segments/HL7ZSCMessageObjects.h"
#include "hl7/segments/HL7ZSNMessageObjects.h"
#include "hl7/segments/HL7ZSUMessageObjects.h"
#include "hl7/segments/HL7ZTBMessageObjects.h"
#include "hl7/segments/HL7ZTDMessageObjects.h"
#include "hl7/segments/HL7ZTVMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A short name for the table of copies below. It keeps the parameter type of SegmentLine, so brace
// lists of field number and text still convert.
const auto Line = SegmentLine;

// The order matters: the entry at position n, counted from 0, becomes segment n + 1 of the message
// built from this list. The look-alike rows below give such numbers as literals, ZTB as 7 and ZCB
// as 8 for example, so an entry inserted in the middle means changing them too.
const char* const kZSegments[] = {"ZSN", "ZPP", "ZSU", "ZAD", "ZTD", "ZCD", "ZTB", "ZCB", "ZDS",
                                  "ZTV", "ZRT", "ZHF", "ZRS", "ZSC", "ZDG", "ZDE", "ZFD", "ZGD",
                                  "ZME"};

// Each use with a class gives a plain function, so a table row can hold the check for its own
// class. The cast gives null for an object of another class, and for a null pointer.
template <class T>
bool IsA(IInterface* object) {
  return dynamic_cast<T*>(object) != nullptr;
}

TEST(HL7ZSegmentsTest, EachIsMadeByNameAndAnswersItsOwnInterfaceOnly) {
  // Pairs the name used to build and find the segment with a check for the class that must result.
  struct Case {
    const char* Segment;
    bool (*IsItsClass)(IInterface*);
  };
  const Case cases[] = {{"ZSN", IsA<THL7ZSN>}, {"ZPP", IsA<THL7ZPP>}, {"ZSU", IsA<THL7ZSU>},
                        {"ZAD", IsA<THL7ZAD>}, {"ZTD", IsA<THL7ZTD>}, {"ZCD", IsA<THL7ZCD>},
                        {"ZTB", IsA<THL7ZTB>}, {"ZCB", IsA<THL7ZCB>}, {"ZDS", IsA<THL7ZDS>},
                        {"ZTV", IsA<THL7ZTV>}, {"ZRT", IsA<THL7ZRT>}, {"ZHF", IsA<THL7ZHF>},
                        {"ZRS", IsA<THL7ZRS>}, {"ZSC", IsA<THL7ZSC>}, {"ZDG", IsA<THL7ZDG>},
                        {"ZDE", IsA<THL7ZDE>}, {"ZFD", IsA<THL7ZFD>}, {"ZGD", IsA<THL7ZGD>},
                        {"ZME", IsA<THL7ZME>}};
  std::string text;
  // The message is built from the same table that is checked below, one short segment for each
  // row, so the row order and the segment positions cannot drift apart.
  for (const Case& c : cases) text += std::string(c.Segment) + "|1\r";
  auto message = ParsedMessage(kTestHeader + text);
  // Starts at 1 because the header comes before the first row. It goes up once for each row, in
  // the lookup, and must not be changed elsewhere in the loop.
  std::int32_t index = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto segment = LibrarySegment<IHL7Segment>(message, c.Segment, index++);
    // Stops the test if the lookup gives nothing, since the next line uses the object.
    ASSERT_TRUE(segment);
    EXPECT_TRUE(c.IsItsClass(segment.get()));
  }
  // A segment of one kind is none of the others.
  EXPECT_FALSE(LibrarySegment<IZTB>(message, "ZCB", 8));
  // Here the name and the position are right and only the interface asked for is wrong, so an
  // empty result means that the object refuses the interface and not that the segment was not
  // found. The positions 8, 11 and 16 follow from the order of the table above.
  EXPECT_FALSE(LibrarySegment<IZRS>(message, "ZRT", 11));
  EXPECT_FALSE(LibrarySegment<IZDG>(message, "ZDE", 16));
}

TEST(HL7ZSegmentsTest, CopyFromNilOrAnotherKindRaisesAndChangesNothing) {
  std::string text;
  // Gives every segment a plain field and one with two repeats, so that a copy that cleared or
  // wrote something before checking its source would show in the final comparison.
  for (const char* id : kZSegments) text += std::string(id) + "|1|2~3\r";
  const std::string original = kTestHeader + text;
  auto message = ParsedMessage(original);
  // Held as a signed 32-bit number because the positions passed to LibrarySegment have that type.
  const std::int32_t count = static_cast<std::int32_t>(std::size(kZSegments));
  for (std::int32_t position = 0; position < count; ++position) {
    const std::string id = kZSegments[position];
    SCOPED_TRACE(id);
    auto target = LibrarySegment<IHL7Assign>(message, id, position + 1);
    // The message names the interface that was required, so each kind of segment has its own text:
    // a ZAD target must say "Source should support IZAD".
    const std::string expected = "Source should support I" + id;
    // Null is refused with the same message as a wrong kind of segment. The copy routines called
    // directly in the last test behave differently: they accept null and do nothing.
    ExpectRaisesClass([&] { target->HL7Assign(nullptr, true, THL7Version::hl7v2_3_1); },
                      "Exception", expected);
    // The segment before it in the list (the one after, for the first): ZTB from ZCB's
    // neighbour and the like; ZCB, ZRS and ZDG get their look-alikes below.
    const std::int32_t other = position == 0 ? 2 : position;
    // The positions count from 1 and the array from 0, hence the subtraction. For ZAD, position is
    // 3 and its segment number 4; other is then 3, and kZSegments[2] is ZSU, the segment before
    // it. Without the special case, ZSN would get number 0 and read before the start of the array.
    auto source = LibrarySegment<IInterface>(message, kZSegments[other - 1], other);
    // Uses the other value of the flag and an unknown version, so the refusal is seen not to
    // depend on either.
    ExpectRaisesClass([&] { target->HL7Assign(source, false, THL7Version::hl7v_unknown); },
                      "Exception", expected);
  }
  struct LookAlike {
    const char* Target;
    std::int32_t TargetIndex;
    const char* Source;
    std::int32_t SourceIndex;
  };
  // Three pairs that the loop above does not cover, because it takes only the direct neighbour
  // before the target. The numbers are places in kZSegments counted from 1, and each must agree
  // with the name beside it.
  const LookAlike lookAlikes[] = {
      {"ZTB", 7, "ZCB", 8}, {"ZRS", 13, "ZRT", 11}, {"ZDG", 15, "ZDE", 16}};
  for (const LookAlike& c : lookAlikes) {
    SCOPED_TRACE(c.Target);
    auto target = LibrarySegment<IHL7Assign>(message, c.Target, c.TargetIndex);
    ExpectRaisesClass(
        [&] {
          // The source is looked up inside the lambda, as an IInterface, which tells nothing about
          // its kind. It is therefore the copy itself that has to ask for the right interface and
          // raise.
          target->HL7Assign(LibrarySegment<IInterface>(message, c.Source, c.SourceIndex), true,
                            THL7Version::hl7v2_3_1);
        },
        "Exception", std::string("Source should support I") + c.Target);
  }
  // Compared once, after all the refused copies, over the whole message: neither a target nor a
  // source may have changed. A difference here does not say which segment caused it, as the traces
  // have ended by then.
  EXPECT_EQ(message->GetHL7MessageString(), original);
}

// Full SNOMED CT qualifiers, so that their copy writes them back as they were read.
const char* const kQualifier1 = "q1^A1&Attr&SCT^v1&v2^VT^DT^T^inv^help^query^src";
// Differs from the first in its leading parts and values, so a copy that wrote the same repeat
// twice or changed their order would not match the expected text.
const char* const kQualifier2 = "q2^A2&Attr&SCT^v3&v4^VT^DT^T^inv^help^query^src";

// One copy to try: Source is copied onto Dest, and Expected is the destination's line afterwards.
// The three are whole segment lines without the carriage return, which the tests add. What serves
// only to name the case when it fails. One segment may have several cases, as ZSN and ZSU do.
struct CopyCase {
  const char* Segment;
  const char* What;
  std::string Source;
  std::string Dest;
  std::string Expected;
};

// clang-format off
std::vector<CopyCase> CopyCases() {
  // Three results occur. In a list copied whole the source decides the length: d1~d2 over o1~o2~o3
  // in ZSN-5 leaves d1~d2. Copied repeat by repeat, extra repeats of the destination stay: one
  // qualifier over three in ZSN-8 gives the new one, then o2~o3. A field that is not copied keeps
  // its old text, such as own13 in ZSN-13 or DRAFT in ZRT-40. An empty source field still counts
  // as a value: it empties ZSU-8 and ZSU-10. When a unit's copy changes, the Expected line has to
  // follow the rule for that kind of field.
  return {
      {"ZSN", "lists whole, qualifiers repeat by repeat, field 13 and the parents left",
       Line("ZSN", {{1, "C1"}, {2, "N"}, {3, "T"}, {4, "0"}, {5, "d1~d2"}, {6, "k1"},
                    {7, "R1^Reg^L~R2^Reg^L"}, {8, kQualifier1}, {9, "c1~c2"}, {10, "c3"},
                    {11, "A1^Alt^L"}, {12, "use"}, {13, "x13"}, {14, "P1~P2"}}),
       Line("ZSN", {{1, "old"}, {5, "o1~o2~o3"}, {7, "X^x~Y^y~Z^z"}, {8, "o1~o2~o3"},
                    {9, "m~n~o"}, {11, "B^b~C^c"}, {13, "own13"}, {14, "own"}}),
       Line("ZSN", {{1, "C1"}, {2, "N"}, {3, "T"}, {4, "0"}, {5, "d1~d2"}, {6, "k1"},
                    {7, "R1^Reg^L~R2^Reg^L"}, {8, std::string(kQualifier1) + "~o2~o3"},
                    {9, "c1~c2"}, {10, "c3"}, {11, "A1^Alt^L"}, {12, "use"}, {13, "own13"},
                    {14, "own"}})},
      {"ZSN", "two qualifiers over one",
       Line("ZSN", {{1, "C2"}, {8, std::string(kQualifier1) + "~" + kQualifier2}, {14, "P1"}}),
       Line("ZSN", {{8, "o1"}}),
       Line("ZSN", {{1, "C2"}, {8, std::string(kQualifier1) + "~" + kQualifier2}})},
      {"ZPP", "lists whole, Public_Info repeat by repeat, secrets carried",
       Line("ZPP", {{1, "SRV^1.2^ISO"}, {3, "Type"}, {5, "P1^Smith^Ann~P2^Jones^Bo"},
                    {20, "hash-1"}, {24, "A^Letter~B^Referral"}, {27, "p1^^AP^TXT"},
                    {29, "LAB^1.3^ISO"}, {42, "123^^^AUTH"}, {48, "key-1~key-2"}}),
       Line("ZPP", {{5, "Q1^Old~Q2^Old~Q3^Old"}, {24, "X^x~Y^y~Z^z"}, {27, "o1~o2~o3"},
                    {29, "H1~H2"}, {42, "9~8"}, {46, "mine"}, {48, "k~l~m"}}),
       Line("ZPP", {{1, "SRV^1.2^ISO"}, {3, "Type"}, {5, "P1^Smith^Ann~P2^Jones^Bo"},
                    {20, "hash-1"}, {24, "A^Letter~B^Referral"}, {27, "p1^^AP^TXT~o2~o3"},
                    {29, "LAB^1.3^ISO"}, {42, "123^^^AUTH"}, {48, "key-1~key-2"}})},
      {"ZSU", "one server URL over three",
       Line("ZSU", {{1, "5"}, {2, "5.1"}, {3, "7"}, {4, "main.sql"}, {5, "backup.sql"},
                    {6, "https://a.example/s"}, {7, "h1"}, {8, "https://a.example/b"},
                    {9, "h2"}, {10, "note"}}),
       Line("ZSU", {{6, "u1~u2~u3"}, {8, "b1~b2"}}),
       Line("ZSU", {{1, "5"}, {2, "5.1"}, {3, "7"}, {4, "main.sql"}, {5, "backup.sql"},
                    {6, "https://a.example/s"}, {7, "h1"}, {8, "https://a.example/b"},
                    {9, "h2"}, {10, "note"}})},
      {"ZSU", "an empty backup URL empties the destination's",
       Line("ZSU", {{1, "5"}, {6, "u1"}}),
       Line("ZSU", {{6, "x"}, {8, "b1~b2"}, {10, "c"}}),
       Line("ZSU", {{1, "5"}, {6, "u1"}})},
      {"ZAD", "three authors over five",
       Line("ZAD", {{1, "openEHR-EHR-OBSERVATION.bp.v1^BP^ADL"}, {2, "s"}, {3, "1"},
                    {4, "parent^P^ADL"}, {5, "at0000"}, {6, "draft"}, {7, "3"}, {8, "d"},
                    {9, "p"}, {10, "u"}, {11, "m"}, {12, "r"}, {13, "1^Ann~2^Bo~3^Cy"},
                    {14, "ORG^1.2^ISO"}, {15, "20240101"}, {16, "20240201~20240301"}}),
       Line("ZAD", {{13, "a~b~c~d~e"}, {16, "x~y~z"}}),
       Line("ZAD", {{1, "openEHR-EHR-OBSERVATION.bp.v1^BP^ADL"}, {2, "s"}, {3, "1"},
                    {4, "parent^P^ADL"}, {5, "at0000"}, {6, "draft"}, {7, "3"}, {8, "d"},
                    {9, "p"}, {10, "u"}, {11, "m"}, {12, "r"}, {13, "1^Ann~2^Bo~3^Cy"},
                    {14, "ORG^1.2^ISO"}, {15, "20240101"}, {16, "20240201~20240301"}})},
      {"ZTD", "every field",
       Line("ZTD", {{1, "at0001"}, {2, "en"}, {3, "Systolic"}, {4, "Peak"}, {5, "QC^ok^L"},
                    {6, "prov"}}),
       Line("ZTD", {{1, "at9"}, {6, "x"}}),
       Line("ZTD", {{1, "at0001"}, {2, "en"}, {3, "Systolic"}, {4, "Peak"}, {5, "QC^ok^L"},
                    {6, "prov"}})},
      {"ZCD", "every field",
       Line("ZCD", {{1, "ac0001"}, {2, "en"}, {3, "Any"}, {4, "d"}}),
       Line("ZCD", {{3, "x"}}),
       Line("ZCD", {{1, "ac0001"}, {2, "en"}, {3, "Any"}, {4, "d"}})},
      {"ZTB", "every field",
       Line("ZTB", {{1, "at0001"}, {2, "SNOMED-CT"}, {3, "271649006^^SCT"}}),
       Line("ZTB", {{1, "x"}, {2, "y"}}),
       Line("ZTB", {{1, "at0001"}, {2, "SNOMED-CT"}, {3, "271649006^^SCT"}})},
      {"ZCB", "every field, the query whole",
       Line("ZCB", {{1, "ac0001"}, {2, "SNOMED-CT"}, {3, "<< 271649006 \\S\\ x"}}),
       Line("ZCB", {{3, "q"}}),
       Line("ZCB", {{1, "ac0001"}, {2, "SNOMED-CT"}, {3, "<< 271649006 \\S\\ x"}})},
      {"ZDS", "keywords whole, content and the fields writers leave empty",
       Line("ZDS", {{1, "ID1"}, {2, "TEMPLATE"}, {3, "2"}, {4, "1"}, {5, "U1^Concept^L"},
                    {6, "ORG^1.2^ISO"}, {7, "7^Author^Ann"}, {8, "final"},
                    {9, "^AP^^Base64^QUJD"}, {10, "Title"}, {11, "Purpose"}, {12, "public"},
                    {13, "^kw1~^kw2"}, {14, "spec"}}),
       Line("ZDS", {{9, "^TX^^A^old"}, {13, "^a~^b~^c"}}),
       Line("ZDS", {{1, "ID1"}, {2, "TEMPLATE"}, {3, "2"}, {4, "1"}, {5, "U1^Concept^L"},
                    {6, "ORG^1.2^ISO"}, {7, "7^Author^Ann"}, {8, "final"},
                    {9, "^AP^^Base64^QUJD"}, {10, "Title"}, {11, "Purpose"}, {12, "public"},
                    {13, "^kw1~^kw2"}, {14, "spec"}})},
      {"ZTV", "every field",
       Line("ZTV", {{1, "14"}, {2, "1"}, {3, "12"}, {4, "14^Nurse^L"}}),
       Line("ZTV", {{3, "0"}}),
       Line("ZTV", {{1, "14"}, {2, "1"}, {3, "12"}, {4, "14^Nurse^L"}})},
      {"ZRT", "template types whole, fonts repeat by repeat, the status left",
       Line("ZRT", {{1, "T1^Letter^L"}, {2, "20240101"}, {3, "A^a"}, {4, "^TX^^A^rtf"},
                    {5, "^TX^^A^adl"}, {6, "adl-id"}, {7, "n"}, {8, "U^u^L"},
                    {9, "^AP^^A^f1"}, {40, "ACTIVE"}}),
       Line("ZRT", {{3, "X~Y~Z"}, {9, "^AP^^A^o1~^AP^^A^o2"}, {40, "DRAFT"}}),
       Line("ZRT", {{1, "T1^Letter^L"}, {2, "20240101"}, {3, "A^a"}, {4, "^TX^^A^rtf"},
                    {5, "^TX^^A^adl"}, {6, "adl-id"}, {7, "n"}, {8, "U^u^L"},
                    {9, "^AP^^A^f1~^AP^^A^o2"}, {40, "DRAFT"}})},
      {"ZHF", "providers and reports whole, fonts and logos repeat by repeat",
       Line("ZHF", {{1, "G1^HF^GUID"}, {2, "20240101"}, {3, "1^Ann"}, {4, "R1^r"}, {5, "hh"},
                    {6, "^TX^^A^head"}, {7, "fh"}, {8, "^TX^^A^foot"}, {9, "n"},
                    {10, "^AP^^A^f1"}, {11, "^TX^^A^all"}, {12, "3"},
                    {13, "^IM^^A^l1~^IM^^A^l2"}}),
       Line("ZHF", {{3, "1^A~2^B~3^C"}, {4, "X~Y"}, {10, "^AP^^A^o1~^AP^^A^o2"},
                    {13, "^IM^^A^o1~^IM^^A^o2~^IM^^A^o3"}}),
       Line("ZHF", {{1, "G1^HF^GUID"}, {2, "20240101"}, {3, "1^Ann"}, {4, "R1^r"}, {5, "hh"},
                    {6, "^TX^^A^head"}, {7, "fh"}, {8, "^TX^^A^foot"}, {9, "n"},
                    {10, "^AP^^A^f1~^AP^^A^o2"}, {11, "^TX^^A^all"}, {12, "3"},
                    {13, "^IM^^A^l1~^IM^^A^l2~^IM^^A^o3"}})},
      {"ZRS", "every field",
       Line("ZRS", {{1, "key"}, {2, "20240101"}, {3, "G1^HF^GUID"}, {4, "T1^Letter^L"},
                    {5, "1^Ann"}, {6, "Letter to GP"}}),
       Line("ZRS", {{6, "x"}}),
       Line("ZRS", {{1, "key"}, {2, "20240101"}, {3, "G1^HF^GUID"}, {4, "T1^Letter^L"},
                    {5, "1^Ann"}, {6, "Letter to GP"}})},
      {"ZSC", "every field, the facility whole",
       Line("ZSC", {{1, "1^Ann"}, {2, "Normal"}, {3, "NAD"}, {4, "TX^text^L"},
                    {5, "No abnormality detected"}, {6, "20240101"}, {7, "20240202"},
                    {8, "General"}, {9, "281900007"}, {10, "FAC^1.2.3^ISO"}, {11, "T"}}),
       Line("ZSC", {{3, "old"}, {11, "F"}}),
       Line("ZSC", {{1, "1^Ann"}, {2, "Normal"}, {3, "NAD"}, {4, "TX^text^L"},
                    {5, "No abnormality detected"}, {6, "20240101"}, {7, "20240202"},
                    {8, "General"}, {9, "281900007"}, {10, "FAC^1.2.3^ISO"}, {11, "T"}})},
      {"ZDG", "class modifiers and match codes whole",
       Line("ZDG", {{1, "s"}, {2, "2"}, {3, "CLUSTER"}, {4, "CLUSTER"}, {5, "M1^m"},
                    {6, "q"}, {7, "0^1"}, {8, "1^*"}, {9, "Head"}, {10, "U^u^ADL"},
                    {11, "inv"}, {12, "mtCode"}, {13, "F"}, {14, "v"}, {15, "C1^^SCT"},
                    {16, "c"}}),
       Line("ZDG", {{5, "X~Y"}, {15, "A~B~C"}}),
       Line("ZDG", {{1, "s"}, {2, "2"}, {3, "CLUSTER"}, {4, "CLUSTER"}, {5, "M1^m"},
                    {6, "q"}, {7, "0^1"}, {8, "1^*"}, {9, "Head"}, {10, "U^u^ADL"},
                    {11, "inv"}, {12, "mtCode"}, {13, "F"}, {14, "v"}, {15, "C1^^SCT"},
                    {16, "c"}})},
      {"ZDE", "value types and codes whole, units repeat by repeat",
       Line("ZDE", {{1, "s"}, {2, "3"}, {3, "q"}, {4, "DV_QUANTITY"}, {5, "0^1"},
                    {6, "yyyymmdd"}, {7, "kg^kilogram^UCUM"}, {8, "mtOrdinal"}, {9, "F"},
                    {10, "v"}, {11, "at1^^local^1^^Ordinal"}, {12, "i"}, {13, "c"}}),
       Line("ZDE", {{4, "A~B~C"}, {7, "mm^^UCUM~cm^^UCUM"}, {11, "X~Y"}}),
       Line("ZDE", {{1, "s"}, {2, "3"}, {3, "q"}, {4, "DV_QUANTITY"}, {5, "0^1"},
                    {6, "yyyymmdd"}, {7, "kg^kilogram^UCUM~cm^^UCUM"}, {8, "mtOrdinal"},
                    {9, "F"}, {10, "v"}, {11, "at1^^local^1^^Ordinal"}, {12, "i"}, {13, "c"}})},
      {"ZFD", "two OBX value types over three",
       Line("ZFD", {{1, "SIMPLE^^L"}, {2, "sOBX"}, {3, "dtHL7CE"}, {4, "Observation_Value"},
                    {5, "8480-6^Systolic^LN"}, {6, "NM~ST"}, {7, "A^a^ADL"}, {8, "hint"},
                    {9, "openEHR-EHR-OBSERVATION.bp.v1"}, {10, "1"}, {11, "/data"}}),
       Line("ZFD", {{6, "CE~TX~FT"}}),
       Line("ZFD", {{1, "SIMPLE^^L"}, {2, "sOBX"}, {3, "dtHL7CE"}, {4, "Observation_Value"},
                    {5, "8480-6^Systolic^LN"}, {6, "NM~ST"}, {7, "A^a^ADL"}, {8, "hint"},
                    {9, "openEHR-EHR-OBSERVATION.bp.v1"}, {10, "1"}, {11, "/data"}})},
      {"ZGD", "one author over two, areas and codes whole",
       Line("ZGD", {{1, "G1^NS^1.2^ISO"}, {2, "4"}, {3, "1^Ann"}, {4, "Weight"},
                    {5, "CA^Cardio^L"}, {6, "29463-7^Weight^LN~8302-2^Height^LN"},
                    {7, "20240101"}, {8, "LINE^^L"}, {9, "Y"}, {10, "n"}}),
       Line("ZGD", {{3, "1^A~2^B"}, {5, "X~Y~Z"}}),
       Line("ZGD", {{1, "G1^NS^1.2^ISO"}, {2, "4"}, {3, "1^Ann"}, {4, "Weight"},
                    {5, "CA^Cardio^L"}, {6, "29463-7^Weight^LN~8302-2^Height^LN"},
                    {7, "20240101"}, {8, "LINE^^L"}, {9, "Y"}, {10, "n"}})},
      {"ZME", "all eight fields; an empty target empties the destination's",
       Line("ZME", {{1, "R1"}, {2, "3"}, {3, "LAB^2184^NATA"}, {5, "/data/lab"},
                    {6, "note"}, {7, "20240101120000+1000"}, {8, "lab_"}}),
       Line("ZME", {{1, "old"}, {3, "X^1^L"}, {4, "T^2^L"}, {6, "c"}}),
       Line("ZME", {{1, "R1"}, {2, "3"}, {3, "LAB^2184^NATA"}, {5, "/data/lab"},
                    {6, "note"}, {7, "20240101120000+1000"}, {8, "lab_"}})},
  };
}
// clang-format on

TEST(HL7ZSegmentsTest, CopiesTakeListsWholeAndRepeatByRepeatFieldsOverTheDestinations) {
  // Builds the table anew for this test. Each case parses two messages of its own, so no case sees
  // what another one wrote.
  for (const CopyCase& c : CopyCases()) {
    // Joins the segment and the description, because the segment alone does not identify a case:
    // ZSN and ZSU occur twice.
    SCOPED_TRACE(std::string(c.Segment) + ": " + c.What);
    auto from = ParsedMessage(kTestHeader + c.Source + "\r");
    auto message = ParsedMessage(kTestHeader + c.Dest + "\r");
    // The copy is reached through IHL7Assign, the same way for all kinds of segment, so the loop
    // needs no knowledge of the class behind it.
    auto target = LibrarySegment<IHL7Assign>(message, c.Segment, 1);
    // Neither flag nor version changes a field-by-field copy.
    target->HL7Assign(LibrarySegment<IInterface>(from, c.Segment, 1), false, THL7Version::hl7v2_1);
    // Compares the whole line, so a field that should have been left alone is checked as strictly
    // as one that was copied. In ZPP, for example, "mine" in field 46 must be gone, as the source
    // has nothing there.
    EXPECT_EQ(LibrarySegmentText(message, 1), c.Expected);
    EXPECT_EQ(LibrarySegmentText(from, 1), c.Source) << "the source is only read";
  }
}

TEST(HL7ZSegmentsTest, CopyOntoTheSameSegmentChangesNothing) {
  // Uses only the Source lines of the table. They fill more fields than the Dest lines do, and so
  // give a copy onto itself more to lose.
  for (const CopyCase& c : CopyCases()) {
    SCOPED_TRACE(c.Segment);
    // Kept as text, because the comparison at the end needs the state before the first of the two
    // copies.
    const std::string original = kTestHeader + c.Source + "\r";
    auto message = ParsedMessage(original);
    auto target = LibrarySegment<IHL7Assign>(message, c.Segment, 1);
    // Through the same object, and through another object over the same segment.
    target->HL7Assign(TRef<IInterface>(target.get()), true, THL7Version::hl7v2_3_1);
    // Comparing object pointers would not be enough to notice this case: the source is looked up
    // again and may be a different object, although it stands for the same segment. A copy that
    // emptied a list before reading it would lose the entries here.
    target->HL7Assign(LibrarySegment<IInterface>(message, c.Segment, 1), true,
                      THL7Version::hl7v2_3_1);
    // Checked after both calls and over the complete message, so the header and the end of the
    // segment are covered too.
    EXPECT_EQ(message->GetHL7MessageString(), original);
  }
}

using CopyCall = std::function<void(const TRef<THL7_Message>&, const TRef<THL7_Message>&)>;

// Calls `routine` with segment `index` of the two messages (null for a null message).
template <class I, class D>
CopyCall CallOn(void (*routine)(const TRef<I>&, const TRef<D>&), const char* segmentID,
                std::int32_t index) {
  // Captures by value, since the returned function is called after CallOn has ended and its
  // parameters are gone. The segment name is kept as a pointer, so it must outlive the call; the
  // string literals in the table below do.
  return [=](const TRef<THL7_Message>& source, const TRef<THL7_Message>& dest) {
    // May capture by reference, as it is used only while the outer call runs. It takes the name
    // and position from there, so source and destination always come from the same place in their
    // messages.
    const auto at = [&](const TRef<THL7_Message>& message) {
      // Both branches must have the same type, hence the explicit empty TRef. The check comes
      // first so that no lookup is made on a null message.
      return message ? LibrarySegment<IInterface>(message, segmentID, index) : TRef<IInterface>();
    };
    routine(Supports<I>(at(source)), Supports<D>(at(dest)));
  };
}

// Each unit's public copy routine, called directly with a null source or destination.
TEST(HL7ZSegmentsTest, CopyRoutinesGivenNullChangeNothing) {
  // The order is that of the case table below, not that of kZSegments: ZPP is segment 1 here and 2
  // there. Each row gives its position as a number, so a segment added to this text needs its row
  // at the same place, or the later numbers must be moved.
  const std::string original = std::string(kTestHeader) +
                               "ZPP|A~B\rZRT|T^t|||||||||X\rZHF|H\rZRS|K\rZSC|S\rZDG|G\rZDE|E\r"
                               "ZFD|F\rZGD|G\rZSN|N\rZSU|U\rZAD|A\rZTD|T\rZCD|C\rZTB|B\rZCB|C\r"
                               "ZDS|D\rZTV|V\rZME|M\r";
  auto message = ParsedMessage(original);
  // A second message with the same text, used as the source when the destination is null. The
  // copies onto the same segment use the first message for both sides, because two equal messages
  // would not be one segment.
  auto source = ParsedMessage(original);
  // Holds a callable and not a function pointer, since each routine has its own parameter types
  // and the rows need one common type.
  struct Case {
    const char* Name;
    CopyCall Call;
  };
  // Each row repeats the name of its routine as text for the trace, then binds it to the segment
  // it copies. For CopyZMEFields that is ZME at 19, the last segment of the text above.
  const Case cases[] = {
      {"CopyZPPFields", CallOn(&CopyZPPFields, "ZPP", 1)},
      {"CopyZRTFields", CallOn(&CopyZRTFields, "ZRT", 2)},
      {"CopyZHFFields", CallOn(&CopyZHFFields, "ZHF", 3)},
      {"CopyZRSFields", CallOn(&CopyZRSFields, "ZRS", 4)},
      {"CopyZSCFields", CallOn(&CopyZSCFields, "ZSC", 5)},
      {"CopyZDGFields", CallOn(&CopyZDGFields, "ZDG", 6)},
      {"CopyZDEFields", CallOn(&CopyZDEFields, "ZDE", 7)},
      {"CopyZFDFields", CallOn(&CopyZFDFields, "ZFD", 8)},
      {"CopyZGDFields", CallOn(&CopyZGDFields, "ZGD", 9)},
      {"CopyZSNFields", CallOn(&CopyZSNFields, "ZSN", 10)},
      {"CopyZSUFields", CallOn(&CopyZSUFields, "ZSU", 11)},
      {"CopyZADFields", CallOn(&CopyZADFields, "ZAD", 12)},
      {"CopyZTDFields", CallOn(&CopyZTDFields, "ZTD", 13)},
      {"CopyZCDFields", CallOn(&CopyZCDFields, "ZCD", 14)},
      {"CopyZTBFields", CallOn(&CopyZTBFields, "ZTB", 15)},
      {"CopyZCBFields", CallOn(&CopyZCBFields, "ZCB", 16)},
      {"CopyZDSFields", CallOn(&CopyZDSFields, "ZDS", 17)},
      {"CopyZTVFields", CallOn(&CopyZTVFields, "ZTV", 18)},
      {"CopyZMEFields", CallOn(&CopyZMEFields, "ZME", 19)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Null stands for the message here. CallOn turns it into a null source for the routine while
    // the destination is a real segment, so a routine that treated a missing source as an empty
    // one would clear the destination and be noticed below.
    c.Call(nullptr, message);
    // The reverse case: there is something to copy but nowhere to put it. What is checked is that
    // the routine returns without touching a null destination.
    c.Call(source, nullptr);
    // The same segment as source and destination.
    c.Call(message, message);
    // The message is shared by all rows, so after a first failure the later rows fail as well. The
    // first trace reported names the routine that made the change.
    EXPECT_EQ(message->GetHL7MessageString(), original);
  }
}

}  // namespace
}  // namespace halyard
