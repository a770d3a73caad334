// The state item classes: each state's rule answers and notices over one table of situations,
// the class a prescriber's state selects, and the printed name under the active-ingredient
// prescribing types.
#include "prescribing/ebMedicationItemStates.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "core/SysUtils.h"
#include "prescribing/RegisterPrescribing.h"
#include "prescribing/ebPrescriptionData.h"

namespace halyard {
namespace {

// One received AddNotice call, held by value so that a row's expected notices and the sink's
// received ones compare as two whole vectors.
struct TNotice {
  TNoticeType Type;
  std::string Text;
  std::string Title;
  // Type, text and title must all match. The vector comparison uses this operator, so a notice
  // that arrives with a title fails against a row built with Warning() or Error(), which leave the
  // title empty.
  bool operator==(const TNotice&) const = default;
};

// googletest finds this function by argument-dependent lookup when a comparison of notices fails,
// so it has to stay in the namespace of TNotice. Without it the failure message would show raw
// bytes instead of the texts.
void PrintTo(const TNotice& notice, std::ostream* os) {
  *os << "{" << static_cast<int>(notice.Type) << ", \"" << notice.Text << "\", \"" << notice.Title
      << "\"}";
}

// Stands in for the receiver of notices: it stores each one in order of arrival and judges
// nothing. It is reference counted like the other interface objects, so it is made with MakeRef
// and not on the stack.
class TStateRuleNoticeSink : public TebInterfacedObject, public virtual IPrescriptionNotice {
 public:
  std::int32_t GetNoticeCount() override { return static_cast<std::int32_t>(Notices.size()); }
  void AddNotice(TNoticeType noticeType, const std::string& notice,
                 const std::string& title) override {
    Notices.push_back({noticeType, notice, title});
  }
  std::vector<TNotice> Notices;
};

// Where the item's pack is a Schedule 8 substance: "" not at all, "none" no pack at all,
// otherwise the region text of its one S8 entry ("ANY" for anywhere).
TRef<TRxPack> PackScheduled(const std::string& region) {
  // A missing pack and a pack without a schedule are separate situations. The Northern Territory
  // rows need both, because that state asks for an interval in either case.
  if (region == "none") return nullptr;
  // The object is left open here: the text ends after the Mappings array, so that a PoisonSchedule
  // member can still be added before the brace in the return statement closes it.
  std::string json =
      R"({"Mappings":[{"SourceId":1,"SourceType":4,"CodeType":"PK","CodedValue":"P1"}])";
  // An empty region leaves the PoisonSchedule member out altogether rather than writing an empty
  // list. "NSW" adds one entry with RegionName "NSW" and Schedule "S8".
  if (!region.empty())
    json += R"(,"PoisonSchedule":[{"Id":1,"RegionName":")" + region + R"(","Schedule":"S8"}])";
  return TRxPack::FromJSON(json + "}");
}

// The defaults are the answers of the base class, so a row names just the answers its state
// changes, and a row without .Expected demands that the state behaves like the base class.
// Changing a default here changes what those rows assert.
struct TRules {
  bool HandWritten = false;
  bool UnusualDose = true;
  bool Approved = false;
  bool SpecifiedCondition = false;
  bool Numbered = false;
  bool Interval = false;
  bool QuantityWords = false;
  bool RepeatsWords = false;
};

// One row of the table: the input for MakeItem, then the expected answers and notices. Rows use
// designated initializers, which C++ accepts only in the order of declaration, so a new field has
// to be named in the rows at the place where it is declared here.
struct TSituation {
  std::string State{};  // "" for the base class
  std::string Scheduled{};
  int Repeats = 0;
  std::string Interval{};
  // Each Queensland row of the table sets a name of its own, since that state's markings change
  // with the name. The other rows run with this one.
  std::string Name = "Oxycodone";
  bool Restricted = false;
  bool UnusualDose = false;
  TRules Expected{};
  std::vector<TNotice> Notices{};
};

// Both helpers leave the title empty, which makes "no title" part of what each row checks.
TNotice Warning(const std::string& text) {
  return {TNoticeType::noticeWarning, text, ""};
}
TNotice Error(const std::string& text) {
  return {TNoticeType::noticeError, text, ""};
}

// The three lead texts end in a colon and a blank because the rows append the list of items
// straight to them. That list depends on the repeats: with none, the words about repeats, and for
// New South Wales and Western Australia those about the interval, are absent.
const std::string kNSWHand =
    "New South Wales legislation requires the prescriber to hand write the following on the "
    "prescription: ";
const std::string kWAHand =
    "Western Australia legislation requires the prescriber to hand write the following on the "
    "prescription: ";
const std::string kVICHand =
    "Victoria legislation requires the prescriber to hand write the following on the "
    "prescription: ";
// Builds the whole error text. IntervalText("Tasmania") gives "Tasmania legislation requires an
// interval on the prescription for controlled drugs where a repeat is given."; the Northern
// Territory rows pass "drugs", as the rule there does not look at the schedule.
std::string IntervalText(const std::string& state, const std::string& drugs = "controlled drugs") {
  return state + " legislation requires an interval on the prescription for " + drugs +
         " where a repeat is given.";
}

// Turns a row into an item through the public setters, so whatever they do to a value, such as
// trimming the interval, is part of the test. No prescription is attached; the rules tested with
// these items have to answer without one.
TRef<IQDMedicationItem> MakeItem(const TSituation& s) {
  // The base class is made directly because CreateMedication raises for an empty state. The cast
  // to the interface reference gives both branches of the conditional a common type.
  TRef<IQDMedicationItem> item = s.State.empty()
                                     ? TRef<IQDMedicationItem>(MakeRef<TQDMedicationItem>())
                                     : CreateMedication(s.State);
  item->SetPack(PackScheduled(s.Scheduled));
  item->SetRepeats(s.Repeats);
  item->SetInterval(s.Interval);
  item->SetName(s.Name);
  item->SetRestricted(s.Restricted);
  item->SetUnusualOfficalDose(s.UnusualDose);
  return item;
}

// Each row goes through MakeItem, then through the rule getters, then through Validate with a sink
// of its own. The getters and the notices are checked on the same item, so a rule and the notice
// that rests on it cannot drift apart unseen.
TEST(StateRules, AnswersAndNoticesByStateAndSituation) {
  // Within a state, the rows vary one input at a time. New South Wales with a local schedule and 2
  // repeats gives a warning and then an error for the missing interval; "28 days" removes the
  // error but keeps the warning and the interval rule; a schedule for "VIC" removes everything.
  // Validate therefore reports a missing interval, while GetIntervalRequired says whether one is
  // needed, filled in or not.
  const std::vector<TSituation> cases = {
      // A base-class item (as read from JSON) adds nothing, controlled or not.
      {.State = "", .Scheduled = "NSW", .Repeats = 2},
      // New South Wales.
      {.State = "NSW",
       .Scheduled = "NSW",
       .Repeats = 0,
       .Expected = {.HandWritten = true, .QuantityWords = true},
       .Notices = {Warning(kNSWHand + "substance and quantity (both in words and figures).")}},
      {.State = "NSW",
       .Scheduled = "NSW",
       .Repeats = 2,
       .Expected = {.HandWritten = true, .Interval = true, .QuantityWords = true},
       .Notices = {Warning(kNSWHand +
                           "substance, quantity (both in words and figures), repeats and "
                           "interval."),
                   Error(IntervalText("New South Wales"))}},
      {.State = "NSW",
       .Scheduled = "NSW",
       .Repeats = 2,
       .Interval = "28 days",
       .Expected = {.HandWritten = true, .Interval = true, .QuantityWords = true},
       .Notices = {Warning(kNSWHand +
                           "substance, quantity (both in words and figures), repeats and "
                           "interval.")}},
      // An interval of blanks only was trimmed away by the setter.
      {.State = "NSW",
       .Scheduled = "NSW",
       .Repeats = 1,
       .Interval = "   ",
       .Expected = {.HandWritten = true, .Interval = true, .QuantityWords = true},
       .Notices = {Warning(kNSWHand +
                           "substance, quantity (both in words and figures), repeats and "
                           "interval."),
                   Error(IntervalText("New South Wales"))}},
      {.State = "NSW", .Scheduled = "VIC", .Repeats = 2},
      {.State = "NSW", .Scheduled = "none", .Repeats = 2},
      // Anywhere includes the state itself.
      {.State = "NSW",
       .Scheduled = "ANY",
       .Repeats = 0,
       .Expected = {.HandWritten = true, .QuantityWords = true},
       .Notices = {Warning(kNSWHand + "substance and quantity (both in words and figures).")}},
      // Western Australia.
      {.State = "WA", .Scheduled = "", .Repeats = 3},
      {.State = "WA", .Scheduled = "NSW", .Repeats = 3},
      {.State = "WA",
       .Scheduled = "WA",
       .Repeats = 1,
       .Expected = {.HandWritten = true, .Interval = true},
       .Notices = {Warning(kWAHand +
                           "description and quantity of medicine, directions, repeats and "
                           "interval."),
                   Error(IntervalText("Western Australia"))}},
      {.State = "WA",
       .Scheduled = "WA",
       .Repeats = 0,
       .Expected = {.HandWritten = true},
       .Notices = {Warning(kWAHand + "description and quantity of medicine and directions.")}},
      // Victoria: words for quantity and repeats, never an interval.
      {.State = "VIC",
       .Scheduled = "VIC",
       .Repeats = 1,
       .Expected = {.HandWritten = true, .QuantityWords = true, .RepeatsWords = true},
       .Notices = {Warning(kVICHand +
                           "name of substance/product, strength, quantity, directions and "
                           "number of repeats (in both words and figures).")}},
      {.State = "VIC",
       .Scheduled = "VIC",
       .Repeats = 0,
       .Expected = {.HandWritten = true, .QuantityWords = true, .RepeatsWords = true},
       .Notices = {Warning(kVICHand +
                           "name of substance/product, strength, quantity and directions.")}},
      {.State = "VIC", .Scheduled = "", .Repeats = 1},
      // Tasmania.
      {.State = "TAS",
       .Scheduled = "TAS",
       .Repeats = 1,
       .Expected = {.Interval = true},
       .Notices = {Error(IntervalText("Tasmania"))}},
      {.State = "TAS", .Scheduled = "TAS", .Repeats = 0},
      {.State = "TAS",
       .Scheduled = "TAS",
       .Repeats = 1,
       .Interval = "7 days",
       .Expected = {.Interval = true}},
      // Northern Territory: any item with repeats, pack or not.
      {.State = "NT",
       .Scheduled = "",
       .Repeats = 1,
       .Expected = {.Interval = true},
       .Notices = {Error(IntervalText("Northern Territory", "drugs"))}},
      {.State = "NT",
       .Scheduled = "none",
       .Repeats = 1,
       .Expected = {.Interval = true},
       .Notices = {Error(IntervalText("Northern Territory", "drugs"))}},
      {.State = "NT", .Scheduled = "NT", .Repeats = 0},
      // South Australia: quantity in words, never a notice.
      {.State = "SA", .Scheduled = "SA", .Repeats = 2, .Expected = {.QuantityWords = true}},
      {.State = "SA", .Scheduled = "", .Repeats = 2},
      // Australian Capital Territory.
      {.State = "ACT",
       .Scheduled = "ACT",
       .Repeats = 1,
       .Expected = {.Interval = true},
       .Notices = {Error(IntervalText("ACT"))}},
      {.State = "ACT", .Scheduled = "QLD", .Repeats = 1},
      // Queensland: the markings.
      {.State = "QLD",
       .Scheduled = "QLD",
       .Name = "Dronabinol",
       .Expected =
           {.UnusualDose = false, .Approved = true, .Numbered = true, .QuantityWords = true}},
      {.State = "QLD",
       .Scheduled = "QLD",
       .Name = "Morphine",
       .Restricted = true,
       .Expected = {.UnusualDose = false, .Numbered = true, .QuantityWords = true}},
      {.State = "QLD",
       .Scheduled = "",
       .Name = "Morphine",
       .Restricted = true,
       .Expected = {.UnusualDose = false, .Approved = true}},
      {.State = "QLD",
       .Scheduled = "none",
       .Name = "Dronabinol",
       .Restricted = true,
       .Expected = {.UnusualDose = false, .Approved = true}},
      {.State = "QLD",
       .Scheduled = "QLD",
       .Repeats = 1,
       .Name = "Methylphenidate",
       .UnusualDose = true,
       .Expected =
           {.SpecifiedCondition = true, .Numbered = true, .Interval = true, .QuantityWords = true},
       .Notices = {Error(IntervalText("Queensland"))}},
      {.State = "QLD",
       .Scheduled = "QLD",
       .Name = "DEXAMPHETAMINE",
       .Expected = {.UnusualDose = false,
                    .SpecifiedCondition = true,
                    .Numbered = true,
                    .QuantityWords = true}},
      {.State = "QLD", .Scheduled = "NSW", .Name = "Methylphenidate", .UnusualDose = true},
  };
  for (const TSituation& s : cases) {
    // Names the row in a failure message, since every row fails on the same source lines.
    SCOPED_TRACE("state '" + s.State + "', S8 in '" + s.Scheduled + "', repeats " +
                 std::to_string(s.Repeats) + ", name " + s.Name);
    const TRef<IQDMedicationItem> item = MakeItem(s);
    const TRules& e = s.Expected;
    EXPECT_EQ(item->GetHandWrittenSectionRequired(), e.HandWritten);
    EXPECT_EQ(item->GetDisplayUnusualOfficalDose(), e.UnusualDose);
    EXPECT_EQ(item->GetDisplayApproved(), e.Approved);
    // These two answers are true in every row, whatever the state, schedule or name, so they are
    // written as constants and have no field in TRules.
    EXPECT_TRUE(item->GetDisplayLessThanOfficalQuantity());
    EXPECT_TRUE(item->GetDisplayMoreThanOfficalQuantity());
    EXPECT_EQ(item->GetDisplaySpecifiedCondition(), e.SpecifiedCondition);
    EXPECT_EQ(item->GetDisplayNumbered(), e.Numbered);
    EXPECT_EQ(item->GetIntervalRequired(), e.Interval);
    EXPECT_EQ(item->GetIncludeQuantityAsWords(), e.QuantityWords);
    EXPECT_EQ(item->GetIncludeRepeatsAsWords(), e.RepeatsWords);
    // A new sink for each row; a shared one would carry the notices of earlier rows into the next
    // comparison.
    const TRef<TStateRuleNoticeSink> sink = MakeRef<TStateRuleNoticeSink>();
    item->Validate(sink);
    // Compares number, order and content. A row that lists no notices thus demands silence, and
    // where two are listed the handwriting warning has to come before the interval error.
    EXPECT_EQ(sink->Notices, s.Notices);
  }
}

// Queensland returns the stored flag. The base class and the other seven states answer true even
// when the flag is false, so a caller cannot read the flag back through this getter.
TEST(StateRules, UnusualOfficialDoseIsShownAsSetOnlyInQueensland) {
  // The list holds character pointers. Declaring the loop variable as std::string turns each into
  // a string, so that + joins and == compares text rather than addresses.
  for (const std::string state : {"", "QLD", "NSW", "VIC", "TAS", "WA", "NT", "SA", "ACT"}) {
    // Both values are needed: with true alone, a state that returns the flag and a state with a
    // fixed answer would look the same.
    for (const bool unusual : {false, true}) {
      SCOPED_TRACE(state + (unusual ? " unusual" : " usual"));
      // The fields left out keep their defaults, so the pack has no schedule. Queensland follows
      // the flag here without a controlled drug being involved.
      const TRef<IQDMedicationItem> item = MakeItem({.State = state, .UnusualDose = unusual});
      EXPECT_EQ(item->GetDisplayUnusualOfficalDose(), state == "QLD" ? unusual : true);
    }
  }
}

// The rules work from the pack the item holds at the moment of the call. Swapping it with SetPack
// changes the next answer, in both directions, with no refresh call between.
TEST(StateRules, ThePackIsAskedAfreshAndAMissingSinkIsHarmless) {
  const TRef<IQDMedicationItem> item = CreateMedication("NSW");
  // Repeats come first so that the pack is the one condition still missing: the next check is
  // false for want of a schedule, not for want of a repeat.
  item->SetRepeats(1);
  EXPECT_FALSE(item->GetIntervalRequired());
  item->SetPack(PackScheduled("NSW"));
  EXPECT_TRUE(item->GetIntervalRequired());
  item->SetPack(nullptr);
  EXPECT_FALSE(item->GetHandWrittenSectionRequired());
  // The scheduled pack goes back in so that Validate has something to report. With 1 repeat and no
  // interval this item would produce a warning and an error, as the table shows; without the pack
  // the null sink would never be put to the test.
  item->SetPack(PackScheduled("NSW"));
  item->Validate(nullptr);  // nothing to report to, nothing raised
}

// ShallowCopy makes a plain TQDMedicationItem whatever the class of the original, so a copy loses
// the rules of its state. Code that needs them has to ask the original.
TEST(StateRules, CopiesAreOfTheBaseClassAndFollowItsRules) {
  // Northern Territory needs nothing but a repeat for its interval rule, so the original answers
  // true without any schedule.
  const TRef<IQDMedicationItem> item = MakeItem({.State = "NT", .Repeats = 1});
  // Guards the last check: if the original did not ask for an interval, a false from the copy
  // would prove nothing.
  ASSERT_TRUE(item->GetIntervalRequired());
  const TRef<IQDMedicationItem> copy = item->ShallowCopy();
  // typeid has to be given the object itself to yield its run-time class; applied to the TRef it
  // would name the reference type.
  const IQDMedicationItem& copied = *copy;
  EXPECT_EQ(typeid(copied), typeid(TQDMedicationItem));
  EXPECT_FALSE(copy->GetIntervalRequired());
}

// Checks the pairing of state code and class, and that each class starts from the same empty
// values.
TEST(CreateMedication, EachStateGetsItsOwnClass) {
  // type_info objects cannot be copied, so the table keeps their addresses. They stay valid for
  // the whole run of the program.
  const std::vector<std::pair<std::string, const std::type_info*>> states = {
      {"QLD", &typeid(TQDMedicationItem_QLD)}, {"NSW", &typeid(TQDMedicationItem_NSW)},
      {"VIC", &typeid(TQDMedicationItem_VIC)}, {"TAS", &typeid(TQDMedicationItem_TAS)},
      {"WA", &typeid(TQDMedicationItem_WA)},   {"NT", &typeid(TQDMedicationItem_NT)},
      {"SA", &typeid(TQDMedicationItem_SA)},   {"ACT", &typeid(TQDMedicationItem_ACT)},
  };
  for (const auto& [state, type] : states) {
    SCOPED_TRACE(state);
    const TRef<IQDMedicationItem> item = CreateMedication(state);
    // An ASSERT rather than an EXPECT, because the item is dereferenced right after. A null ends
    // the test here and the remaining states are not tried.
    ASSERT_TRUE(item);
    const IQDMedicationItem& created = *item;
    // Compares the exact class. A dynamic_cast would also accept a class derived from the expected
    // one.
    EXPECT_EQ(typeid(created), *type);
    // A fresh item: the constructor's defaults, no pack, no prescription.
    EXPECT_EQ(item->GetQuantity(), "0");
    EXPECT_EQ(item->GetRepeats(), 0);
    EXPECT_EQ(item->GetName(), "");
    EXPECT_EQ(item->GetStartDate(), kEmptyItemDate);
    EXPECT_EQ(item->GetEndDate(), kEmptyItemDate);
    EXPECT_EQ(item->GetPack(), nullptr);
    EXPECT_EQ(item->GetPrescriptionData(), nullptr);
  }
}

// The state code must match exactly: lower or mixed case, a blank on either side and the
// written-out name are all refused. "ANY" is a region in a pack's schedule, not a state a
// prescriber can have.
TEST(CreateMedication, AnUnknownStateRaises) {
  for (const std::string state :
       {"", "nsw", "Qld", " NSW", "NSW ", "New South Wales", "NZ", "ANY"}) {
    SCOPED_TRACE("'" + state + "'");
    // The call is made inside a try block so that the message can be checked as well as the type.
    // An exception of another type is not caught here and fails the test through googletest.
    try {
      CreateMedication(state);
      // Reached only if the call returned. It records the failure and lets the loop go on to the
      // next state.
      ADD_FAILURE() << "no exception";
    } catch (const EQDPrescriptionSerialisationException& e) {
      EXPECT_STREQ(e.what(), "Prescriber with unknown Australian state");
    }
  }
}

// ---- The printed name

// A pack of the term type with a key, a description, one ingredient (`generic` its name; none
// when null) and, when given, equivalent packs with those keys; one pack of 30 whose maximum
// quantity is not its number of packs (its names are made from its fields, not AMT's).
TRef<TRxPack> NamedPack(const std::string& termType, const std::string& pk,
                        const std::vector<std::string>& equivalentKeys = {},
                        const char* generic = "paracetamol",
                        const std::string& description = "Generic Paracetamol Tablets") {
  // Writes one pack object without its closing brace, so the outer pack can still receive its
  // EquivalentPacks. The same generic name goes into the outer pack and into each equivalent.
  const auto packJSON = [generic](const std::string& type, const std::string& key,
                                  const std::string& description) {
    std::string json = R"({"TermType":")" + type + R"(","Description":")" + description +
                       R"(","Form":"tablet","ActiveAmount":"500","ActiveUnits":"mg",)"
                       R"("UnitsPerPack":30,"NumberOfPacks":1,)"
                       R"("Mappings":[{"SourceId":1,"SourceType":4,"CodeType":"PK","CodedValue":")" +
                       key + R"("}])";
    // Null leaves Contents out, while an empty string writes an ingredient whose name is empty.
    // The test of printed names uses both, as two different ways to lack a medicine name.
    if (generic)
      json += R"(,"Contents":[{"Id":1,"Ingredients":[{"Id":1,"Generic":")" + std::string(generic) +
              R"(","NominalStrength":"500","StrengthUnitCode":"mg"}]}])";
    return json;
  };
  std::string json = packJSON(termType, pk, description);
  if (!equivalentKeys.empty()) {
    json += R"(,"EquivalentPacks":[)";
    for (std::size_t i = 0; i < equivalentKeys.size(); ++i) {
      if (i > 0) json += ",";
      // Equivalents are of type TPUU and take their description from their position: the keys
      // {"200:1", "100:7"} give "Brand 0 Tablets" for the first and "Brand 1 Tablets" for the
      // second. Each is closed here; the outer object is closed at the return.
      json += packJSON("TPUU", equivalentKeys[i], "Brand " + std::to_string(i) + " Tablets") + "}";
    }
    json += "]";
  }
  return TRxPack::FromJSON(json + "}");
}

