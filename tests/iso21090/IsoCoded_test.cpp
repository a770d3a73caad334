// CD, CS and PQR: equality and implication across code systems, translations and registered
// strategies; the text forms; the constructors with the SNOMED CT display-name look-up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebIntfSnomedLookupIntf.h"
#include "core/ebLogIntf.h"
#include "core/ebRegistrar.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "json/JSONParser.h"
#include "ocl/ebOCLJSON.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Each test runs against its own OCL registry, created in SetUp and released in TearDown. The
// strategies, the logger and the registrar entries lie outside it, so a test that sets them has to
// undo that itself.
class IsoCoded : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

// Null stays an absent string while "" becomes a present but empty one; the cases below need both.
TRef<IOCLString> S(const char* text) {
  return text ? OCLNewString(text) : nullptr;
}

// A CD with a code, an OID and a name (null for absent).
TRef<TCD> Coded(const char* code, const char* system, const char* name) {
  auto cd = MakeRef<TCD>();
  cd->Setcode(S(code));
  cd->SetcodeSystem(S(system));
  cd->SetcodeSystemName(S(name));
  return cd;
}

// The CS counterpart of Coded, with the same argument order: code, OID, system name.
TRef<TCS> Bare(const char* code, const char* system, const char* name) {
  return TCS::CreateValued(S(code), S(system), S(name), nullptr);
}

// Builds a new list in the order given. The order matters to tests that read translations by
// index.
void Translate(const TRef<TCD>& cd, std::initializer_list<TRef<TCD>> translations) {
  auto list = MakeRef<TSequence_CD_>();
  for (const TRef<TCD>& t : translations) list->Add(TRef<IOCLAny>(t.get()));
  cd->Settranslation(TRef<ISequence_CD_>(list.get()));
}

// A null text gives an ST that is present but has no value, which is not the same as a CD without
// a display name.
TRef<IST> STOf(const char* value) {
  auto st = MakeRef<TST>();
  st->Setvalue(S(value));
  return TRef<IST>(st.get());
}

// Wraps the same object in its interface type and copies nothing, so comparisons by identity still
// hold for the result.
TRef<ICD> CD(const TRef<TCD>& v) {
  return TRef<ICD>(v.get());
}
TRef<ICS> CS(const TRef<TCS>& v) {
  return TRef<ICS>(v.get());
}

const char* Said(TRTTIExtendedBoolean b) {
  return b == rtti_true ? "true" : b == rtti_false ? "false" : "unknown";
}
// Compares pointers, not values: an operation that answers a new BL holding true yields "not a
// shared constant" and fails its check. The expected texts thus also prove that the shared
// constants are returned.
const char* Said(const TRef<IBL>& b) {
  if (b.get() == TBL::BooleanValue(rtti_true).get()) return "true";
  if (b.get() == TBL::BooleanValue(rtti_false).get()) return "false";
  if (b.get() == TBL::BooleanValue(rtti_unknown).get()) return "unknown";
  return "not a shared constant";
}

// The OIDs of SNOMED CT and LOINC, which the TCD constructors tested below fill in as well.
constexpr const char* kSnomed = "2.16.840.1.113883.6.96";
constexpr const char* kLoinc = "2.16.840.1.113883.6.1";

