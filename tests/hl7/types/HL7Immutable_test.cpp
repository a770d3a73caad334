#include "hl7/types/HL7Immutable.h"

#include <gtest/gtest.h>

#include <string>

#include "hl7/HL7Fakes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTImmutable.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

TEST(ImmutableValues, EverySetterRaisesEvenWithTheHeldValue) {
  TRef<IHL7XCN> source = MakeRef<TDefaultXCN>();
  FillTexts(*source, "s");
  TRef<IHL7XCN> xcn = MakeRef<TImmutableXCN>(source);
  TRef<IHL7HD> hd = MakeRef<TImmutableHD>("NS", "1.2.36", "ISO");
  TRef<IHL7CE> ce = MakeRef<TImmutableCE>("a", "b", "c", "", "", "");
  struct Case {
    const char* wrapper;
    TSetterCalls calls;
  };
  const Case cases[] = {
      {"HD", SetterCalls(*hd)},
      {"CE", SetterCalls(*ce)},
      {"XCN", SetterCalls(*xcn)},
      {"FN", SetterCalls(*xcn->GetFamilyNameEx())},
      {"DR", SetterCalls(*xcn->GetNameValidityRange())},
      {"XCN's HD", SetterCalls(*xcn->GetAssigningFacility())},
      {"XCN's CE", SetterCalls(*xcn->GetNameContext())},
  };
  const std::string before = DumpTexts(*xcn);
  for (const Case& c : cases) {
    for (const auto& [setter, call] : c.calls) {
      SCOPED_TRACE(std::string(c.wrapper) + "." + setter);
      ExpectRaises<EHL7ImmutableViolationAttempt>(call, "Cannot set property on immutable object.");
    }
  }
  EXPECT_EQ(DumpTexts(*xcn), before);
  EXPECT_EQ(DumpTexts(*hd), "NameSpaceID=NS|UniversalID=1.2.36|UniversalIDType=ISO|");
}

TEST(TImmutableXCN, IsASnapshotSharingNothingWithItsSource) {
  TRef<IHL7XCN> source = MakeRef<TDefaultXCN>();
  FillTexts(*source, "s");
  TRef<IHL7XCN> snapshot = MakeRef<TImmutableXCN>(source);
  EXPECT_EQ(DumpTexts(*snapshot), DumpTexts(*source));
  EXPECT_EQ(snapshot->GetFamilyName(), "s.FamilyNameEx.Surname");
  EXPECT_EQ(snapshot->GetNameRepresentationCode(), "s.NameRepresentationCode");

  source->GetAssigningAuthority()->SetNameSpaceID("changed");
  source->GetNameContext()->SetText("changed");
  EXPECT_EQ(snapshot->GetAssigningAuthority()->GetNameSpaceID(),
            "s.AssigningAuthority.NameSpaceID");
  EXPECT_EQ(snapshot->GetNameContext()->GetText(), "s.NameContext.Text");
}

TEST(TImmutableXCN, NewValueHasEmptyPresentComponents) {
  TRef<IHL7XCN> xcn = MakeRef<TImmutableXCN>();
  EXPECT_TRUE(xcn->GetAssigningAuthority() && xcn->GetAssigningFacility() &&
              xcn->GetFamilyNameEx() && xcn->GetNameContext() && xcn->GetNameValidityRange());
  EXPECT_EQ(DumpTexts(*xcn), DumpTexts(*MakeRef<TImmutableXCN>(nullptr)));
  EXPECT_EQ(xcn->GetFamilyName(), "");
  TRef<IHL7CE> ce = MakeRef<TImmutableCE>("a", "b", "c", "d", "e", "f");
  EXPECT_EQ(ce->GetOriginalText() + ce->GetCodingSystemVersionID() +
                ce->GetAlternateCodingSystemVersionID(),
            "");
}

TEST(THDImmutableList, CopiesItemsAndRefusesEveryChange) {
  TRef<IHL7HDList> source = NewHDList();
  source->Add(MakeRef<TDefaultHD>("A", "", ""));
  source->Add(MakeRef<TDefaultHD>("B", "", ""));
  TRef<THDImmutableList> list =
      MakeRef<THDImmutableList>(source, MakeRef<TDefaultHD>("C", "1.2", "ISO"));
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetItem(2)->GetUniversalIDType(), "ISO");
  source->GetItem(0)->SetNameSpaceID("changed");
  EXPECT_EQ(list->GetItem(0)->GetNameSpaceID(), "A");
  EXPECT_THROW(list->GetItem(3), EListError);
  EXPECT_EQ(MakeRef<THDImmutableList>(NewHDList())->GetCount(), 0);

  ExpectRaises<EHL7ImmutableViolationAttempt>([&] { list->Add(nullptr); },
                                              "Cannot Add to immutable object");
  ExpectRaises<EHL7ImmutableViolationAttempt>([&] { list->Delete(0); },
                                              "Cannot Delete to immutable object");
  ExpectRaises<EHL7ImmutableViolationAttempt>([&] { list->Delete_Invalid_Items(); },
                                              "Cannot Delete_Invalid_Items to immutable object");
  ExpectRaises<EHL7ImmutableViolationAttempt>([&] { list->Swap(0, 1); },
                                              "Cannot Swap to immutable object");
  ExpectRaises<EHL7ImmutableViolationAttempt>([&] { list->GetItem(0)->SetNameSpaceID("x"); },
                                              "Cannot set property on immutable object.");
  EXPECT_EQ(list->GetCount(), 3);
}

}  // namespace
}  // namespace halyard