// The expected names are taken from the packs' own naming methods, so this test checks which name
// is chosen, not how it is worded. Where a pack has no usable name for the type, the item's own
// name has to come back.
TEST(ActiveIngredientName, EachPackKindAndPrescribingType) {
  using T = TActiveIngredientPrescribingType;
  // Neither equivalent has the key 100:1, yet the look-up below must find one: 100:7, which agrees
  // in the part before the colon. Its brand is "Brand 1 Tablets".
  const TRef<TRxPack> mpuu = NamedPack("MPUU", "100:1", {"200:1", "100:7"});
  // These equivalents agree with 100:1 in the part after the colon at most, which does not count
  // as the same key.
  const TRef<TRxPack> mpuuOtherKeys = NamedPack("MPUU", "100:1", {"200:1", "300:1"});
  const TRef<TRxPack> mpuuAlone = NamedPack("MPUU", "100:1");
  const TRef<TRxPack> tpuu = NamedPack("TPUU", "400:1");
  const TRef<TRxPack> other = NamedPack("MPP", "500:1");
  // The result of FindPKPack is dereferenced unchecked, so the keys given to mpuu above must go on
  // containing one that matches.
  const std::string brandOfOwnKey =
      mpuu->GetEquivalentPacks()->FindPKPack("100:1")->ProductPackNameExtended();
  const std::string withBrand = mpuu->PackNameWithActiveIngredientNBrandExtended();
  const std::string tpuuIngredient = tpuu->IngredientPackNameExtended();
  const std::string tpuuWithBrand = tpuu->PackNameWithActiveIngredientNBrandExtended();
  // The cases below tell the names apart only when they differ.
  ASSERT_NE(brandOfOwnKey, "Panadeine");
  ASSERT_NE(brandOfOwnKey, withBrand);
  ASSERT_NE(tpuuIngredient, tpuuWithBrand);
  ASSERT_NE(tpuuIngredient, "Panadeine");
  // The generic name has to be in this text; a name made of strength and form alone counts as
  // naming no medicine and would give way to the item's name.
  ASSERT_NE(tpuuIngredient.find("paracetamol"), std::string::npos) << tpuuIngredient;
  // Packs whose name for a type has nothing to name the medicine by: no ingredients, an
  // ingredient without a generic name, an AMT-made name without its AMT description (the
  // maximum quantity is the number of packs), no description at all.
  const TRef<TRxPack> noIngredients = NamedPack("TPUU", "410:1", {}, nullptr);
  const TRef<TRxPack> unnamedIngredient = NamedPack("TPUU", "420:1", {}, "");
  const TRef<TRxPack> withoutAMT = NamedPack("TPUU", "430:1");
  // NamedPack sets NumberOfPacks to 1, so a maximum of 1 equals it and switches the pack to its
  // AMT name, for which it has no description.
  withoutAMT->SetMaximumQuantity(1);
  const TRef<TRxPack> undescribed = NamedPack("TPUU", "440:1", {}, nullptr, "");
  // Here the equivalent carries the very key of the pack, so the look-up succeeds and the missing
  // description alone has to trigger the fallback.
  const TRef<TRxPack> mpuuUndescribedBrand = NamedPack("MPUU", "100:1", {"100:1"});
  // Relies on FindPKPack handing out the stored pack itself: the description cleared here has to
  // be gone when the name is made later.
  mpuuUndescribedBrand->GetEquivalentPacks()->FindPKPack("100:1")->SetDescription("");
  // What those names were made of: strength and form only, a name of no medicine.
  ASSERT_EQ(Trim(noIngredients->IngredientPackNameExtended()), "500 mg tablet");

  // Columns are label, pack, prescribing type and expected name. The same pack can answer
  // differently by type: without ingredients, noIngredients falls back to the item's name for the
  // ingredient alone, but keeps its own text for ingredient and brand, because its description
  // still names something.
  const std::vector<std::tuple<const char*, TRef<TRxPack>, T, std::string>> cases = {
      {"no pack", nullptr, T::aiptBrandOnly, "Panadeine"},
      {"no pack", nullptr, T::aiptActiveIngredientOnly, "Panadeine"},
      {"no pack", nullptr, T::aiptActiveIngredientAndBrandName, "Panadeine"},
      {"MPUU", mpuu, T::aiptBrandOnly, brandOfOwnKey},
      {"MPUU", mpuu, T::aiptActiveIngredientOnly, "Panadeine"},
      {"MPUU", mpuu, T::aiptActiveIngredientAndBrandName, withBrand},
      {"MPUU", mpuu, T::aiptActiveIngredientAndBrandNameWithBSNotPermitted, withBrand},
      // No equivalent pack of its own key: the item's name, never an empty text.
      {"MPUU without own key", mpuuOtherKeys, T::aiptBrandOnly, "Panadeine"},
      {"MPUU without equivalents", mpuuAlone, T::aiptBrandOnly, "Panadeine"},
      {"MPUU without equivalents", mpuuAlone, T::aiptActiveIngredientAndBrandName, "Panadeine"},
      {"TPUU", tpuu, T::aiptBrandOnly, "Panadeine"},
      {"TPUU", tpuu, T::aiptActiveIngredientOnly, tpuuIngredient},
      {"TPUU", tpuu, T::aiptActiveIngredientAndBrandName, tpuuWithBrand},
      {"TPUU", tpuu, T::aiptActiveIngredientAndBrandNameWithBSNotPermitted, tpuuWithBrand},
      {"MPP", other, T::aiptActiveIngredientOnly, "Panadeine"},
      // A script always names its medicine: the item's own name, under any type.
      {"TPUU without ingredients", noIngredients, T::aiptActiveIngredientOnly, "Panadeine"},
      {"TPUU without ingredients", noIngredients, T::aiptActiveIngredientAndBrandName,
       noIngredients->PackNameWithActiveIngredientNBrandExtended()},
      {"ingredient without a generic name", unnamedIngredient, T::aiptActiveIngredientOnly,
       "Panadeine"},
      {"AMT name without AMT", withoutAMT, T::aiptActiveIngredientOnly, "Panadeine"},
      {"no description, no ingredients", undescribed, T::aiptActiveIngredientAndBrandName,
       "Panadeine"},
      {"no description, no ingredients", undescribed,
       T::aiptActiveIngredientAndBrandNameWithBSNotPermitted, "Panadeine"},
      {"MPUU brand without a description", mpuuUndescribedBrand, T::aiptBrandOnly, "Panadeine"},
  };
  // "Panadeine" occurs in none of the packs' descriptions or ingredients, so wherever it is the
  // result, the item's name was used. Each row gets an item of its own.
  for (const auto& [kind, pack, type, expected] : cases) {
    SCOPED_TRACE(std::string(kind) + " / " + std::to_string(static_cast<int>(type)));
    const TRef<IQDMedicationItem> item = CreateMedication("VIC");
    item->SetName("Panadeine");
    item->SetPack(pack);
    EXPECT_EQ(ApplyActiveIngredientPrescribingTypeToMedName(type, item), expected);
  }
  // With no item there is no name to fall back on, and the result is an empty text rather than an
  // exception.
  EXPECT_EQ(ApplyActiveIngredientPrescribingTypeToMedName(T::aiptBrandOnly, nullptr), "");
}