// "=" and implies between two CDs, and CodeSystemsMatch, over the cases a rule meets.
TEST_F(IsoCoded, EqualityAndImplicationOfTwoCDs) {
  // One object serves as both operands, so equality can come from identity alone: there is no code
  // or system to compare.
  auto self = Coded(nullptr, nullptr, nullptr);
  auto translated = Coded("999", kSnomed, nullptr);
  Translate(translated, {Coded("123", kSnomed, nullptr)});
  // The matching translation is second, after one from another system, so a walk that gave up at
  // the first mismatch would miss it.
  auto otherTranslated = Coded("777", kSnomed, nullptr);
  Translate(otherTranslated, {Coded("888", kLoinc, nullptr), Coded("999", kSnomed, nullptr)});
  // `match` is the expected answer of CodeSystemsMatch, `equal` of "=" and `implies` of the
  // implication. They are kept apart because they differ: two SNOMED CT codes 123 and 456 match in
  // system, are not equal, and imply "unknown", not "false".
  struct Case {
    const char* what;
    TRef<TCD> a, b;
    const char* match;
    bool equal;
    const char* implies;
  } cases[] = {
      {"itself without a code", self, self, "unknown", true, "true"},
      {"same code and OID", Coded("123", kSnomed, nullptr), Coded("123", kSnomed, nullptr),
       "true", true, "true"},
      {"different codes, no strategy", Coded("123", kSnomed, nullptr),
       Coded("456", kSnomed, nullptr), "true", false, "unknown"},
      {"OID against the name LOINC", Coded("1-8", kLoinc, nullptr), Coded("1-8", nullptr, "LOINC"),
       "false", false, "unknown"},
      {"the name against an OID", Coded("1-8", nullptr, "LOINC"), Coded("1-8", kLoinc, nullptr),
       "false", false, "unknown"},
      {"same name, different OIDs", Coded("1-8", "1.2.3", "LOINC"), Coded("1-8", "1.2.4", "LOINC"),
       "true", true, "true"},
      {"no code system on either side", Coded("42", nullptr, nullptr), Coded("42", nullptr, nullptr),
       "unknown", false, "unknown"},
      {"empty texts name no system", Coded("42", "", ""), Coded("42", "", ""), "unknown", false,
       "unknown"},
      {"a translation equals the other", translated, Coded("123", kSnomed, nullptr), "true", false,
       "true"},
      {"the other's translation equals this", Coded("999", kSnomed, nullptr), otherTranslated, "true",
       false, "true"},
      {"without a code on the left", Coded(nullptr, kSnomed, nullptr), Coded("1", kSnomed, nullptr),
       "true", false, "unknown"},
      {"codes compare case-sensitively", Coded("abc", kSnomed, nullptr),
       Coded("ABC", kSnomed, nullptr), "true", false, "unknown"},
  };
  // For the systems, two equal names match even with the OIDs 1.2.3 and 1.2.4, while an OID on one
  // side and just a name on the other give "false". With no system on either side the match is
  // "unknown", and then equal codes such as 42 are not enough for equality.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STREQ(Said(CodeSystemsMatch(CD(c.a), CD(c.b))), c.match);
    // "=" leaves translations out: 999 translated as 123 is not equal to 123, although it implies
    // it.
    EXPECT_EQ(c.a->isEqual(TRef<IOCLAny>(c.b.get())), c.equal);
    EXPECT_STREQ(Said(c.a->_IMPLIES_(CD(c.b))), c.implies);
  }
  // Absent operands and values of another kind.
  auto code = Coded("123", kSnomed, nullptr);
  // An absent operand makes "=" false, because isEqual has two answers, while the three-valued
  // functions below say "unknown". A string "123" is not equal to a CD with that code.
  EXPECT_FALSE(code->isEqual(nullptr));
  EXPECT_FALSE(code->isEqual(TRef<IOCLAny>(S("123").get())));
  EXPECT_STREQ(Said(code->_IMPLIES_(TRef<ICD>())), "unknown");
  EXPECT_STREQ(Said(CodeSystemsMatch(CD(code), TRef<ICD>())), "unknown");
  EXPECT_STREQ(Said(CodedValuesEqual(nullptr, CD(code))), "unknown");
  // The ISO equals goes through the same equality first.
  EXPECT_STREQ(Said(code->equals(TRef<IANY>(Coded("123", kSnomed, "other").get()))), "true");
}

