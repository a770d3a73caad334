// The medication item: defaults, setters and their events, validity, the same-drug comparisons,
// the authority derived from a pack, the copy and the item list's sort and look-up.
#include "prescribing/ebMedicationItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrescriptionTestSupport.h"

namespace halyard {
namespace {

// A pack with a key, a prescribing status, a repeat maximum and, unless `generic` is empty, one
// ingredient of that generic name.
TRef<TRxPack> Pack(const std::string& pk, const std::string& status = "PBS",
                   int maximumRepeats = 5, const std::string& generic = "") {
  // The object stays open until the brace added just before parsing, so that Contents can follow.
  // The maximum is written as a JSON number, the key as a string.
  std::string json = R"({"PrescribingStatus":")" + status +
                     R"(","MaximumRepeats":)" + std::to_string(maximumRepeats) +
                     R"(,"Mappings":[{"SourceId":1,"SourceType":4,"CodeType":"PK","CodedValue":")" +
                     pk + R"("}])";
  // Without a generic name the pack has no Contents at all. The sort test relies on this for its
  // pack without an ingredient.
  if (!generic.empty())
    json += R"(,"Contents":[{"Id":1,"Ingredients":[{"Id":1,"Generic":")" + generic +
            R"("}]}])";
  json += "}";
  return TRxPack::FromJSON(json);
}

// Gives an item that passes GetIsValid as it stands. The validity rows each spoil or change one
// thing in it, so removing a value here would break them all. It has neither a DrugID nor a pack,
// which makes it a custom drug in the comparisons.
TRef<TQDMedicationItem> Item(const std::string& name = "Amoxicillin") {
  TRef<TQDMedicationItem> item = MakeRef<TQDMedicationItem>();
  item->SetName(name);
  item->SetStrength("500 mg");
  item->SetFrequency("tds");
  item->SetInstructions("with food");
  item->SetQuantity("20");
  item->SetRoute("PO^Oral^HL70162");
  return item;
}

// A prescription with or without a DVA number.
TRef<TQDPrescriptionData> FakePrescription(bool dva) {
  // The caller has to hold the returned reference: the tests hand the item a plain pointer from
  // get(), so the prescription must stay in a local variable while the item uses it.
  InstallTestPrescriptionParts();
  TRef<TQDPrescriptionData> prescription = MakeRef<TQDPrescriptionData>();
  prescription->SetPatientDVANumber(dva ? "QX123456" : "");
  return prescription;
}

// Pins the starting values that other tests build on, such as 0 repeats and authAll, from which
// the event test works out what counts as unchanged.
TEST(MedicationItem, NewItemDefaults) {
  TRef<TQDMedicationItem> item = MakeRef<TQDMedicationItem>();
  EXPECT_EQ(item->GetQuantity(), "0");
  EXPECT_EQ(item->GetRepeats(), 0);
  EXPECT_EQ(item->GetName(), "");
  // An unset date is a number far from zero, so code that tests a date for 0 would take a new
  // item's date as set.
  EXPECT_EQ(item->GetStartDate(), -30000);
  EXPECT_EQ(item->GetEndDate(), -30000);
  EXPECT_EQ(item->GetAuthorityType(), TAuthorityType::authAll);
  EXPECT_EQ(item->GetPrescriptionType(), TPrescriptionType::ptPBS);
  EXPECT_EQ(item->GetePrescriptionState(), TPrescribingItemState::psUnknown);
  EXPECT_FALSE(item->GetAllowBrandSubstitution());
  EXPECT_TRUE(item->GetIsCustomDrug());
  EXPECT_FALSE(item->GetIsValid());
  EXPECT_EQ(item->GetPack(), nullptr);
  EXPECT_EQ(item->GetPrescriptionData(), nullptr);
  // Base-class rules.
  EXPECT_FALSE(item->GetHandWrittenSectionRequired());
  EXPECT_TRUE(item->GetDisplayUnusualOfficalDose());
  EXPECT_FALSE(item->GetIntervalRequired());
}

