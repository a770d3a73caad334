// The table row segment: both layouts a row may arrive in, reads past the end, writes in the
// field layout, the record views it hands out, and its copies.
#include <gtest/gtest.h>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/segments/HL7RDTMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::string RowText(const TRef<THL7_Message>& message) {
  return LibrarySegment<IHL7Segment>(message, "RDT", 1)->GetSegmentString();
}

TEST(HL7RDTTest, ColumnsInTheFieldAndTheRepeatLayout) {
  struct Case {
    const char* Row;
    std::int32_t Count;
    std::vector<const char*> Columns;
  };
  const Case cases[] = {
      {"RDT|a|b|c", 3, {"a", "b", "c"}},
      {"RDT|a~b~c", 3, {"a", "b", "c"}},
      {"RDT|a~b|c", 2, {"a", "c"}},      // repeats 2 times in 2 fields: the field layout
      {"RDT|x^y|z", 2, {"x", "z"}},      // the first component only
      {"RDT|a&s^y~b", 2, {"a", "b"}},    // and its first sub-component
      {"RDT|a\\F\\b|c", 2, {"a|b", "c"}},  // unescaped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    auto rdt = LibrarySegment<IRDT>(MessageWithSegments(c.Row), "RDT", 1);
    ASSERT_TRUE(rdt);
    EXPECT_EQ(rdt->GetField_Count(), c.Count);
    for (std::size_t index = 0; index < c.Columns.size(); ++index)
      EXPECT_EQ(rdt->GetField_Value(static_cast<std::int32_t>(index)), c.Columns[index]) << index;
  }
}

TEST(HL7RDTTest, ARowWithoutFieldsHasNoColumns) {
  auto message = ParsedMessage(kTestHeader);
  message->AddSegment("RDT");
  auto rdt = LibrarySegment<IRDT>(message, "RDT", 1);
  EXPECT_EQ(rdt->GetField_Count(), 0);
  EXPECT_EQ(rdt->GetField_Value(0), "");
  EXPECT_EQ(rdt->GetField_Value(2), "");
  EXPECT_EQ(message->GetHL7MessageString(), std::string(kTestHeader) + "RDT|\r");
}

TEST(HL7RDTTest, TheLayoutIsDecidedOnEveryReadWhateverCameBefore) {
  auto message = MessageWithSegments("RDT|a~b~c");
  EXPECT_EQ(LibrarySegment<IRDT>(message, "RDT", 1)->GetField_Value(2), "c");
  auto rdt = LibrarySegment<IRDT>(message, "RDT", 1);
  EXPECT_EQ(rdt->GetField_Value(0), "a");
  EXPECT_EQ(rdt->GetField_Value(5), "") << "past the last repeat";
  EXPECT_EQ(rdt->GetField_Count(), 3) << "a read past the repeats extends nothing";
}

TEST(HL7RDTTest, AReadPastTheLastFieldLengthensTheCountButNotTheText) {
  auto message = MessageWithSegments("RDT|a|b|c");
  auto rdt = LibrarySegment<IRDT>(message, "RDT", 1);
  EXPECT_EQ(rdt->GetField_Value(1), "b");
  EXPECT_EQ(rdt->GetField_Value(3), "");
  EXPECT_EQ(rdt->GetField_Count(), 4);
  EXPECT_EQ(RowText(message), "RDT|a|b|c");
  EXPECT_EQ(message->GetHL7MessageString(), std::string(kTestHeader) + "RDT|a|b|c\r");
}

TEST(HL7RDTTest, ReadsSwitchWordWrapOff) {
  auto message = MessageWithSegments("RDT|a|b");
  message->SetWordwrapFT(true);
  LibrarySegment<IRDT>(message, "RDT", 1)->GetField_Value(0);
  EXPECT_FALSE(message->GetWordwrapFT());
}

TEST(HL7RDTTest, WritesGoToFieldsEvenInTheRepeatLayout) {
  auto message = MessageWithSegments("RDT|a~b~c");
  auto rdt = LibrarySegment<IRDT>(message, "RDT", 1);
  rdt->SetField_Value(1, "z");
  EXPECT_EQ(RowText(message), "RDT|a~b~c|z");
  EXPECT_EQ(rdt->GetField_Value(1), "b") << "still the repeat layout";
  rdt->SetField_Value(4, "");
  EXPECT_EQ(RowText(message), "RDT|a~b~c|z") << "an empty value is written only when rewritable";
}

