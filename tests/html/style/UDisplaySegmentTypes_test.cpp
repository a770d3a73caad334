/*
 * Checks how the display choices of a result group are built from its OBX segments, how one of
 * them becomes active, and which optional columns the segments call for. Observation text is
 * loaded into a group, BuildDisplaySegmentTypes fills the list with that group's number inside the
 * shared Params, and a selection call then marks an entry there. Building comes before selecting,
 * because selection works on the lists already in the container. Most expectations read the list
 * back as one string, which covers order, index, content and active mark together.
 */
#include "html/style/UDisplaySegmentTypes.h"

#include <gtest/gtest.h>

#include <string>

#include "html/HTMLTestSupport.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/DocumentAdapterTestSupport.h"
#include "html/HTMLTestSupport.h"
#include "support/LinesLog.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Three segments, so a document segment appended to this text lands at zero-based index 3. That is
// why the tests expect PDF@3 although the segment itself carries the number 4.
const char* const kAtomicOBX =
    "OBX|1|NM|NA^Sodium^L||140|mmol/L|135-145|N\r"
    "OBX|2|NM|K^Potassium^L||4.1|mmol/L\r"
    "OBX|3|ST|C^Comment^L||seen\r";
// One value is empty and the other a single space. Both count as no content, so the atomic entry
// built from them reads as ATOMIC@-1-.
const char* const kEmptyAtomicOBX = "OBX|1|ST|C^Comment^L||\rOBX|2|ST|D^Note^L|| \r";
const char* const kPDFOBX = "OBX|4|ED|PDF^Report^AUSPDI||^TEXT^PDF^Base64^AAAA\r";
const char* const kRTFOBX = "OBX|5|ED|RTF^Report^AUSPDI||^TEXT^RTF^Base64^AAAA\r";
const char* const kHTMLOBX = "OBX|1|ED|HTML^Report^AUSPDI||^TEXT^HTML^Base64^PGI+\r";

class DisplayKindsTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
  TRef<IOBXSequence> Group(const std::string& observations) {
    return LoadResultGroup(observations, Accesses);
  }
  // Writes a list as name@index joined by commas, with "-" after an entry without content and "*"
  // after the active one. ATOMIC@-1-* is an atomic entry, index -1, that has no content and is
  // still active.
  std::string Entries(std::int32_t group) {
    TRef<IDisplaySegmentTypeList> list =
        Params->GetDisplaySegmentTypeListContainer()->GetDisplaySegmentTypeList(group);
    std::string text;
    for (std::int32_t index = 0; index < list->GetCount(); ++index) {
      TRef<IDisplaySegmentType> entry = list->GetDisplaySegmentType(index);
      text += (index ? "," : "") + entry->GetName() + "@" + std::to_string(entry->GetIndex()) +
              (entry->GetContainsContent() ? "" : "-") + (entry->GetActive() ? "*" : "");
    }
    return text;
  }

  TRef<IHTMLDisplayParams> Params = MakeRef<THtmlDisplayParams>();
  std::vector<TRef<IORXAccess>> Accesses;
};

TEST_F(DisplayKindsTest, AtomicEntryFirstAndTheDefaultChoice) {
  // Groups are built in rising order from 0, since the container makes a new list when asked for
  // the number equal to its count.
  BuildDisplaySegmentTypes(Group(std::string(kAtomicOBX) + kPDFOBX), Params, 0);
  BuildDisplaySegmentTypes(Group(std::string(kEmptyAtomicOBX) + kPDFOBX), Params, 1);
  BuildDisplaySegmentTypes(Group(kEmptyAtomicOBX), Params, 2);
  // The choice passes over an atomic entry without content if another entry can stand in: group 1
  // activates PDF at index 2, while group 0 stays with its filled atomic entry.
  SelectActiveDisplayTypes(Params->GetDisplaySegmentTypeListContainer(), "");
  EXPECT_EQ(Entries(0), "ATOMIC@-1*,PDF@3");
  EXPECT_EQ(Entries(1), "ATOMIC@-1-,PDF@2*");
  EXPECT_EQ(Entries(2), "ATOMIC@-1-*");  // alone, it is chosen even without content
}