// The handlers write a word each into one list, so a single comparison at the end shows which
// setters fired, how often and in what order.
TEST(MedicationItem, SettersTrimAndFireTheirEvents) {
  TRef<TQDMedicationItem> item = MakeRef<TQDMedicationItem>();
  std::vector<std::string> fired;
  item->SetOnQuantityChanged([&](IQDMedicationItem*) { fired.push_back("quantity"); });
  item->SetOnRepeatsChanged([&](IQDMedicationItem*) { fired.push_back("repeats"); });
  item->SetOnPrescriptionTypeChanged([&](IQDMedicationItem*) { fired.push_back("type"); });
  item->SetOnRestrictionTypeChanged([&](IQDMedicationItem*) { fired.push_back("restriction"); });
  item->SetOnAuthorityTypeChanged([&](IQDMedicationItem* sender) {
    EXPECT_EQ(sender->GetAuthorityType(), TAuthorityType::authAll);  // stored before firing
    fired.push_back("authority");
  });
  item->SetOnStartDateChanged([&](IQDMedicationItem*) { fired.push_back("start"); });

  item->SetName("  Panadol \t");
  item->SetInterval(" 7 days ");
  EXPECT_EQ(item->GetName(), "Panadol");
  EXPECT_EQ(item->GetInterval(), "7 days");

  // The second call passes the same text and fires nothing. Quantity keeps its blanks, unlike name
  // and interval, so " 20 " and "20" are different texts to anything that compares them directly.
  item->SetQuantity(" 20 ");
  item->SetQuantity(" 20 ");
  EXPECT_EQ(item->GetQuantity(), " 20 ");
  item->SetRepeats(0);                                       // unchanged: nothing
  item->SetRepeats(3);
  item->SetPrescriptionType(TPrescriptionType::ptPBS);       // unchanged: nothing
  item->SetRestrictionType(TRestrictionType::rtUnrestricted);  // unchanged: nothing
  item->SetAuthorityType(TAuthorityType::authAll);           // unchanged, still fires
  item->SetStartDate(-30000);                                // unchanged, still fires
  item->SetRepeatsInterval(4);                               // no event
  // Ten calls leave four entries: one for the first quantity, one for the change of repeats from 0
  // to 3, and one each for authority and start date, which fire even when the value stays the
  // same. A handler for those two cannot assume that something changed.
  EXPECT_EQ(fired, (std::vector<std::string>{"quantity", "repeats", "authority", "start"}));
}

TEST(MedicationItem, IsValid) {
  struct Case {
    const char* label;
    // A plain function pointer; lambdas convert to it only without captures, so a row's change has
    // to be written entirely in terms of its argument.
    void (*change)(TQDMedicationItem&);
    bool valid;
  };
  // Every row starts from a valid item, so a false result comes from the one change made. A value
  // of blanks counts as missing for route and quantity, while an empty form does no harm.
  const Case cases[] = {
      {"complete", [](TQDMedicationItem&) {}, true},
      {"repeats -1", [](TQDMedicationItem& i) { i.SetRepeats(-1); }, false},
      {"blank route", [](TQDMedicationItem& i) { i.SetRoute("   "); }, false},
      {"blank quantity", [](TQDMedicationItem& i) { i.SetQuantity("  "); }, false},
      {"form not checked", [](TQDMedicationItem& i) { i.SetForm(""); }, true},
      {"telephone without numbers",
       [](TQDMedicationItem& i) { i.SetAuthorityType(TAuthorityType::authTelephone); }, false},
      {"telephone with approval only",
       [](TQDMedicationItem& i) {
         // One of the two numbers is not enough: the form number is still missing here.
         i.SetAuthorityType(TAuthorityType::authTelephone);
         i.SetAuthorityApprovalNumber("A1");
       },
       false},
      {"telephone with both numbers",
       [](TQDMedicationItem& i) {
         // Uses authIncreaseNumberRepeats and sets both numbers, which makes an item of that
         // authority type valid.
         i.SetAuthorityType(TAuthorityType::authIncreaseNumberRepeats);
         i.SetAuthorityApprovalNumber("A1");
         i.SetAuthorityFormNumber("F1");
       },
       true},
      {"streamlined without indication",
       [](TQDMedicationItem& i) {
         // The code alone does not make a streamlined item valid.
         i.SetAuthorityType(TAuthorityType::authStreamlined);
         i.SetStreamlinedAuthorityCode("1234");
       },
       false},
      {"RPBS unlisted without numbers",
       [](TQDMedicationItem& i) { i.SetAuthorityType(TAuthorityType::authRPBSUnlistedforRepat); },
       true},
  };
  for (const Case& c : cases) {
    // A new item for each row, because the change alters it in place.
    TRef<TQDMedicationItem> item = Item();
    c.change(*item);
    EXPECT_EQ(item->GetIsValid(), c.valid) << c.label;
  }
}