TEST_F(IsoCoded, CSImplicationGoesThroughTheCDsTranslations) {
  // The CD's own code 2 differs from the CS's code 1 in the same system. Just the second
  // translation, SNOMED CT 1, links them, so the Boolean argument of the functions below decides
  // between "true" and "unknown".
  auto cd = Coded("2", kSnomed, nullptr);
  Translate(cd, {Coded("9", kLoinc, nullptr), Coded("1", kSnomed, nullptr)});
  auto cs = Bare("1", kSnomed, nullptr);
  struct Case {
    const char* what;
    TRTTIExtendedBoolean got;
    const char* expected;
  } cases[] = {
      {"CS implies CD through a translation", CSImpliesCD(CS(cs), CD(cd), true), "true"},
      {"not without translations", CSImpliesCD(CS(cs), CD(cd), false), "unknown"},
      {"CS implies CS, same code, no system", CSImpliesCS(CS(cs), CS(Bare("1", nullptr, nullptr))),
       "unknown"},
      {"CS implies CS, code and OID", CSImpliesCS(CS(cs), CS(Bare("1", kSnomed, nullptr))), "true"},
      {"CS implies CS, different codes", CSImpliesCS(CS(cs), CS(Bare("3", kSnomed, nullptr))),
       "unknown"},
      {"CD implies CS through its translation", CDImpliesCS(CD(cd), CS(cs), true), "true"},
      {"CD implies CS, translations not asked", CDImpliesCS(CD(cd), CS(cs), false), "unknown"},
      {"CS and a plain CD of the same code", CSImpliesCD(CS(cs), CD(Coded("1", kSnomed, nullptr)), true),
       "true"},
      {"absent CS", CSImpliesCD(nullptr, CD(cd), true), "unknown"},
  };
  for (const Case& c : cases) EXPECT_STREQ(Said(c.got), c.expected) << c.what;
  // The case without a system above: a CS without one does not match one that names one.
  EXPECT_STREQ(Said(CodeSystemsMatch(CS(cs), CS(Bare("1", nullptr, nullptr)))), "false");
  // Through the interfaces, as rules call them.
  EXPECT_STREQ(Said(cs->_IMPLIES_(CD(cd))), "true");
  EXPECT_STREQ(Said(cd->_IMPLIES_(CS(cs))), "true");
  EXPECT_STREQ(Said(cs->_IMPLIES_(CS(Bare("1", kSnomed, nullptr)))), "true");
  // "=" of a CS is identity.
  EXPECT_TRUE(cs->isEqual(TRef<IOCLAny>(cs.get())));
  // The same code and OID in a second object are still unequal, since for a CS identity decides.
  EXPECT_FALSE(cs->isEqual(TRef<IOCLAny>(Bare("1", kSnomed, nullptr).get())));
  // CSAsCD shares the CS's strings and nothing else.
  TRef<ICD> asCD = CSAsCD(CS(cs));
  // Compares string objects by pointer: the CD refers to the CS's own strings and not to equal
  // copies.
  EXPECT_EQ(asCD->Getcode().get(), cs->Getcode().get());
  EXPECT_EQ(asCD->GetcodeSystem().get(), cs->GetcodeSystem().get());
  EXPECT_FALSE(asCD->Gettranslation());
  EXPECT_FALSE(CSAsCD(nullptr));
  // CDWithTranslations: the CD first, then its translations.
  TRef<ISequence_CD_> all = CDWithTranslations(CD(cd));
  // Three entries: the CD itself with code 2, then its translations 9 and 1 in their order. Index
  // 2 is therefore code 1, whose text is the bare code because it has neither a display name nor a
  // system name.
  ASSERT_EQ(all->GetCount(), 3);
  // The cast gives the IOCLAny pointer of the same object, so that both sides of the identity
  // check have the same type.
  EXPECT_EQ(all->GetItems(0).get(), static_cast<IOCLAny*>(cd.get()));
  EXPECT_EQ(all->GetItems(2)->GetasString(), "1");
  EXPECT_TRUE(HasTranslations(CD(cd)));
  EXPECT_FALSE(HasTranslations(CD(Coded("1", nullptr, nullptr))));
}

