// Coded values: CD, CS and PQR with their constructors for local, LOINC and SNOMED CT codes and
// their text forms; equality and implication of coded values, three-valued, with the registry of
// comparison strategies that decides across different codes. Included by
// iso21090/iso_21090_datatypesImpl.h after ANY and the quantities.
#pragma once

#include <shared_mutex>
#include <string>
#include <vector>

namespace halyard {

inline constexpr const char* kLOINCCodeSystem = "2.16.840.1.113883.6.1";
inline constexpr const char* kLOINCCodeSystemName = "LOINC";
inline constexpr const char* kSNOMEDCTCodeSystem = "2.16.840.1.113883.6.96";
inline constexpr const char* kSNOMEDCTCodeSystemName = "SNOMED-CT";
inline constexpr const char* kComparatorNotRegistered =
    "CodedValueComparator Unregister error: not registered";

// The display name of SNOMED CT code `code` from the registrar's look-up service
// ("IebIntfSnomedLookup", mode "ANY"). A text in every case: the code itself when there is no
// look-up service, when it knows no name for the code or when it fails (a server that does not
// answer within the look-up's own time-out included); the reason goes to the diagnostic logger.
TRef<IOCLString> LookupSnomedDisplayName(const std::string& code);

class TCD : public TCDGen<TANY, TCD> {
 public:
  // code and codeSystemName; no code-system OID.
  template <class Made = TCD>
  static TRef<Made> CreateLOCAL(const TRef<IOCLString>& localCode,
                                const TRef<IOCLString>& codeSystemName) {
    auto made = MakeRef<Made>();
    made->Fcode = localCode;
    made->FcodeSystemName = codeSystemName;
    return made;
  }
  // The code in LOINC ("2.16.840.1.113883.6.1", "LOINC").
  template <class Made = TCD>
  static TRef<Made> CreateLOINC(const TRef<IOCLString>& loincCode) {
    auto made = MakeRef<Made>();
    made->Fcode = loincCode;
    made->FcodeSystem = OCLNewString(kLOINCCodeSystem);
    made->FcodeSystemName = OCLNewString(kLOINCCodeSystemName);
    return made;
  }
  // The code in SNOMED CT with the look-up's display name (LookupSnomedDisplayName: the code's
  // text when there is none), as an ST without language.
  template <class Made = TCD>
  static TRef<Made> CreateFromSNOMED_CT(const TRef<IOCLString>& snomedCode) {
    auto made = MakeSNOMED<Made>(snomedCode);
    made->FdisplayName =
        NewST(nullptr, LookupSnomedDisplayName(snomedCode ? snomedCode->GetasString() : ""));
    return made;
  }
  // The code in SNOMED CT with the given display text, in language "en".
  template <class Made = TCD>
  static TRef<Made> CreateSNOMED_CD(const TRef<IOCLString>& snomedCode,
                                    const TRef<IOCLString>& displayText) {
    auto made = MakeSNOMED<Made>(snomedCode);
    made->FdisplayName = NewST(OCLNewString("en"), displayText);
    return made;
  }

  // The display name's value when it has one, else the code (with "^^" and the code-system
  // name when there is one); the default text of a value without either, or undefined.
  std::string GetasString() override;
  // True exactly when `other` is a coded value equal to this one (CodedValuesEqual).
  bool isEqual(const TRef<IOCLAny>& other) override;
  TRef<IBL> _IMPLIES_(const TRef<ICS>& other) override;
  TRef<IBL> _IMPLIES_(const TRef<ICD>& other) override;

 protected:
  // The text the forms above show for the display name or the code; empty without either.
  std::string CodedText();