TEST(HL7RDTTest, CopiesAsTextOrColumnByColumn) {
  auto from = ParsedMessage(std::string(kTestHeader) + "RDT|a~b~c\rNTE|1\r");
  struct Case {
    bool CustomWrite;
    const char* Expected;
  };
  const Case cases[] = {{false, "RDT|a~b~c"}, {true, "RDT|a|b|c|old4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CustomWrite);
    auto message = MessageWithSegments("RDT|1|2|3|old4");
    auto rdt = LibrarySegment<THL7RDT>(message, "RDT", 1);
    rdt->HL7Assign(LibrarySegment<IInterface>(from, "RDT", 1), c.CustomWrite,
                   THL7Version::hl7v2_4);
    EXPECT_EQ(RowText(message), c.Expected);
    rdt->HL7Assign(nullptr, c.CustomWrite, THL7Version::hl7v2_4);
    ExpectRaisesClass([&] { rdt->HL7Assign(LibrarySegment<IInterface>(from, "NTE", 2), true,
                                           THL7Version::hl7v2_4); },
                      "Exception", "No IRDT interface");
    EXPECT_EQ(RowText(message), c.Expected);
  }
}

TEST(HL7RDTTest, ACopyOntoTheSameRowChangesNothing) {
  auto message = MessageWithSegments("RDT|a~b~c");
  auto rdt = LibrarySegment<THL7RDT>(message, "RDT", 1);
  for (bool customWrite : {false, true}) {
    rdt->HL7Assign(TRef<IInterface>(static_cast<IRDT*>(rdt.get())), customWrite,
                   THL7Version::hl7v2_4);
    rdt->HL7Assign(LibrarySegment<IInterface>(message, "RDT", 1), customWrite,
                   THL7Version::hl7v2_4);
    rdt->HL7Assign(TRef<IInterface>(rdt->Mims_CMPMAN()), customWrite, THL7Version::hl7v2_4);
  }
  EXPECT_EQ(RowText(message), "RDT|a~b~c");
}

TEST(HL7RDTTest, RecordViewsAreMadeOnceAndAnswerForTheirRow) {
  auto message = MessageWithSegments("RDT|PRODDAT|P1|Product");
  TRef<IInterface> row = LibrarySegment<IInterface>(message, "RDT", 1);
  auto* segment = dynamic_cast<THL7RDT*>(row.get());
  ASSERT_NE(segment, nullptr);
  const std::int32_t count = segment->RefCount();

  TRef<IMims_CMPMAN> company = SupportsRDT<IMims_CMPMAN>(row);
  ASSERT_TRUE(company) << "any row serves any record";
  EXPECT_EQ(company.get(), segment->Mims_CMPMAN().get());
  EXPECT_EQ(company->cmpcode(), "P1");
  EXPECT_EQ(segment->RefCount(), count + 1) << "a view holds its row";

  TRef<IInterface> asInterface = SupportsRDT<IInterface>(row);
  EXPECT_EQ(SupportsRDT<IRDT>(TRef<IInterface>(company)).get(), static_cast<IRDT*>(segment));
  TRef<IMims_AB_PRODDAT> product = SupportsRDT<IMims_AB_PRODDAT>(TRef<IInterface>(company));
  ASSERT_TRUE(product);
  EXPECT_EQ(product.get(), segment->Mims_AB_PRODDAT().get());
  EXPECT_EQ(product->product(), "Product");

  segment->SetField_Value(2, "Renamed");
  EXPECT_EQ(product->product(), "Renamed") << "views read the row at the moment of the call";
  company = nullptr;
  product = nullptr;
  asInterface = nullptr;
  EXPECT_EQ(segment->RefCount(), count);
}

TEST(HL7RDTTest, ARowOutlivesItsHolderWhileAViewIsHeld) {
  TRef<IMims_CMPMAN> company;
  {
    auto message = MessageWithSegments("RDT|CMPMAN|C1|Company One");
    company = SupportsRDT<IMims_CMPMAN>(LibrarySegment<IInterface>(message, "RDT", 1));
  }
  EXPECT_EQ(company->company(), "Company One");
}

TEST(HL7RDTTest, TheRowTagSelectsTheRecordAndAnUnknownTagNone) {
  struct Case {
    const char* Row;
    const char* Interface;  // null: no record
  };
  const Case cases[] = {
      {"RDT|CMPMAN|C1", "IMims_CMPMAN"},
      {"RDT|CMPDAT|C1", "IMims_AB_CMPDAT"},
      {"RDT|PACKDAT~P1", "IMims_AB_PACKDAT"},
      {"RDT|INKSTREAMLINEDAUTHORITY|1", "IMims_StreamlinedAuthority"},
      {"RDT|MIMS|1", "IMims_Header"},
      {"RDT|NOSUCHTAG|1", nullptr},
      {"RDT|cmpman|C1", nullptr},
      {"RDT||C1", nullptr},
      {"RDT", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    auto rdt = LibrarySegment<THL7RDT>(MessageWithSegments(c.Row), "RDT", 1);
    TRef<IInterface> record = rdt->RecordForTag();
    if (!c.Interface) {
      EXPECT_FALSE(record);
      continue;
    }
    ASSERT_TRUE(record);
    const std::size_t kind = MimsRecordKindOfTag(rdt->GetField_Value(0));
    ASSERT_LT(kind, kMimsRecordKindCount);
    EXPECT_STREQ(MimsRecordInfo(kind).Interface, c.Interface);
    EXPECT_EQ(record.get(), static_cast<IInterface*>(&rdt->RecordView(kind)));
  }
}

}  // namespace
}  // namespace halyard
