// Coded values: constructors, text forms, equality and implication, the strategy registry and the
// SNOMED CT display-name look-up.
#include "iso21090/iso_21090_datatypesImpl.h"

#include <algorithm>
#include <mutex>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebIntfSnomedLookupIntf.h"
#include "core/ebLogIntf.h"
#include "core/ebRegistrar.h"
#include "ocl/ebOCLBoolean.h"

namespace halyard {

namespace {

// Answers in three-valued logic whether one coded value equals or implies another, renders coded
// values as text, and looks up SNOMED CT names. An implication runs in stages: identical coding
// gives true, else a registered strategy is asked, and only an unknown answer moves on to the
// translations. The translation helpers call back into the same comparisons with checkTranslations
// off, so the search goes one level deep. The comparisons share one registry of strategies behind
// a reader/writer lock, and a per-thread depth counter lets a strategy make comparisons of its own
// without locking twice.
constexpr const char* kNoSnomedLookup = "no snomed lookup available";
constexpr const char* kSnomedNoName = "the look-up knows no name for it";
constexpr const char* kSnomedNameFailed = "SNOMED CT display name of %s: %s";

// The text of an OCL string field; empty when it is absent.
std::string FieldText(const TRef<IOCLString>& field) {
  return field ? field->GetasString() : std::string();
}

// Null counts as undefined, so unset fields can be passed straight in.
bool Defined(IOCLAny* value) {
  return value && !value->unDefined();
}

// How far this thread is inside comparisons that use the registry (a strategy may compare
// coded values itself).
thread_local int gComparatorUseDepth = 0;

// The steps shared by the four pairs of coded values (CD or CS on either side).
template <class A, class B>
TRTTIExtendedBoolean MatchCodeSystems(const TRef<A>& a, const TRef<B>& b) {
  if (!a || !b) return rtti_unknown;
  TRef<IOCLString> aSystem = a->GetcodeSystem();
  TRef<IOCLString> bSystem = b->GetcodeSystem();
  std::string aSystemText = FieldText(aSystem);
  std::string bSystemText = FieldText(bSystem);
  // The OID is tried first and the name second, so values with different OIDs but the same name
  // still match.
  if (aSystem && bSystem && !aSystemText.empty() && aSystemText == bSystemText) return rtti_true;
  TRef<IOCLString> aName = a->GetcodeSystemName();
  TRef<IOCLString> bName = b->GetcodeSystemName();
  std::string aNameText = FieldText(aName);
  std::string bNameText = FieldText(bName);
  if (aName && bName && !aNameText.empty() && aNameText == bNameText) return rtti_true;
  // No pair matched here, so any text left means at least one side names a system. An OID "1.2" on
  // one side against only a name "X" on the other gives false; four empty texts give unknown.
  if (!aSystemText.empty() || !bSystemText.empty() || !aNameText.empty()) return rtti_false;
  return bNameText.empty() ? rtti_unknown : rtti_false;
}

// One object, or both with a code, equal code texts and matching code systems.
template <class A, class B>
bool SameCoding(const TRef<A>& a, const TRef<B>& b) {
  // A and B may be different interface types, so both pointers are brought to IInterface before
  // comparing. Identity is enough even for a value without a code. Both references must be
  // non-null, because the lines below dereference them; the callers check this first.
  if (static_cast<IInterface*>(a.get()) == static_cast<IInterface*>(b.get())) return true;
  TRef<IOCLString> aCode = a->Getcode();
  TRef<IOCLString> bCode = b->Getcode();
  // Equal codes alone do not suffice: code "A" on both sides with no system named gives unknown
  // from CodeSystemsMatch, and so false here.
  return aCode && bCode && aCode->GetasString() == bCode->GetasString() &&
         CodeSystemsMatch(a, b) == rtti_true;
}

// What the registry's strategy for the pair answers for the two CDs; unknown without one.
template <class A, class B>
TRTTIExtendedBoolean AskStrategy(const TRef<A>& a, const TRef<B>& b, const TRef<ICD>& aCD,
                                 const TRef<ICD>& otherCD) {
  TCodedValueComparatorRegistry& registry = CodedValueComparators();
  // Must live until ImpliesFast returns. The guard inside FindFirstCompatibleStrategy ends with
  // that call, and without this outer one the strategy could be unregistered and destroyed before
  // it is asked.
  TCodedValueComparatorRegistry::TUseGuard guard(registry);
  TCodedValueComparator* strategy = nullptr;
  if (!registry.FindFirstCompatibleStrategy(a, b, strategy)) return rtti_unknown;
  // The strategy was chosen with the original operands but takes only CDs, so a CS operand arrives
  // here as its CSAsCD copy.
  return strategy->ImpliesFast(aCD, otherCD);
}

TRef<ISequence_CD_> TranslationsOf(const TRef<ICD>& aCD) {
  return aCD ? aCD->Gettranslation() : nullptr;
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// SNOMED CT display names

TRef<IOCLString> LookupSnomedDisplayName(const std::string& code) {
  std::string reason;
  try {
    TRef<IebIntfSnomedLookup> lookup = Supports<IebIntfSnomedLookup>(
        Registrar().CreateObject(kSnomedLookupInterface, "ANY", true));
    if (!lookup) {
      reason = kNoSnomedLookup;
    } else {
      std::string name = lookup->LookupDisplayName(code);
      // The only exit that returns a looked-up name. An empty name is treated as a failure, so it
      // drops through to the logging below.
      if (!name.empty()) return OCLNewString(name);
      reason = kSnomedNoName;
    }
  } catch (const Exception& e) {
    reason = Format("%s: %s", {e.ClassName(), e.Message()});
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    // std::exception has no ClassName, so a fixed word fills that place in the reason.
    reason = Format("%s: %s", {"Exception", e.what()});
  }
  // All failures meet here. Code "123" without a service logs "SNOMED CT display name of 123: no
  // snomed lookup available" and returns "123".
  QDLogger().SendFmtMsg(kSnomedNameFailed, {code, reason});
  return OCLNewString(code);
}

// ----------------------------------------------------------------------------------------------
// CD, CS, PQR

TRef<IST> TCD::NewST(const TRef<IOCLString>& language, const TRef<IOCLString>& value) {
  auto made = MakeRef<TST>();
  made->Setlanguage(language);
  made->Setvalue(value);
  return TRef<IST>(made.get());
}

// An undefined or empty display name falls through to the code: code "A1" with system name "Local"
// gives "A1^^Local". Fcode and FcodeSystemName are read directly, so the GetasString methods call
// EnsureLoaded before coming here.
std::string TCD::CodedText() {
  std::string text;
  TRef<IST> name = GetdisplayName();
  if (Defined(name.get())) {
    TRef<IOCLString> value = name->Getvalue();
    if (Defined(value.get())) text = value->GetasString();
  }
  if (!text.empty()) return text;
  if (!Defined(Fcode.get())) return text;
  if (Defined(FcodeSystemName.get()))
    return Fcode->GetasString() + "^^" + FcodeSystemName->GetasString();
  return Fcode->GetasString();
}

std::string TCD::GetasString() {
  if (!Loaded()) EnsureLoaded();
  if (unDefined()) return TOCLAny::GetasString();
  std::string text = CodedText();
  // A defined code whose own text is empty does not get the default text; the empty text is
  // returned as it is.
  if (text.empty() && !Defined(Fcode.get())) return TOCLAny::GetasString();
  return text;
}

// Unknown becomes false here, since a bool has no third state; a value that is not an ICD is false
// too.
bool TCD::isEqual(const TRef<IOCLAny>& other) {
  TRef<ICD> cd = Supports<ICD>(other);
  return cd && CodedValuesEqual(TRef<ICD>(this), cd) == rtti_true;
}

TRef<IBL> TCD::_IMPLIES_(const TRef<ICS>& other) {
  return TBL::BooleanValue(CDImpliesCS(TRef<ICD>(this), other, true));
}

TRef<IBL> TCD::_IMPLIES_(const TRef<ICD>& other) {
  return TBL::BooleanValue(CDImpliesCD(TRef<ICD>(this), other, true));
}

TRef<IBL> TCS::_IMPLIES_(const TRef<ICS>& other) {
  return TBL::BooleanValue(CSImpliesCS(TRef<ICS>(this), other));
}

// A CS brings no translations of its own, but the CD on the right may, hence the flag that the
// CS-to-CS form does without.
TRef<IBL> TCS::_IMPLIES_(const TRef<ICD>& other) {
  return TBL::BooleanValue(CSImpliesCD(TRef<ICS>(this), other, true));
}

std::string TPQR::GetasString() {
  if (!Loaded()) EnsureLoaded();
  if (unDefined()) return TOCLAny::GetasString();
  // Without a number the value reads like a plain CD.
  if (!Fvalue) return TCD::GetasString();
  std::string value = Fvalue->GetasString();
  std::string coded = CodedText();
  if (!coded.empty()) return value + " " + coded;
  // Reached only when the coded text is empty. A code object that is present but undefined still
  // adds its own text after the blank; with no code object the number stands alone.
  if (Fcode) return value + " " + Fcode->GetasString();
  return value;
}

// ----------------------------------------------------------------------------------------------
// The strategy registry

TRef<IOCLBoolean> TCodedValueComparator::Implies(const TRef<ICD>&, const TRef<ICD>&) {
  return TOCLBoolean::BooleanValue(rtti_unknown);
}

// A strategy that does not override this leaves the question open, so the comparison goes on to
// the translations.
TRTTIExtendedBoolean TCodedValueComparator::ImpliesFast(const TRef<ICD>&, const TRef<ICD>&) {
  return rtti_unknown;
}

// FLocked is settled before the depth is raised, so only the outermost guard on a thread locks;
// locking a std::shared_mutex again on a thread that already holds it is undefined. The depth is
// counted per thread, not per registry, which relies on all comparisons using the one from
// CodedValueComparators().
TCodedValueComparatorRegistry::TUseGuard::TUseGuard(TCodedValueComparatorRegistry& registry)
    : FRegistry(registry), FLocked(gComparatorUseDepth == 0) {
  if (FLocked) FRegistry.FLock.lock_shared();
  ++gComparatorUseDepth;
}

// Must run on the thread that constructed the guard, because both the depth and the lock belong to
// that thread.
TCodedValueComparatorRegistry::TUseGuard::~TUseGuard() {
  --gComparatorUseDepth;
  if (FLocked) FRegistry.FLock.unlock_shared();
}

// The exclusive lock waits until every comparison holding the shared lock has finished.
void TCodedValueComparatorRegistry::RegisterStrategy(TCodedValueComparator* aCodedValueComparator) {
  std::unique_lock<std::shared_mutex> lock(FLock);
  FList.push_back(aCodedValueComparator);
}

void TCodedValueComparatorRegistry::UnRegisterStrategy(
    TCodedValueComparator* aCodedValueComparator) {
  std::unique_lock<std::shared_mutex> lock(FLock);
  auto found = std::find(FList.begin(), FList.end(), aCodedValueComparator);
  if (found == FList.end()) throw Exception(kComparatorNotRegistered);
  // Only one entry goes: a strategy registered twice is still found after one removal.
  FList.erase(found);
}

template <class A, class B>
bool TCodedValueComparatorRegistry::FindFirstCompatibleStrategy(
    const TRef<A>& a, const TRef<B>& other, TCodedValueComparator*& aStrategy) {
  // Takes no lock when called from AskStrategy, whose guard is already open. Any other caller
  // needs its own TUseGuard around both this call and its use of the returned pointer.
  TUseGuard guard(*this);
  const std::size_t count = FList.size();
  for (std::size_t i = 0; i < count; ++i) {
    TCodedValueComparator* strategy = FList[i];
    if (!strategy) continue;
    // Unknown is not a match, so an operand that names no code system never finds a strategy. The
    // pair is ordered: a strategy from X to Y is not found for Y to X.
    if (CodeSystemsMatch(a, strategy->GetCodeSystemCS()) == rtti_true &&
        CodeSystemsMatch(other, strategy->GetOtherCodeSystemCS()) == rtti_true) {
      aStrategy = strategy;
      return true;
    }
  }
  return false;
}

// The template's body is in this source file, so other sources can link only against the four
// combinations instantiated here.
template bool TCodedValueComparatorRegistry::FindFirstCompatibleStrategy(
    const TRef<ICD>&, const TRef<ICD>&, TCodedValueComparator*&);
template bool TCodedValueComparatorRegistry::FindFirstCompatibleStrategy(
    const TRef<ICD>&, const TRef<ICS>&, TCodedValueComparator*&);
template bool TCodedValueComparatorRegistry::FindFirstCompatibleStrategy(
    const TRef<ICS>&, const TRef<ICD>&, TCodedValueComparator*&);
template bool TCodedValueComparatorRegistry::FindFirstCompatibleStrategy(
    const TRef<ICS>&, const TRef<ICS>&, TCodedValueComparator*&);

// The lock ends on return, so an index taken from an earlier Count() may be out of range by now
// and raise EListError.
TCodedValueComparator* TCodedValueComparatorRegistry::GetComparator(int index) {
  TUseGuard guard(*this);
  if (index < 0 || static_cast<std::size_t>(index) >= FList.size())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FList[index];
}

int TCodedValueComparatorRegistry::Count() {
  TUseGuard guard(*this);
  return static_cast<int>(FList.size());
}

TCodedValueComparatorRegistry& CodedValueComparators() {
  static TCodedValueComparatorRegistry registry;
  return registry;
}

// ----------------------------------------------------------------------------------------------
// Comparisons

TRTTIExtendedBoolean CodeSystemsMatch(const TRef<ICD>& a, const TRef<ICD>& b) {
  return MatchCodeSystems(a, b);
}
TRTTIExtendedBoolean CodeSystemsMatch(const TRef<ICD>& a, const TRef<ICS>& b) {
  return MatchCodeSystems(a, b);
}
TRTTIExtendedBoolean CodeSystemsMatch(const TRef<ICS>& a, const TRef<ICS>& b) {
  return MatchCodeSystems(a, b);
}
TRTTIExtendedBoolean CodeSystemsMatch(const TRef<ICS>& a, const TRef<ICD>& b) {
  return MatchCodeSystems(a, b);
}

bool HasTranslations(const TRef<ICD>& aCD) {
  TRef<ISequence_CD_> translations = TranslationsOf(aCD);
  return translations && translations->GetCount() > 0;
}

TRef<ISequence_CD_> CDWithTranslations(const TRef<ICD>& aCD) {
  auto made = MakeRef<TSequence_CD_>();
  // The CD itself goes first, so its own coding is tried before its translations.
  made->Add(TRef<IOCLAny>(aCD.get()));
  if (TRef<ISequence_CD_> translations = TranslationsOf(aCD)) {
    const int count = translations->GetCount();
    for (int i = 0; i < count; ++i) made->Add(translations->GetItems(i));
  }
  return TRef<ISequence_CD_>(made.get());
}

// Lets a CS operand be handed to strategies. Only these four fields are set, so no translations or
// display name are carried over.
TRef<ICD> CSAsCD(const TRef<ICS>& aCS) {
  if (!aCS) return nullptr;
  auto made = MakeRef<TCD>();
  made->Setcode(aCS->Getcode());
  made->SetcodeSystem(aCS->GetcodeSystem());
  made->SetcodeSystemName(aCS->GetcodeSystemName());
  made->SetcodeSystemVersion(aCS->GetcodeSystemVersion());
  return TRef<ICD>(made.get());
}

TRTTIExtendedBoolean CodedValuesEqual(const TRef<ICD>& aCD, const TRef<ICD>& other) {
  if (!aCD || !other) return rtti_unknown;
  // Different codes may still mean the same thing, so a failed match is reported as unknown.
  return SameCoding(aCD, other) ? rtti_true : rtti_unknown;
}

TRTTIExtendedBoolean CDImpliesCD(const TRef<ICD>& aCD, const TRef<ICD>& other,
                                 bool checkTranslations) {
  if (!aCD || !other) return rtti_unknown;
  TRTTIExtendedBoolean result =
      SameCoding(aCD, other) ? rtti_true : AskStrategy(aCD, other, aCD, other);
  // A strategy's false is final; only unknown reaches the translations. Without any translations
  // the lists would hold just the pair already asked, so the search is skipped.
  if (checkTranslations && result == rtti_unknown &&
      (HasTranslations(aCD) || HasTranslations(other)))
    result = AnyCDImpliesAnyCD(CDWithTranslations(aCD), CDWithTranslations(other));
  return result;
}

// The first definite answer wins, even a false one. For A with translation T and B with
// translation U the order is A-B, A-U, T-B, T-U; if A-U answers false, the T pairs are never
// asked. An item that is not an ICD yields unknown and is passed over.
TRTTIExtendedBoolean AnyCDImpliesAnyCD(const TRef<ISequence_CD_>& aList,
                                       const TRef<ISequence_CD_>& otherList) {
  if (!aList || !otherList) return rtti_unknown;
  const int count = aList->GetCount();
  const int otherCount = otherList->GetCount();
  for (int i = 0; i < count; ++i) {
    TRef<ICD> x = Supports<ICD>(aList->GetItems(i));
    for (int j = 0; j < otherCount; ++j) {
      TRTTIExtendedBoolean answer =
          CDImpliesCD(x, Supports<ICD>(otherList->GetItems(j)), false);
      if (answer != rtti_unknown) return answer;
    }
  }
  return rtti_unknown;
}

TRTTIExtendedBoolean CDImpliesCS(const TRef<ICD>& aCD, const TRef<ICS>& other,
                                 bool checkTranslations) {
  if (!aCD || !other) return rtti_unknown;
  TRTTIExtendedBoolean result =
      SameCoding(aCD, other) ? rtti_true : AskStrategy(aCD, other, aCD, CSAsCD(other));
  // Only the left side is expanded, as a CS has no translations.
  if (checkTranslations && result == rtti_unknown && HasTranslations(aCD))
    result = AnyCDImpliesCS(CDWithTranslations(aCD), other);
  return result;
}

TRTTIExtendedBoolean AnyCDImpliesCS(const TRef<ISequence_CD_>& aList, const TRef<ICS>& other) {
  if (!aList) return rtti_unknown;
  const int count = aList->GetCount();
  for (int i = 0; i < count; ++i) {
    TRTTIExtendedBoolean answer = CDImpliesCS(Supports<ICD>(aList->GetItems(i)), other, false);
    if (answer != rtti_unknown) return answer;
  }
  return rtti_unknown;
}

TRTTIExtendedBoolean CSImpliesCD(const TRef<ICS>& aCS, const TRef<ICD>& other,
                                 bool checkTranslations) {
  if (!aCS || !other) return rtti_unknown;
  TRTTIExtendedBoolean result =
      SameCoding(aCS, other) ? rtti_true : AskStrategy(aCS, other, CSAsCD(aCS), other);
  if (checkTranslations && result == rtti_unknown) result = CSImpliesAnyTranslation(aCS, other);
  return result;
}

// Goes through the translations alone, since CSImpliesCD has already asked about the CD itself. A
// missing or empty list gives unknown, so the caller needs no HasTranslations test.
TRTTIExtendedBoolean CSImpliesAnyTranslation(const TRef<ICS>& aCS, const TRef<ICD>& other) {
  TRef<ISequence_CD_> translations = TranslationsOf(other);
  if (!translations) return rtti_unknown;
  const int count = translations->GetCount();
  for (int i = 0; i < count; ++i) {
    TRTTIExtendedBoolean answer =
        CSImpliesCD(aCS, Supports<ICD>(translations->GetItems(i)), false);
    if (answer != rtti_unknown) return answer;
  }
  return rtti_unknown;
}

TRTTIExtendedBoolean CSImpliesCS(const TRef<ICS>& aCS, const TRef<ICS>& other) {
  if (!aCS || !other) return rtti_unknown;
  if (SameCoding(aCS, other)) return rtti_true;
  // Neither side has translations to fall back on, so the strategy's answer is the last word.
  return AskStrategy(aCS, other, CSAsCD(aCS), CSAsCD(other));
}

}  // namespace halyard