// The three answers are checked in both directions of exclusion: where IsSame is true, IsSimilar
// is false, so similar means the same drug with some difference.
TEST(MedicationItem, SameSimilarAndDiffersByAdministration) {
  struct Case {
    const char* label;
    TRef<TQDMedicationItem> a;
    TRef<TQDMedicationItem> b;
    bool same, similar, byAdministration;
  };
  auto custom = [](const std::string& name) { return Item(name); };
  // Makes an item tied to the catalogue: the key goes both into DrugID and into the pack's
  // mapping. The name stays "Amoxil" throughout, so it cannot be what tells key 88 from key 89.
  auto catalogue = [](const std::string& pk, const std::string& strength,
                      const std::string& route) {
    TRef<TQDMedicationItem> item = Item("Amoxil");
    item->SetDrugID(pk);
    item->SetPack(Pack(pk));
    item->SetStrength(strength);
    item->SetRoute(route);
    return item;
  };
  // Differs from the other custom item in the case of both name and frequency, and must still
  // count as the same.
  TRef<TQDMedicationItem> lowerCustom = custom("aspirin");
  lowerCustom->SetFrequency("TDS");
  // Has the custom item's name but also a key. A custom drug and a catalogue drug do not match in
  // any of the three ways, even under one name.
  TRef<TQDMedicationItem> catalogueAspirin = catalogue("88", "500 mg", "PO");
  catalogueAspirin->SetName("ASPIRIN");
  // With key 88 on both sides, PO against IV is similar and differs by administration. Once the
  // strength changes as well, 500 mg against 250 mg, the items stay similar but the route is no
  // longer the one difference, so the third answer turns false.
  Case cases[] = {
      {"custom, names differ in case", custom("ASPIRIN"), lowerCustom, true, false, false},
      {"custom against catalogue", custom("ASPIRIN"), catalogueAspirin, false, false, false},
      {"same key, other route", catalogue("88", "500 mg", "PO"), catalogue("88", "500 mg", "IV"),
       false, true, true},
      {"same key, other route and strength", catalogue("88", "500 mg", "PO"),
       catalogue("88", "250 mg", "IV"), false, true, false},
      {"same key in other case", catalogue("ab", "500 mg", "PO"), catalogue("AB", "500 mg", "po"),
       true, false, false},
      {"other key", catalogue("88", "500 mg", "PO"), catalogue("89", "500 mg", "PO"), false, false,
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a->IsSame(c.b), c.same) << c.label;
    EXPECT_EQ(c.a->IsSimilar(c.b), c.similar) << c.label;
    EXPECT_EQ(c.a->DiffersByAdministration(c.b), c.byAdministration) << c.label;
  }
  // A difference in repeats, 2 against 0, is enough to turn the same drug into a similar one.
  TRef<TQDMedicationItem> repeats = Item("aspirin");
  repeats->SetRepeats(2);
  EXPECT_FALSE(custom("Aspirin")->IsSame(repeats));
  EXPECT_TRUE(custom("Aspirin")->IsSimilar(repeats));
}