// A strategy for one ordered pair of code systems, answering a fixed value.
class TFixedStrategy : public TCodedValueComparator {
 public:
  // The two CS values carry an OID and no code, as they name a system and not a concept. The pair
  // is ordered: `system` is the left side of the implication, `other` the right.
  TFixedStrategy(const char* system, const char* other, TRTTIExtendedBoolean answer)
      : FSystem(TCS::CreateValued(nullptr, S(system), nullptr, nullptr)),
        FOther(TCS::CreateValued(nullptr, S(other), nullptr, nullptr)),
        FAnswer(answer) {}
  TRef<ICS> GetCodeSystemCS() override { return TRef<ICS>(FSystem.get()); }
  TRef<ICS> GetOtherCodeSystemCS() override { return TRef<ICS>(FOther.get()); }
  TRef<IOCLString> GetCodeSystem() override { return FSystem->GetcodeSystem(); }
  TRef<IOCLString> GetCodeSystemName() override { return nullptr; }
  TRef<IOCLString> GetOtherCodeSystem() override { return FOther->GetcodeSystem(); }
  TRef<IOCLString> GetOtherCodeSystemName() override { return nullptr; }
  // Counts the call and notes the left code before it signals Entered, then blocks until Release
  // is ready. Both steps are skipped when the pointers are null. A promise can be set once, so a
  // strategy with Entered set may be asked a single time.
  TRTTIExtendedBoolean ImpliesFast(const TRef<ICD>& a, const TRef<ICD>& other) override {
    ++Calls;
    LastA = a ? a->Getcode()->GetasString() : "";
    if (Entered) Entered->set_value();
    if (Release) Release->wait();
    return FAnswer;
  }

  // Atomic because a comparison may run on another thread, as in the unregistering test.
  std::atomic<int> Calls{0};
  std::string LastA;
  // Entered and Release are borrowed from the test, which must keep them alive while the strategy
  // can still be asked.
  std::promise<void>* Entered = nullptr;
  std::shared_future<void>* Release = nullptr;

 private:
  TRef<TCS> FSystem, FOther;
  TRTTIExtendedBoolean FAnswer;
};

