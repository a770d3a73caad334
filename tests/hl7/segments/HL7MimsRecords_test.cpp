// The drug-database record views over table rows: each member returns its column in either row
// layout, columns a short row lacks read "", the guarded members leave a short row unread, and
// records that share columns agree. Rows are written from the column catalogue, not real data.
#include <gtest/gtest.h>

#include <set>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/segments/HL7RDTMessageObjects.h"

namespace halyard {
namespace {

// A row "RDT|<tag>|c1|c2|...|c<last>" (or the same as repeats of RDT-1), column N holding "cN".
std::string NumberedRow(const std::string& tag, std::int32_t last, bool repeats = false) {
  // NumberedRow("T", 2) gives "RDT|T|c1|c2", or "RDT|T~c1~c2" with repeats set. The tag is not
  // counted as a column, so column N stands in field RDT-(N+1), or in repeat N+1 of RDT-1.
  std::string row = "RDT|" + tag;
  for (std::int32_t column = 1; column <= last; ++column)
    row += (repeats ? "~c" : "|c") + std::to_string(column);
  return row;
}

// Only the segment reference is handed back; the message built here has no other holder in the
// test. Index 1 is the place after the header.
TRef<THL7RDT> Row(const std::string& row) {
  return LibrarySegment<THL7RDT>(MessageWithSegments(row), "RDT", 1);
}

TEST(HL7MimsRecordsTest, CompanyRowReadInBothLayouts) {
  // The same record is written once as fields and once as repeats of RDT-1, and both must read
  // alike. The row ends after three columns, so the address and the web site come back as "" and
  // do not raise.
  for (const char* text : {"RDT|CMPMAN|C1|Company One|CO1", "RDT|CMPMAN~C1~Company One~CO1"}) {
    SCOPED_TRACE(text);
    TRef<IMims_CMPMAN> company = Row(text)->Mims_CMPMAN();
    EXPECT_EQ(company->cmpcode(), "C1");
    EXPECT_EQ(company->company(), "Company One");
    EXPECT_EQ(company->cmpabbrev(), "CO1");
    EXPECT_EQ(company->address1(), "");
    EXPECT_EQ(company->web_site(), "");
  }
}

// Because column N holds "cN", the value returned by a member names the column it really read. The
// composition row uses the repeat layout, the others the field layout.
TEST(HL7MimsRecordsTest, MembersReadTheirCatalogueColumns) {
  auto product = Row(NumberedRow("PRODDAT", 40))->Mims_AB_PRODDAT();
  auto pack = Row(NumberedRow("PACKDAT", 40))->Mims_AB_PACKDAT();
  auto authority = Row(NumberedRow("INKSTREAMLINEDAUTHORITY", 6))->Mims_Streamlined_Authority();
  auto composition = Row(NumberedRow("ACTIVECOMPOSITION", 30, true))->Mims_AB_ACTIVECOMPOSITION();
  auto monograph = Row(NumberedRow("MANXXDAT", 30))->Mims_MANXXDAT();
  struct Case {
    const char* Member;
    std::string Value;
    const char* Expected;
  };
  // Column numbers do not follow from the names or from their order here, so each pair pins one
  // mapping. A changed mapping shows up as a different "cN".
  const Case cases[] = {
      {"PRODDAT.SnomedExpression", product->SnomedExpression(), "c35"},
      {"PRODDAT.boxedWarning", product->boxedWarning(), "c25"},
      {"PRODDAT.tfproduct", product->tfproduct(), "c23"},
      {"PRODDAT.deleted", product->deleted(), "c22"},
      {"PACKDAT.sec100code", pack->sec100code(), "c30"},
      {"PACKDAT.mancode", pack->mancode(), "c35"},
      {"PACKDAT.dispfeecode", pack->dispfeecode(), "c36"},
      {"StreamlinedAuthority.GetPBSCode", authority->GetPBSCode(), "c1"},
      {"StreamlinedAuthority.GetIndication", authority->GetIndication(), "c2"},
      {"StreamlinedAuthority.GetDateRequired", authority->GetDateRequired(), "c4"},
      {"StreamlinedAuthority.GetTextRequired", authority->GetTextRequired(), "c5"},
      {"ACTIVECOMPOSITION.SnomedCTCode", composition->SnomedCTCode(), "c27"},
      {"ACTIVECOMPOSITION.AdditionalInformation", composition->AdditionalInformation(), "c13"},
      {"MANXXDAT.new", monograph->new_(), "c6"},
      {"MANXXDAT.chem_struct", monograph->chem_struct(), "c30"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Value, c.Expected) << c.Member;
}

// The row lengths are chosen around the members. With 23 columns tfproduct is the last one
// present, while columns 25 and 35 lie beyond the end. With 34 repeats mancode, column 35, is the
// first one past the end, and sec100code at 30 is still found.
TEST(HL7MimsRecordsTest, AShortRowReadsEmptyPastItsLastColumn) {
  auto row = Row(NumberedRow("PRODDAT", 23));
  auto product = row->Mims_AB_PRODDAT();
  EXPECT_EQ(product->SnomedExpression(), "");
  EXPECT_EQ(product->boxedWarning(), "");
  EXPECT_EQ(product->tfproduct(), "c23");
  auto pack = Row(NumberedRow("PACKDAT", 34, true))->Mims_AB_PACKDAT();
  EXPECT_EQ(pack->mancode(), "");
  EXPECT_EQ(pack->dispfeecode(), "");
  EXPECT_EQ(pack->sec100code(), "c30");
}

TEST(HL7MimsRecordsTest, GuardedMembersLeaveAShortRowUnread) {
  // CountAfter shows whether reading lengthened the row. "RDT|SPORTDAT|S1" has two fields; the
  // sport text would be the third, so the member returns "" and the count stays 2.
  struct Case {
    const char* Row;
    std::int32_t CountAfter;
    const char* Sport;
    const char* SportText;
    const char* Snomed;
  };
  const Case cases[] = {
      {"RDT|SPORTDAT", 1, "", "", ""},
      {"RDT|SPORTDAT|S1", 2, "S1", "", ""},
      {"RDT|SPORTDAT|S1|Banned", 3, "S1", "Banned", ""},
      {"RDT|A|B|C", 3, "B", "C", ""},
      {"RDT|A|B|C|D", 5, "B", "C", ""},  // SNOMEDCTCode reads column 4 of a four-column row
      {"RDT|A|B|C|D|E", 5, "B", "C", "E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    auto row = Row(c.Row);
    // The record is chosen by the accessor and not by the tag: the rows tagged "A" are read as
    // sport data too, and one row serves both the sport and the allergy record.
    EXPECT_EQ(row->Mims_AB_SPORTDAT()->sportcode(), c.Sport);
    EXPECT_EQ(row->Mims_AB_SPORTDAT()->sportcodetxt(), c.SportText);
    EXPECT_EQ(row->MIMS_Allergy_Lookup_Results()->SNOMEDCTCode(), c.Snomed);
    // The count has to be taken after the three reads, since they are what could change it.
    EXPECT_EQ(row->GetField_Count(), c.CountAfter);
  }
}

// One row tagged CMPMAN is read through both company records, member by member.
TEST(HL7MimsRecordsTest, CompanyRecordsOfBothKindsAgree) {
  auto row = Row(NumberedRow("CMPMAN", 13));
  TRef<IMims_CMPMAN> a = row->Mims_CMPMAN();
  TRef<IMims_AB_CMPDAT> b = row->Mims_AB_CMPDAT();
  EXPECT_EQ(a->cmpcode(), b->cmpcode());
  EXPECT_EQ(a->company(), b->company());
  EXPECT_EQ(a->cmpabbrev(), b->cmpabbrev());
  EXPECT_EQ(a->address1(), b->address1());
  EXPECT_EQ(a->address2(), b->address2());
  EXPECT_EQ(a->address3(), b->address3());
  EXPECT_EQ(a->postcode(), b->postcode());
  EXPECT_EQ(a->phone(), b->phone());
  EXPECT_EQ(a->fax(), b->fax());
  EXPECT_EQ(a->toll_free(), b->toll_free());
  EXPECT_EQ(a->email(), b->email());
  EXPECT_EQ(a->web_site(), b->web_site());
  EXPECT_EQ(a->mail_order(), b->mail_order());
  // Agreement alone would also hold if both records read the same wrong column or nothing at all.
  // These two fixed values tie them to column 13, the last in the row, and column 7.
  EXPECT_EQ(a->mail_order(), "c13");
  EXPECT_EQ(a->postcode(), "c7");
}

TEST(HL7MimsRecordsTest, ColumnsNoMemberReadsAreNeverReturned) {
  // Kind selects the record view by its index. Last is the number of columns written, and Unread
  // lists the columns whose values may not appear in any member of that record.
  struct Case {
    const char* Tag;
    std::size_t Kind;
    std::int32_t Last;
    std::vector<std::int32_t> Unread;
  };
  const Case cases[] = {
      {"PRODDAT", TMimsRecordKind<IMims_AB_PRODDAT>::kIndex, 40,
       {24, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36}},
      {"PACKDAT", TMimsRecordKind<IMims_AB_PACKDAT>::kIndex, 40, {31, 32, 33, 34, 37}},
      {"INKSTREAMLINEDAUTHORITY", TMimsRecordKind<IMims_StreamlinedAuthority>::kIndex, 8, {3, 6}},
      {"ACTIVECOMPOSITION", TMimsRecordKind<IMims_AB_ACTIVECOMPOSITION>::kIndex, 30,
       {18, 19, 20, 21, 22, 23, 24, 28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tag);
    for (bool repeats : {false, true}) {
      auto row = Row(NumberedRow(c.Tag, c.Last, repeats));
      // Values() gives the member values of the view without naming the members, so the check
      // works on the set of values found and needs no list of getters.
      const std::vector<std::string> values = row->RecordView(c.Kind).Values();
      std::set<std::string> read(values.begin(), values.end());
      for (std::int32_t column : c.Unread)
        EXPECT_EQ(read.count("c" + std::to_string(column)), 0u) << column;
      // An empty value would mean that a member read past the row, and such a misplaced read would
      // otherwise go unnoticed by the loop above. Last must therefore reach the highest column the
      // record uses.
      EXPECT_EQ(read.count(""), 0u) << "every member reads a column the row has";
    }
  }
}

TEST(HL7MimsRecordsTest, ARowWithOnlyItsTagReadsEmptyThroughEveryRecord) {
  for (std::size_t kind = 0; kind < kMimsRecordKindCount; ++kind) {
    SCOPED_TRACE(MimsRecordInfo(kind).Interface);
    // "RDT|TAG~" has a second repeat that is empty, so the repeat layout is present but still has
    // no column text.
    for (const char* text : {"RDT|TAG", "RDT|TAG~"}) {
      auto row = Row(text);
      for (const std::string& value : row->RecordView(kind).Values()) EXPECT_EQ(value, "");
    }
  }
}

TEST(HL7MimsRecordsTest, EveryKindIsOneViewOfItsOwnWithDistinctNames) {
  auto row = Row("RDT|X");
  std::set<const void*> views;
  std::set<std::string> names;
  for (std::size_t kind = 0; kind < kMimsRecordKindCount; ++kind) {
    TMimsBase& view = row->RecordView(kind);
    // Asking twice for a kind must give the same object, and RDTOf must lead from that view back
    // to the row it belongs to.
    EXPECT_EQ(&view, &row->RecordView(kind));
    EXPECT_EQ(RDTOf(&view), row.get());
    views.insert(&view);
    // Interface and property names go into one set, so a property that equals some interface name
    // would also make the final count too small.
    names.insert(MimsRecordInfo(kind).Interface);
    names.insert(MimsRecordInfo(kind).Property);
  }
  // With 37 kinds the test expects 37 different addresses and 74 different names. Whoever adds a
  // record kind has to raise this number.
  EXPECT_EQ(kMimsRecordKindCount, 37u);
  EXPECT_EQ(views.size(), kMimsRecordKindCount);
  EXPECT_EQ(names.size(), 2 * kMimsRecordKindCount);
}

}  // namespace
}  // namespace halyard