// ---- The quantity flags

// More or less than the official quantity only where the pack has one: a whole number above 0.
// The official quantity of a pack of tablets is its units times its packs, or its maximum where
// that is below them or is its number of packs; a pack with a unit volume has none to compare,
// nor has a custom preparation (no units: "0").
TEST(OfficialQuantityFlags, OnlyAgainstAnOfficialQuantity) {
  // The quantity is text, as the item stores it, so that a blank and a word can be tried. The
  // volume is a C string whose emptiness also decides the volume unit below.
  struct Case {
    const char* name;
    int units, packs, maximum;
    const char* volume;
    const char* quantity;
    bool more, less;
  };
  // Worked through: 30 units in 2 packs without a maximum make 60, so 45 is less. One pack of 30
  // with maximum 60 stays at 30, so 45 is more. Two packs of 30 with maximum 2, the number of
  // packs, are measured against 2, so 3 is more. Equal quantities set neither flag.
  const Case cases[] = {
      {"above", 30, 1, 30, "", "31", true, false},
      {"below", 30, 1, 30, "", "29", false, true},
      {"equal", 30, 1, 30, "", "30", false, false},
      {"two packs, no maximum", 30, 2, 0, "", "45", false, true},
      {"maximum above the pack", 30, 1, 60, "", "45", true, false},
      {"maximum below the pack", 60, 1, 30, "", "45", true, false},
      {"maximum the number of packs", 30, 2, 2, "", "3", true, false},
      {"custom preparation", 0, 1, 0, "", "1", false, false},
      {"custom preparation, no packs", 0, 0, 0, "", "15", false, false},
      {"unit volume", 1, 1, 0, "100", "2", false, false},
      {"quantity not a number", 30, 1, 30, "", "thirty", false, false},
      {"quantity blank", 30, 1, 30, "", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pack = MakeRef<TRxPack>();
    pack->SetUnitsPerPack(c.units);
    pack->SetNumberOfPacks(c.packs);
    pack->SetMaximumQuantity(c.maximum);
    pack->SetPackUnitVolume(c.volume);
    // Volume and unit are set together or left empty together, so the "unit volume" row describes
    // a complete volume of 100 mL.
    pack->SetPackUnitVolUnits(*c.volume ? "mL" : "");
    const TRef<IQDMedicationItem> item = CreateMedication("VIC");
    // Set the other way first: the rule sets both flags every time.
    item->SetMoreThanOfficalQuantity(!c.more);
    // In the rows that expect neither flag, both start as true, so the rule has to clear them
    // actively; leaving them untouched would fail.
    item->SetLessThanOfficalQuantity(!c.less);
    item->SetQuantity(c.quantity);
    // The pack is passed in and never attached to the item, so the flags can come only from this
    // argument and the item's quantity.
    SetOfficialQuantityFlags(*item, *pack);
    EXPECT_EQ(item->GetMoreThanOfficalQuantity(), c.more);
    EXPECT_EQ(item->GetLessThanOfficalQuantity(), c.less);
  }
}

// Has no expectation of its own: it passes if the second call neither throws nor ends the process.
TEST(RegisterPrescribing, CanBeCalledMoreThanOnce) {
  RegisterPrescribing();
  RegisterPrescribing();
}

}  // namespace
}  // namespace halyard