TEST_F(IsoCoded, RegisteredStrategiesDecideAcrossDifferentCodes) {
  TFixedStrategy snomed(kSnomed, kSnomed, rtti_false);
  TFixedStrategy loincToSnomed(kLoinc, kSnomed, rtti_true);
  // The comparator list keeps the pointers of these local objects, so both must be unregistered
  // before the test ends. The list is also shared with the other tests, which expect to find it
  // empty.
  CodedValueComparators().RegisterStrategy(&snomed);
  CodedValueComparators().RegisterStrategy(&loincToSnomed);

  // The SNOMED CT strategy answers false, and the translation that would imply is not asked.
  auto a = Coded("100", kSnomed, nullptr);
  // Without a strategy, 100 would imply 200 through this translation. The strategy's "false" is
  // final, so the translation is not consulted.
  Translate(a, {Coded("200", kSnomed, nullptr)});
  EXPECT_STREQ(Said(a->_IMPLIES_(CD(Coded("200", kSnomed, nullptr)))), "false");
  EXPECT_EQ(snomed.Calls.load(), 1);
  // Equal codes never reach a strategy; "=" never asks one.
  EXPECT_STREQ(Said(a->_IMPLIES_(CD(Coded("100", kSnomed, nullptr)))), "true");
  EXPECT_FALSE(a->isEqual(TRef<IOCLAny>(Coded("200", kSnomed, nullptr).get())));
  // Still one call: neither the implication between equal codes nor "=" has asked the strategy.
  EXPECT_EQ(snomed.Calls.load(), 1);
  // A strategy serves its own direction only.
  EXPECT_STREQ(Said(Coded("1", kLoinc, nullptr)->_IMPLIES_(CD(Coded("2", kSnomed, nullptr)))),
               "true");
  // Only SNOMED CT to SNOMED CT and LOINC to SNOMED CT are registered. Nothing serves SNOMED CT to
  // LOINC, and the answer falls back to "unknown".
  EXPECT_STREQ(Said(Coded("2", kSnomed, nullptr)->_IMPLIES_(CD(Coded("1", kLoinc, nullptr)))),
               "unknown");
  // A CS is asked as a CD of its code.
  EXPECT_STREQ(Said(Bare("7", kLoinc, nullptr)->_IMPLIES_(CS(Bare("8", kSnomed, nullptr)))), "true");
  // The strategy takes CDs, so the CS with code 7 reached it converted, with its code intact.
  EXPECT_EQ(loincToSnomed.LastA, "7");
  TCodedValueComparator* found = nullptr;
  EXPECT_TRUE(CodedValueComparators().FindFirstCompatibleStrategy(
      CS(Bare("7", kLoinc, nullptr)), CD(Coded("8", kSnomed, nullptr)), found));
  EXPECT_EQ(found, &loincToSnomed);
  // Cleared first, so the null check after the failed search shows that a miss leaves the out
  // parameter alone or null, and never at the earlier strategy.
  found = nullptr;
  EXPECT_FALSE(CodedValueComparators().FindFirstCompatibleStrategy(
      CD(Coded("7", kSnomed, nullptr)), CS(Bare("8", kLoinc, nullptr)), found));
  EXPECT_EQ(found, nullptr);

  // The same strategy twice; each unregistration removes one; one too many raises.
  CodedValueComparators().RegisterStrategy(&snomed);
  // Duplicates are kept: snomed, loincToSnomed and snomed again make 3. Two removals leave
  // loincToSnomed at index 0, and the third raises without changing the count.
  EXPECT_EQ(CodedValueComparators().Count(), 3);
  CodedValueComparators().UnRegisterStrategy(&snomed);
  CodedValueComparators().UnRegisterStrategy(&snomed);
  ExpectRaises<Exception>([&] { CodedValueComparators().UnRegisterStrategy(&snomed); },
                          "CodedValueComparator Unregister error: not registered");
  EXPECT_EQ(CodedValueComparators().Count(), 1);
  EXPECT_EQ(CodedValueComparators().GetComparator(0), &loincToSnomed);
  CodedValueComparators().UnRegisterStrategy(&loincToSnomed);
  EXPECT_EQ(CodedValueComparators().Count(), 0);
  // Without strategies, different codes are unknown again.
  EXPECT_STREQ(Said(a->_IMPLIES_(CD(Coded("300", kSnomed, nullptr)))), "unknown");
}