TEST_F(DisplayKindsTest, HTMLSegmentsOfferTheFullViewWhereItCanBeShown) {
  struct Case {
    const char* name;
    bool forWeb;
    bool adapter;
    bool onlinePrint;
    const char* entries;
  };
  // Outside the web the full view is offered at once. For the web it takes a document adapter or
  // online printing, and either one is enough.
  const Case cases[] = {
      {"viewer", false, false, false, "HTML@0,HTML_FULL@0"},
      {"web", true, false, false, "HTML@0"},
      {"web with an adapter", true, true, false, "HTML@0,HTML_FULL@0"},
      {"web, online print", true, false, true, "HTML@0,HTML_FULL@0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh parameters for each case, so that neither the entries of group 0 nor the options of
    // the previous case carry over.
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetForWeb(c.forWeb);
    if (c.adapter) Params->SetDocumentAdapter(MakeRef<TRecordingAdapter>());
    Params->SetOnlineDocumentPrint(c.onlinePrint);
    BuildDisplaySegmentTypes(Group(kHTMLOBX), Params, 0);
    EXPECT_EQ(Entries(0), c.entries);
  }
}

TEST_F(DisplayKindsTest, SelectionFromLinkParameters) {
  TRef<IDisplaySegmentTypeListContainer> container = Params->GetDisplaySegmentTypeListContainer();
  BuildDisplaySegmentTypes(Group(std::string(kAtomicOBX) + kPDFOBX), Params, 0);
  BuildDisplaySegmentTypes(Group(std::string(kAtomicOBX) + kPDFOBX), Params, 1);
  // One number per list, and it is the position in that list, not the OBX index: 1 picks the
  // second entry of group 1, which is PDF@3.
  SelectActiveDisplayTypes(container, "0,1");
  EXPECT_EQ(Entries(0), "ATOMIC@-1*,PDF@3");
  EXPECT_EQ(Entries(1), "ATOMIC@-1,PDF@3*");

  ExpectRaises<Exception>([&] { SelectActiveDisplayTypes(container, "0,x"); },
                          kLinkParametersNotNumeric);
  // Two lists need two numbers, so one is too few. Position 2 is refused as well, because a list
  // of two entries ends at position 1.
  EXPECT_THROW(SelectActiveDisplayTypes(container, "0"), EListError);
  EXPECT_THROW(SelectActiveDisplayTypes(container, "0,2"), EListError);

  // A group with an empty list skips its item.
  TRef<IDisplaySegmentTypeListContainer> sparse = MakeRef<TDisplaySegmentTypeListContainer>();
  // Asking for list 0 creates it and leaves it empty. Its item "x" is then never read as a number,
  // and the 1 still belongs to the second list.
  sparse->GetDisplaySegmentTypeList(0);
  TRef<IDisplaySegmentTypeList> second = sparse->GetDisplaySegmentTypeList(1);
  AddDisplaySegmentType(second, TDisplaySegmentType::dstPDF, 4, nullptr, true);
  AddDisplaySegmentType(second, TDisplaySegmentType::dstRTF, 5, nullptr, true);
  SelectActiveDisplayTypes(sparse, "x,1");
  EXPECT_TRUE(second->GetDisplaySegmentType(1)->GetActive());
  EXPECT_FALSE(second->GetDisplaySegmentType(0)->GetActive());
}

TEST_F(DisplayKindsTest, PrecedenceOrdersTheNamedKindsFirst) {
  // Named kinds come in the order in which they were added. ATOMIC is not named and falls behind
  // them, though it would otherwise stand first. No entry has a star because no selection has run.
  Params->SetUseDisplaySegmentTypePrecedence(true);
  Params->GetDisplaySegmentTypePrecedence().Add("RTF");
  Params->GetDisplaySegmentTypePrecedence().Add("PDF");
  BuildDisplaySegmentTypes(Group(std::string(kAtomicOBX) + kPDFOBX + kRTFOBX), Params, 0);
  EXPECT_EQ(Entries(0), "RTF@4,PDF@3,ATOMIC@-1");
}

TEST_F(DisplayKindsTest, SelectingTheSegmentOfOneOBX) {
  TRef<TLinesLog> log = MakeRef<TLinesLog>();
  RunningTestFramework().FLog = log;
  TRef<IDisplaySegmentTypeListContainer> container = Params->GetDisplaySegmentTypeListContainer();
  BuildDisplaySegmentTypes(Group(std::string(kAtomicOBX) + kPDFOBX), Params, 0);
  // The value 1 is neither of the indexes held by the entries, -1 and 3, so no entry is active
  // afterwards.
  SelectDisplaySegmentType(container, 1);
  EXPECT_EQ(Entries(0), "ATOMIC@-1,PDF@3");
  SelectDisplaySegmentType(container, -1);
  EXPECT_EQ(Entries(0), "ATOMIC@-1*,PDF@3");
  // Past the last entry: the list stays as it is, with one line in the log.
  SelectDisplaySegmentType(container, 3);
  EXPECT_EQ(Entries(0), "ATOMIC@-1*,PDF@3");
  EXPECT_EQ(log->CallsWith(3, "Display segment position past the last entry").size(), 1u);
  RunningTestFramework().FLog = nullptr;
}

TEST_F(DisplayKindsTest, ColumnScan) {
  struct Case {
    const char* name;
    std::string observations;
    const char* flags;  // flags, units, range, date, dicom
    std::int32_t startHeader;
    std::int32_t first;
    std::int32_t last;
  };
  // A start header of 2147483647, the largest 32-bit value, means that no segment asks for extra
  // columns. Otherwise it is the zero-based index of the first segment that does: 1 when the
  // second OBX brings the flag. FT segments do not count, even with units, range and flag filled
  // in.
  const Case cases[] = {
      {"formatted text only", "OBX|1|FT|R^Report^L||text|mmol/L|1-2|H\r", "-----", 2147483647, 0,
       0},
      {"flags from the second",
       "OBX|1|ST|A^A^L||a\rOBX|2|NM|B^B^L||5|mmol/L|1-2|H|||F|||20260101\r", "FURD-", 1, 0, 1},
      {"the report's date is no column", "OBX|1|NM|B^B^L||5||||||F|||20260101120000\r", "-----",
       2147483647, 0, 0},
      {"units without an identifier", "OBX|1|NM|B^B^L||5|^mmol/L\r", "-----", 2147483647, 0, 0},
      {"DICOM pointer", "OBX|1|RP|IMG^Image^L||x^&lab&DNS^IM^DICOM\rOBX|2|NM|C^C^L||1||3-4\r",
       "--R-D", 1, 0, 1},
      {"no observations", "", "-----", 2147483647, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    // Equal to the observation date of the third case, which therefore gets no date column. The
    // 20260101 of the second case differs from it and sets the flag.
    Params->SetReportDate("20260101120000");
    // 7 is not an expected result in any case, so the checks below also prove that the scan writes
    // both outputs, even for an empty group.
    std::int32_t first = 7;
    std::int32_t last = 7;
    ScanOBXColumns(Group(c.observations), Params, first, last);
    TRef<IOBXDisplayParams> state = Params->GetOBXProperties();
    // The letter D appears twice and is told apart by position: fourth for the observation date,
    // fifth for DICOM.
    const std::string flags =
        std::string(state->GetHaveFlags() ? "F" : "-") + (state->GetHaveUnits() ? "U" : "-") +
        (state->GetHaveReferenceRange() ? "R" : "-") +
        (state->GetHaveObservationDateTime() ? "D" : "-") + (state->GetHaveDicom() ? "D" : "-");
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(state->GetStartHeaderIndex(), c.startHeader);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

}  // namespace
}  // namespace halyard