// The authority is worked out from the pack's status, the prescription type, the repeats, the
// quantity flag and the DVA number, all of which have to be set before the call.
TEST(MedicationItem, UpdateAuthorityType) {
  struct Case {
    const char* label;
    const char* status;  // null: no pack
    TPrescriptionType type;
    int repeats;
    bool moreThanOfficial;
    bool dva;
    TAuthorityType expected;
  };
  using P = TPrescriptionType;
  using A = TAuthorityType;
  // The pack allows 5 repeats: 6 exceed them, 5 do not. A private prescription gives authNone even
  // with too many repeats and too large a quantity, and "PBS Authority" gives authTelephone
  // despite 9 repeats. For a pack outside the PBS, the unlisted authority needs both the RPBS type
  // and a DVA number; the last two rows each take one of these away.
  const Case cases[] = {
      {"restricted, 6 repeats against 5", "PBS Restricted", P::ptPBS, 6, false, false,
       A::authIncreaseNumberRepeats},
      {"restricted, 5 repeats", "PBS Restricted", P::ptPBS, 5, false, false, A::authRestricted},
      {"more than official", "PBS Restricted", P::ptPBS, 1, true, false,
       A::authIncreaseMaximumQuantity},
      {"private", "PBS Restricted", P::ptPrivate, 6, true, false, A::authNone},
      {"streamlined", "PBS Streamlined", P::ptPBS, 2, false, false, A::authStreamlined},
      {"authority", "PBS Authority", P::ptRPBS, 9, true, false, A::authTelephone},
      {"authority, private", "PBS Authority", P::ptPrivate, 0, false, false, A::authNone},
      {"no pack", nullptr, P::ptPBS, 0, false, false, A::authNone},
      {"non-PBS, RPBS with DVA number", "Private", P::ptRPBS, 0, false, true,
       A::authRPBSUnlistedforRepat},
      {"non-PBS, RPBS without DVA number", "Private", P::ptRPBS, 0, false, false, A::authNone},
      {"non-PBS, PBS with DVA number", "Private", P::ptPBS, 0, false, true, A::authNone},
  };
  for (const Case& c : cases) {
    TRef<TQDPrescriptionData> prescription = FakePrescription(c.dva);
    TRef<TQDMedicationItem> item = Item();
    item->SetPrescriptionData(prescription.get());
    item->SetPrescriptionType(c.type);
    item->SetRepeats(c.repeats);
    item->SetMoreThanOfficalQuantity(c.moreThanOfficial);
    int events = 0;
    // Attached after the type, repeats and quantity flag, so events from those setters are not
    // counted. SetPack and UpdateAuthorityType both run while it listens, hence at least one event
    // and no exact number.
    item->SetOnAuthorityTypeChanged([&](IQDMedicationItem*) { ++events; });
    TRef<TRxPack> pack = c.status ? Pack("88", c.status, 5) : nullptr;
    item->SetPack(pack);
    item->UpdateAuthorityType(pack);
    EXPECT_EQ(item->GetAuthorityType(), c.expected) << c.label;
    EXPECT_GE(events, 1) << c.label;
  }
  // A pack passed without being the item's own: the repeats have no maximum to exceed.
  TRef<TQDMedicationItem> packless = Item();
  packless->SetRepeats(9);
  // Measured against the 5 of the pack passed in, 9 repeats would give authIncreaseNumberRepeats.
  // The result authRestricted shows that the maximum is read from the item's own pack. The item
  // has no prescription either, and the call has to cope with that.
  packless->UpdateAuthorityType(Pack("88", "PBS Restricted", 5));
  EXPECT_EQ(packless->GetAuthorityType(), TAuthorityType::authRestricted);
}

// Values are carried over, while pack and prescription are the same objects in both items, so a
// change made to the pack through the copy shows in the original.
TEST(MedicationItem, ShallowCopySharesPackAndPrescriptionOnly) {
  TRef<TQDPrescriptionData> prescription = FakePrescription(false);
  TRef<TQDMedicationItem> item = Item(" Amoxil ");
  item->SetPack(Pack("88"));
  item->SetPrescriptionData(prescription.get());
  item->SetRepeatsInterval(14);
  item->SetAuthorityType(TAuthorityType::authStreamlined);
  item->SetCTGAnnotation("CTG01B");
  // Set to something other than the default so that psUnknown on the copy proves the state was
  // left behind.
  item->SetePrescriptionState(TPrescribingItemState::psActive);
  item->SetOnQuantityChanged([](IQDMedicationItem*) {});
  TRef<IQDMedicationItem> copy = item->ShallowCopy();
  EXPECT_NE(copy.get(), static_cast<IQDMedicationItem*>(item.get()));
  EXPECT_EQ(copy->GetName(), "Amoxil");
  EXPECT_EQ(copy->GetQuantity(), "20");
  EXPECT_EQ(copy->GetRepeatsInterval(), 14);
  EXPECT_EQ(copy->GetAuthorityType(), TAuthorityType::authStreamlined);
  EXPECT_EQ(copy->GetCTGAnnotation(), "CTG01B");
  EXPECT_EQ(copy->GetPack(), item->GetPack());
  EXPECT_EQ(copy->GetPrescriptionData(), prescription.get());
  EXPECT_EQ(copy->GetePrescriptionState(), TPrescribingItemState::psUnknown);
  // Without the handler, a change to the copy does not call back the listeners of the original.
  EXPECT_FALSE(copy->GetOnQuantityChanged());
}