// Unregistering waits for a comparison that is still asking the strategy, so its owner may free
// it as soon as UnRegisterStrategy returns.
TEST_F(IsoCoded, UnregisteringWaitsForAComparisonInProgress) {
  TFixedStrategy strategy(kSnomed, kSnomed, rtti_true);
  std::promise<void> entered;
  std::promise<void> release;
  // ImpliesFast waits through a pointer to this shared future, so `release` and `released` both
  // have to outlive the comparison.
  std::shared_future<void> released = release.get_future().share();
  strategy.Entered = &entered;
  strategy.Release = &released;
  CodedValueComparators().RegisterStrategy(&strategy);

  // Codes 1 and 2 differ within one system, so the comparison must ask the strategy, where it
  // blocks on its own thread.
  auto comparison = std::async(std::launch::async, [] {
    return CDImpliesCD(CD(Coded("1", kSnomed, nullptr)), CD(Coded("2", kSnomed, nullptr)), true);
  });
  // Makes sure the comparison is inside the strategy before unregistering starts. Otherwise the
  // strategy could be gone first, and the comparison would answer "unknown" without ever blocking.
  ASSERT_EQ(entered.get_future().wait_for(TestTimeouts::Short()), std::future_status::ready);
  auto unregistered = std::async(std::launch::async,
                                 [&] { CodedValueComparators().UnRegisterStrategy(&strategy); });
  // A timeout is the expected result here: unregistering must still be waiting while the strategy
  // is held.
  EXPECT_EQ(unregistered.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  release.set_value();
  ASSERT_EQ(unregistered.wait_for(TestTimeouts::Short()), std::future_status::ready);
  // Rethrows on this thread anything UnRegisterStrategy raised on the other one, which the wait
  // alone would not show.
  unregistered.get();
  // The comparison keeps the strategy's answer although the strategy was being unregistered
  // meanwhile.
  EXPECT_EQ(comparison.get(), rtti_true);
  EXPECT_EQ(CodedValueComparators().Count(), 0);
}

// A display name with a value comes first, then code^^system name, then the code alone; the OID
// does not appear. A PQR puts its number in front, as in "2.5 kg", and leaves out whichever part
// is absent.
TEST_F(IsoCoded, TextForms) {
  auto named = Coded("42", kSnomed, "SNOMED-CT");
  named->SetdisplayName(STOf("Heart attack"));
  auto emptyName = Coded("42", nullptr, "SNOMED-CT");
  // The display name exists but has no value, so the text falls back to "42^^SNOMED-CT".
  emptyName->SetdisplayName(STOf(nullptr));
  auto flavoured = Coded("42", nullptr, nullptr);
  flavoured->SetnullFlavor(TRef<INullFlavor>(TNullFlavor::CreateValued("UNK").get()));
  auto pqrNamed = TPQR::CreateValued(OCLNewReal(2.5));
  pqrNamed->SetdisplayName(STOf("units"));
  auto pqrCoded = TPQR::CreateValued(OCLNewReal(2.5));
  pqrCoded->Setcode(S("kg"));
  auto pqrNoValue = MakeRef<TPQR>();
  pqrNoValue->Setcode(S("kg"));
  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  } cases[] = {
      {"display name", named->GetasString(), "Heart attack"},
      {"code and system name", Coded("42", nullptr, "SNOMED-CT")->GetasString(), "42^^SNOMED-CT"},
      {"a display name without value", emptyName->GetasString(), "42^^SNOMED-CT"},
      {"code alone", Coded("42", kSnomed, nullptr)->GetasString(), "42"},
      {"PQR with a display name", pqrNamed->GetasString(), "2.5 units"},
      {"PQR with a code", pqrCoded->GetasString(), "2.5 kg"},
      {"PQR without a code", TPQR::CreateValued(OCLNewReal(2.5))->GetasString(), "2.5"},
      {"PQR without a value", pqrNoValue->GetasString(), "kg"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
  // Neither name nor code, or undefined: the default text of a value.
  EXPECT_EQ(MakeRef<TCD>()->GetasString().rfind("<", 0), 0u);
  // rfind with position 0 tests for a prefix. The null flavour outranks the code: this value has
  // code 42, yet its text starts with "null<".
  EXPECT_EQ(flavoured->GetasString().rfind("null<", 0), 0u);
}

// A look-up service for the registrar, answering as `Mode` says.
enum class TLookupMode { Names, Empty, Fails };
// The look-up object is created through the registrar by class name, so the test has no pointer to
// it and steers it through this global.
std::atomic<TLookupMode> gLookupMode{TLookupMode::Names};

class TTestSnomedLookup : public TebInterfacedObject, public virtual IebIntfSnomedLookup {
 public:
  bool IsConceptAChildOfConceptB(const std::string&, const std::string&) override { return false; }
  std::string LookupDisplayName(const std::string& aConcept) override {
    switch (gLookupMode.load()) {
      case TLookupMode::Names:
        return "name of " + aConcept;
      case TLookupMode::Empty:
        return "";
      case TLookupMode::Fails:
        break;
    }
    // Reached in mode Fails, whose case breaks out of the switch; the two other modes return
    // before it.
    throw Exception("the terminology server did not answer in time");
  }
};

class TRecordingLogger : public TQDLoggerStub {
 public:
  // Keeps just the lines that start with "SNOMED CT", so that other messages logged meanwhile do
  // not shift the indexes checked by the test.
  void SendFmtMsg(const std::string& fmt, const TArgs& args) override {
    std::string line = Format(fmt, args);
    if (line.rfind("SNOMED CT", 0) == 0) Lines.push_back(line);
  }
  std::vector<std::string> Lines;
};

TEST_F(IsoCoded, ConstructorsAndTheSnomedDisplayName) {
  TRef<TCD> local = TCD::CreateLOCAL(S("X1"), S("local"));
  EXPECT_EQ(local->Getcode()->GetasString(), "X1");
  EXPECT_EQ(local->GetcodeSystemName()->GetasString(), "local");
  // A local code is known by its system name alone and gets no OID.
  EXPECT_FALSE(local->GetcodeSystem());
  TRef<TCD> loinc = TCD::CreateLOINC(S("2345-7"));
  EXPECT_EQ(loinc->GetcodeSystem()->GetasString(), "2.16.840.1.113883.6.1");
  EXPECT_EQ(loinc->GetcodeSystemName()->GetasString(), "LOINC");
  TRef<TCD> given = TCD::CreateSNOMED_CD(S("22298006"), S("Heart attack"));
  EXPECT_EQ(given->GetcodeSystem()->GetasString(), "2.16.840.1.113883.6.96");
  EXPECT_EQ(given->GetcodeSystemName()->GetasString(), "SNOMED-CT");
  // A display name handed in by the caller is marked as English; one found by look-up carries no
  // language, as displayOf checks.
  EXPECT_EQ(given->GetdisplayName()->Getlanguage()->GetasString(), "en");
  EXPECT_EQ(given->GetasString(), "Heart attack");
  // The constructors make the class they are asked for.
  TRef<TPQR> asPQR = TCD::CreateLOINC<TPQR>(S("2345-7"));
  // The PQR has no value and no display name, so its text is the code and system name without a
  // number.
  EXPECT_EQ(asPQR->GetasString(), "2345-7^^LOINC");

  auto logger = MakeRef<TRecordingLogger>();
  // The logger stays readable after it is uninstalled below, because the local reference keeps it
  // alive.
  SetQDLogger(TRef<IQDLogger>(logger.get()));
  auto displayOf = [](const char* code) {
    TRef<TCD> made = TCD::CreateFromSNOMED_CT(S(code));
    EXPECT_EQ(made->GetcodeSystem()->GetasString(), "2.16.840.1.113883.6.96");
    EXPECT_FALSE(made->GetdisplayName()->Getlanguage());
    return made->GetdisplayName()->Getvalue()->GetasString();
  };
  // No look-up service: the code is its own display name.
  EXPECT_EQ(displayOf("22298006"), "22298006");
  // The class must be creatable by name before an object made from it can be asked for. Both
  // registrations are process-wide and are undone in reverse order below.
  RegisterCreatableObject<TTestSnomedLookup>("TTestSnomedLookup");
  Registrar().RegisterObject(kSnomedLookupInterface, "TTestSnomedLookup", "ANY",
                             TBaseClass::bcebObject);
  gLookupMode = TLookupMode::Names;
  // The same code as before the registration now gets a name, so the earlier fallback to the code
  // was not kept.
  EXPECT_EQ(displayOf("22298006"), "name of 22298006");
  gLookupMode = TLookupMode::Empty;
  EXPECT_EQ(displayOf("404684003"), "404684003");
  gLookupMode = TLookupMode::Fails;
  // A look-up that raises does not reach the caller: the code becomes the display name, as with an
  // empty answer, and the error goes to the log.
  EXPECT_EQ(displayOf("90006008"), "90006008");
  EXPECT_EQ(LookupSnomedDisplayName("")->GetasString(), "");
  Registrar().UnRegisterObject(kSnomedLookupInterface, "TTestSnomedLookup", "ANY",
                               TBaseClass::bcebObject);
  UnregisterCreatableClass("TTestSnomedLookup");
  SetQDLogger(nullptr);
  ASSERT_GE(logger->Lines.size(), 3u);
  EXPECT_EQ(logger->Lines[0], "SNOMED CT display name of 22298006: no snomed lookup available");
  EXPECT_EQ(logger->Lines[2],
            "SNOMED CT display name of 90006008: Exception: the terminology server did not answer "
            "in time");
}

// A stored coded value reads back with its translations and display name, and compares equal.
TEST_F(IsoCoded, JSONRoundTrip) {
  auto cd = Coded("22298006", kSnomed, "SNOMED-CT");
  cd->SetdisplayName(STOf("Heart attack"));
  Translate(cd, {Coded("I21", "2.16.840.1.113883.6.3", "ICD-10")});
  std::string text = cd->GetasCompactJSON()->GetcompactText();
  // The display name is written as a nested object that names its own type, from which the reader
  // can rebuild an ST.
  EXPECT_NE(text.find(R"("displayName":{"#type":"ST","value":"Heart attack"})"), std::string::npos)
      << text;
  TRef<IRTTIClass> cdClass = OCLRegistry().FindClassByTypeInfo(&ICDDesc);
  // TRef takes its own reference before the temporary returned by OCLCreateFromJSON ends with the
  // statement. A result that is no CD leaves `read` empty, which the next line catches.
  TRef<ICD> read(InterfaceCast<ICD>(OCLCreateFromJSON(ParseJSONText(text), cdClass).get()));
  ASSERT_TRUE(read) << text;
  EXPECT_EQ(read->GetasString(), "Heart attack");
  EXPECT_TRUE(read->isEqual(TRef<IOCLAny>(cd.get())));
  ASSERT_TRUE(read->Gettranslation()) << text;
  ASSERT_EQ(read->Gettranslation()->GetCount(), 1) << text;
  // The translation survived with its code and OID, so it still implies I21 even though this
  // operand leaves out the system name.
  EXPECT_STREQ(Said(read->_IMPLIES_(CD(Coded("I21", "2.16.840.1.113883.6.3", nullptr)))), "true");
  // Writing the value that was read gives the same text again, so nothing was lost, added or
  // reordered on the way.
  EXPECT_EQ(read->GetasCompactJSON()->GetcompactText(), text);
}

TEST_F(IsoCoded, RegisteredCodedClasses) {
  for (const char* name : {"iso_21090_datatypes::CD", "iso_21090_datatypes::CS",
                           "iso_21090_datatypes::PQR"}) {
    TRef<IRTTIClass> found;
    // The search stops at the first registered class of that name, since the loop condition
    // includes !found.
    for (int i = 0; i < OCLRegistry().Count() && !found; ++i)
      if (OCLClassName(OCLRegistry().Items(i).GelloClass) == name)
        found = OCLRegistry().Items(i).GelloClass;
    ASSERT_TRUE(found) << name;
    EXPECT_TRUE(found->GetPropertyByName("code")) << name;
    EXPECT_TRUE(found->Lookup("implies", InterfaceIdOf<IRTTIMethod>())) << name;
  }
  EXPECT_EQ(OCLClassName(MakeRef<TPQR>()->GetInstanceType()), "iso_21090_datatypes::PQR");
  // PQR descends from CD, which is why it inherits the code property and can be made by
  // CreateLOINC<TPQR>.
  EXPECT_EQ(OCLClassName(MakeRef<TPQR>()->GetInstanceType()->GetAncestor()),
            "iso_21090_datatypes::CD");
  EXPECT_EQ(OCLClassName(MakeRef<TCS>()->GetInstanceType()), "iso_21090_datatypes::CS");
}

}  // namespace
}  // namespace halyard