 private:
  static TRef<IST> NewST(const TRef<IOCLString>& language, const TRef<IOCLString>& value);
  template <class Made>
  static TRef<Made> MakeSNOMED(const TRef<IOCLString>& snomedCode) {
    auto made = MakeRef<Made>();
    made->Fcode = snomedCode;
    made->FcodeSystem = OCLNewString(kSNOMEDCTCodeSystem);
    made->FcodeSystemName = OCLNewString(kSNOMEDCTCodeSystemName);
    return made;
  }
};

// A bare code; "=" is identity.
class TCS : public TCSGen<TANY, TCS> {
 public:
  TRef<IBL> _IMPLIES_(const TRef<ICS>& other) override;
  TRef<IBL> _IMPLIES_(const TRef<ICD>& other) override;
};

// A coded value with a number.
class TPQR : public TPQRGen<TCD, TPQR> {
 public:
  // The value's text, then a blank and the coded text when there is one.
  std::string GetasString() override;
};

// A comparison strategy for one ordered pair of code systems: asked whether a CD of the first
// implies a CD of the second when their codes differ. Owned by whoever registers it; it must
// outlive its registration.
class TCodedValueComparator {
 public:
  virtual ~TCodedValueComparator() = default;
  // The code system of the first and of the second operand, as a CS whose codeSystem and/or
  // codeSystemName name it.
  virtual TRef<ICS> GetCodeSystemCS() = 0;
  virtual TRef<ICS> GetOtherCodeSystemCS() = 0;
  virtual TRef<IOCLString> GetCodeSystem() = 0;
  virtual TRef<IOCLString> GetCodeSystemName() = 0;
  virtual TRef<IOCLString> GetOtherCodeSystem() = 0;
  virtual TRef<IOCLString> GetOtherCodeSystemName() = 0;
  // The OCL Boolean of the implication; unknown here.
  virtual TRef<IOCLBoolean> Implies(const TRef<ICD>& aCD, const TRef<ICD>& other);
  // Whether aCD implies other (both of this strategy's code systems); unknown when it cannot
  // tell. The comparisons ask this one.
  virtual TRTTIExtendedBoolean ImpliesFast(const TRef<ICD>& aCD, const TRef<ICD>& other);
};

// The process's comparison strategies in registration order (not owned). A comparison holds the
// registry's shared lock while it finds and asks a strategy, so once UnRegisterStrategy has
// returned no comparison is still using that strategy. A strategy must not register or
// unregister strategies from inside its own operations.
class TCodedValueComparatorRegistry {
 public:
  // Appends the strategy; the same one may be appended twice.
  void RegisterStrategy(TCodedValueComparator* aCodedValueComparator);
  // Removes its first occurrence; raises "CodedValueComparator Unregister error: not
  // registered" when there is none.
  void UnRegisterStrategy(TCodedValueComparator* aCodedValueComparator);
  // The first strategy whose first code system matches `a` and second matches `other` (rtti_true
  // of CodeSystemsMatch for both), in registration order; false and aStrategy unchanged when
  // none. For A and B each ICD or ICS.
  template <class A, class B>
  bool FindFirstCompatibleStrategy(const TRef<A>& a, const TRef<B>& other,
                                   TCodedValueComparator*& aStrategy);
  TCodedValueComparator* GetComparator(int index);
  int Count();

  // Held (shared) by a comparison while it finds and asks a strategy; re-entered by a
  // strategy's own comparisons on the same thread without locking again.
  class TUseGuard {
   public:
    explicit TUseGuard(TCodedValueComparatorRegistry& registry);
    ~TUseGuard();
    TUseGuard(const TUseGuard&) = delete;
    TUseGuard& operator=(const TUseGuard&) = delete;

   private:
    TCodedValueComparatorRegistry& FRegistry;
    bool FLocked;
  };

 private:
  std::shared_mutex FLock;
  std::vector<TCodedValueComparator*> FList;
};

// The one registry, made on first use.
TCodedValueComparatorRegistry& CodedValueComparators();

// Whether two coded values name the same code system: rtti_true when both carry the same
// non-empty OID, or else the same non-empty name (so an OID never matches a name); rtti_false
// when either names a system otherwise; rtti_unknown when neither names one or one is absent.
TRTTIExtendedBoolean CodeSystemsMatch(const TRef<ICD>& a, const TRef<ICD>& b);
TRTTIExtendedBoolean CodeSystemsMatch(const TRef<ICD>& a, const TRef<ICS>& b);
TRTTIExtendedBoolean CodeSystemsMatch(const TRef<ICS>& a, const TRef<ICS>& b);
TRTTIExtendedBoolean CodeSystemsMatch(const TRef<ICS>& a, const TRef<ICD>& b);

// Equality of coded values: rtti_true for one object or equal codes in matching code systems,
// otherwise rtti_unknown (never false; translations take no part).
TRTTIExtendedBoolean CodedValuesEqual(const TRef<ICD>& aCD, const TRef<ICD>& other);
// Implication: one object or equal codes in matching systems imply; otherwise the registry's
// strategy for the pair decides, and while the answer is unknown the translations are tried
// (when checkTranslations is set).
TRTTIExtendedBoolean CDImpliesCD(const TRef<ICD>& aCD, const TRef<ICD>& other,
                                 bool checkTranslations);
TRTTIExtendedBoolean AnyCDImpliesAnyCD(const TRef<ISequence_CD_>& aList,
                                       const TRef<ISequence_CD_>& otherList);
TRTTIExtendedBoolean CDImpliesCS(const TRef<ICD>& aCD, const TRef<ICS>& other,
                                 bool checkTranslations);
TRTTIExtendedBoolean AnyCDImpliesCS(const TRef<ISequence_CD_>& aList, const TRef<ICS>& other);
TRTTIExtendedBoolean CSImpliesCD(const TRef<ICS>& aCS, const TRef<ICD>& other,
                                 bool checkTranslations);
TRTTIExtendedBoolean CSImpliesAnyTranslation(const TRef<ICS>& aCS, const TRef<ICD>& other);
TRTTIExtendedBoolean CSImpliesCS(const TRef<ICS>& aCS, const TRef<ICS>& other);

// Whether the CD has at least one translation.
bool HasTranslations(const TRef<ICD>& aCD);
// A new Sequence(CD): the CD, then its translations in order.
TRef<ISequence_CD_> CDWithTranslations(const TRef<ICD>& aCD);
// A new CD sharing the CS's code, codeSystem, codeSystemName and codeSystemVersion; null for null.
TRef<ICD> CSAsCD(const TRef<ICS>& aCS);

}  // namespace halyard