// An item without a generic name acts as a fixed wall: the items before it and those after it are
// sorted separately and none crosses it.
TEST(MedicationItemList, GenericSortKeepsPacklessItemsInPlace) {
  struct Entry {
    const char* name;
    const char* generic;  // null: no pack; "": a pack without ingredient
  };
  struct Case {
    std::vector<Entry> entries;
    std::vector<std::string> expected;
  };
  // In the second row codeine stays ahead of amoxicillin because x stands between them. In the
  // third, c and b swap before y, and z and a swap after it. In the last, equal generics keep
  // their order, a2 before a1, so the item names play no part.
  const Case cases[] = {
      {{{"c", "codeine"}, {"A", "Amoxicillin"}, {"a", "amoxicillin"}}, {"A", "a", "c"}},
      {{{"c", "codeine"}, {"x", nullptr}, {"A", "Amoxicillin"}, {"a", "amoxicillin"}},
       {"c", "x", "A", "a"}},
      {{{"c", "codeine"}, {"b", "benzo"}, {"y", ""}, {"z", "zinc"}, {"a", "amoxicillin"}},
       {"b", "c", "y", "a", "z"}},
      {{{"a2", "amox"}, {"a1", "amox"}}, {"a2", "a1"}},
  };
  for (const Case& c : cases) {
    TRef<TQDMedicationItemList> list = MakeRef<TQDMedicationItemList>();
    for (const Entry& e : c.entries) {
      TRef<TQDMedicationItem> item = Item(e.name);
      // The item's name doubles as the pack key; a null generic skips the pack altogether.
      if (e.generic) item->SetPack(Pack(e.name, "PBS", 5, e.generic));
      list->Add(TRef<IQDMedicationItem>(item));
    }
    list->GenericSort();
    std::vector<std::string> names;
    for (int i = 0; i < list->GetCount(); ++i) names.push_back(list->GetMedication(i)->GetName());
    EXPECT_EQ(names, c.expected);
  }
}

// The items and the prescription are held outside the inner block, so they outlive the list and
// can be examined after it is gone.
TEST(MedicationItemList, LookUpAndClearingOnDestruction) {
  TRef<TQDPrescriptionData> prescription = FakePrescription(false);
  TRef<TQDMedicationItem> first = Item("Panadol");
  TRef<TQDMedicationItem> second = Item("panadol");
  {
    TRef<TQDMedicationItemList> list = MakeRef<TQDMedicationItemList>();
    list->Add(TRef<IQDMedicationItem>(first));
    list->Add(TRef<IQDMedicationItem>(second));
    // The list takes any interface, not just medication items, so a caller of GetMedication has to
    // expect null even for an index within the count.
    list->Add(TRef<IInterface>(FakePrescription(true)));
    first->SetPrescriptionData(prescription.get());
    second->SetPrescriptionData(prescription.get());
    // Both items match without regard to case; the first one added is returned.
    EXPECT_EQ(list->MedicationByName("PANADOL").get(), static_cast<IQDMedicationItem*>(first.get()));
    // The name looked for is not trimmed, so one blank at its end prevents a match.
    EXPECT_EQ(list->MedicationByName("Panadol "), nullptr);
    EXPECT_EQ(list->GetMedication(2), nullptr);  // not an item
    EXPECT_EQ(list->GetMedication(3), nullptr);  // past the end
  }
  // The prescription is still alive here, so the null comes from the list's destruction, which
  // detaches its items from their prescription.
  EXPECT_EQ(first->GetPrescriptionData(), nullptr);
  EXPECT_EQ(second->GetPrescriptionData(), nullptr);
}

}  // namespace
}  // namespace halyard
