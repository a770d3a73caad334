// Drug-drug and drug-allergy interaction checks against the drug database: one virtual-table
// query per check, its rows read into pairs or allergy lines, the short texts the status bar shows
// and the XHTML report pages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"

namespace halyard {

class TdmVQQ;
class TXMLNode;

inline constexpr const char* kInteractionCheckingNotSupported =
    "Interaction checking not supported";
inline constexpr const char* kAllergyInteractionCheckingNotSupported =
    "Allergy interaction checking not supported.";
inline constexpr const char* kNoInteractions = "No Interactions";
inline constexpr const char* kExclusionWarningFormat = " [Warning: %s not included].";
inline constexpr const char* kOneLesserInteraction =
    "There is 1 interaction of a lesser severity level than currently selected.";
inline constexpr const char* kLesserInteractionsFormat =
    "There are %d interactions of a lesser severity level than currently selected.";
inline constexpr const char* kUnknownInteractionName = "Unknown";
inline constexpr const char* kDrugInteractionsNotCheckedFormat =
    "Drug interactions could not be checked: %s";
inline constexpr const char* kAllergyInteractionsNotCheckedFormat =
    "Allergy interactions could not be checked: %s";
inline constexpr const char* kDrugInteractionQuery = "MIMS_Interactions";
inline constexpr const char* kAllergyInteractionQuery = "MIMS_Allergy_Interactions";
inline constexpr const char* kInteractionDetailsRow = "MIMS_INTERACTION_DETAILS";
inline constexpr const char* kInteractionActionsRow = "MIMS_INTERACTION_ACTIONS";
inline constexpr const char* kAllergyInteractionsRow = "MIMS_ALLERGY_INTERACTIONS";
inline constexpr const char* kSeverityCodingSystem = "MIMS_SEVERITY";
inline constexpr const char* kLikelihoodCodingSystem = "MIMS_LIKELYHOOD";
// The drug count a failed check reports: the list was not checked, which is not "none found".
inline constexpr std::int32_t kInteractionsNotChecked = -1;

// The style sheet of the report pages, lines joined by CR LF.
const std::string& InteractionPageStyleSheet();

// One drug-drug check. Execute raises when the exchange or the reply fails; the checker then
// reports itself not checked until a later Execute succeeds.
class IDrugInteractionChecker : public virtual IInterface {
 public:
  // interactionCount: the pairs reported; kInteractionsNotChecked when it raises.
  virtual void Execute(std::int32_t& interactionCount) = 0;
  virtual void BriefInteractionList(TStringList& list) = 0;
  // The lines of the last Execute (made once per Execute).
  virtual const TStringList& GetInteractionsList() = 0;
  virtual std::string BriefInteractionString() = 0;
  virtual std::string ExclusionListString() = 0;
  virtual std::string GetasHTML() = 0;
  virtual std::int32_t GetMaxInteractionsCount() = 0;
  // Whether the last Execute failed, and the warning the display shows for it ("" otherwise).
  virtual bool GetNotChecked() = 0;
  virtual std::string NotCheckedWarning() = 0;
  // Every name left out of the check: the caller's excluded drugs, then the packs without a code.
  virtual TStringList ExcludedList() = 0;
};

// One check of the medicines against the patient's allergies; Execute may raise (the checker is
// then not checked), and the results are read after it.
class IAllergyInteractionChecker : public virtual IInterface {
 public:
  virtual std::int32_t Execute() = 0;
  virtual std::string GetInteractionString() = 0;
  virtual std::string GetasHTML() = 0;
  virtual std::string ExclusionListString() = 0;
  virtual const TStringList& GetInteractionsList() = 0;
  virtual bool GetNotChecked() = 0;
  virtual std::string NotCheckedWarning() = 0;
  // Every name left out of the check: the caller's excluded drugs, then the packs and the
  // allergies without a code.
  virtual TStringList ExcludedList() = 0;
};

// The names of the packs that have no "PK" code, and of the allergies whose allergen has no
// identifier: neither can be checked, so each is named as left out (added to `names` unless
// already there). Null lists add nothing.
void AddUncodedPackNames(const TRef<IRxPackList>& packs, TStringList& names);
void AddUncodedAllergyNames(const TRef<IQDAllergies>& allergies, TStringList& names);

// The failure state both checkers share.
class TInteractionCheckState {
 public:
  explicit TInteractionCheckState(const char* warningFormat) : FWarningFormat(warningFormat) {}
  void Succeeded() {
    FNotChecked = false;
    FReason.clear();
  }
  void Failed(std::string reason) {
    FNotChecked = true;
    FReason = std::move(reason);
  }
  bool NotChecked() const { return FNotChecked; }
  std::string Warning() const;

 private:
  const char* FWarningFormat;
  bool FNotChecked = false;
  std::string FReason;
};

// ---- Drug-drug checks

// Without a drug database: nothing is checked.
class TebDrugInteractionChecker : public TebInterfacedObject, public virtual IDrugInteractionChecker {
 public:
  TebDrugInteractionChecker();
  ~TebDrugInteractionChecker() override;

  // Owned by the caller; null for none.
  const TStringList* GetExcludedDrugs() const { return FExcludedDrugs; }
  void SetExcludedDrugs(const TStringList* value) { FExcludedDrugs = value; }

  const TStringList& GetInteractionsList() override;
  std::string GetasHTML() override;
  void Execute(std::int32_t& interactionCount) override;
  void BriefInteractionList(TStringList& list) override;
  std::string BriefInteractionString() override;
  std::string ExclusionListString() override;
  std::int32_t GetMaxInteractionsCount() override { return FMaxInteractionsCount; }
  bool GetNotChecked() override { return FState.NotChecked(); }
  std::string NotCheckedWarning() override { return FState.Warning(); }
  TStringList ExcludedList() override;

 protected:
  TStringList& InteractionLines();

  const TStringList* FExcludedDrugs = nullptr;
  // Packs left out of the last Execute for want of a code.
  TStringList FUncodedDrugs;
  std::unique_ptr<TStringList> FInteractionsList;
  std::int32_t FMaxInteractionsCount = 0;
  TInteractionCheckState FState{kDrugInteractionsNotCheckedFormat};
};

// One interaction of a pair (a "MIMS_INTERACTION_DETAILS" row).
class TebDrugInteractionDetail {
 public:
  TebDrugInteractionDetail();
  // Raises EAssertionFailed "Wrong RDT Type" for another kind of row.
  void ReadData(const std::vector<std::string>& row, bool checkOnGenerics);

  const std::string& HTML_References() const { return FHTML_References; }
  const std::string& Interaction_Text() const { return FInteraction_Text; }
  const TRef<IHL7CE>& LikelyHood() const { return FLikelyHood; }
  const TRef<IHL7CE>& Severity() const { return FSeverity; }
  const std::string& Text() const { return FText; }
  const std::string& GenericCode1() const { return FGenericCode1; }
  const std::string& GenericCode2() const { return FGenericCode2; }
  const std::string& Generic1() const { return FGeneric1; }
  const std::string& Generic2() const { return FGeneric2; }

 private:
  std::string FHTML_References;
  std::string FInteraction_Text;
  TRef<IHL7CE> FLikelyHood;
  TRef<IHL7CE> FSeverity;
  std::string FText;
  std::string FGenericCode1;
  std::string FGenericCode2;
  std::string FGeneric1;
  std::string FGeneric2;
};

// A suggested action of a pair (a "MIMS_INTERACTION_ACTIONS" row).
class TebDrugInteractionAction {
 public:
  // Raises EAssertionFailed "Incorrect RDT segment" for another kind of row.
  void ReadData(const std::vector<std::string>& row, bool checkOnGenerics);

  const std::string& Code() const { return FCode; }
  const std::string& Text() const { return FText; }
  const std::string& GenericCode1() const { return FGenericCode1; }
  const std::string& GenericCode2() const { return FGenericCode2; }

 private:
  std::string FCode;
  std::string FText;
  std::string FGenericCode1;
  std::string FGenericCode2;
};

// Two drugs of the checked list and what the database says of them together.
class TebDrugInteractionPair {
 public:
  static std::unique_ptr<TebDrugInteractionPair> CreateForDrugs(std::string drug1Code,
                                                                std::string drug2Code,
                                                                TRef<IRxPackList> drugList);

  const std::string& Drug1Code() const { return FDrug1Code; }
  const std::string& Drug2Code() const { return FDrug2Code; }
  // The pack whose "PK" code starts with the pair's code; null when none.
  TRef<IRxPack> Drug1() const;
  TRef<IRxPack> Drug2() const;
  // The highest decimal-integer severity code of the interactions; -1 without one.
  std::int32_t SeverityRank() const;
  std::int32_t InteractionCount() const { return static_cast<std::int32_t>(FInteractions.size()); }
  std::int32_t ActionCount() const { return static_cast<std::int32_t>(FActions.size()); }
  TebDrugInteractionDetail& Interaction(std::int32_t index) const { return *FInteractions.at(index); }
  TebDrugInteractionAction& Action(std::int32_t index) const { return *FActions.at(index); }
  void AddInteraction(std::unique_ptr<TebDrugInteractionDetail> interaction);
  void AddAction(std::unique_ptr<TebDrugInteractionAction> action);
  // The distinct severity display texts, first occurrence first, duplicates ignoring case.
  std::string SeverityCommaText() const;

 private:
  TRef<IRxPack> PackForCode(const std::string& code) const;

  std::string FDrug1Code;
  std::string FDrug2Code;
  TRef<IRxPackList> FDrugList;
  std::vector<std::unique_ptr<TebDrugInteractionDetail>> FInteractions;
  std::vector<std::unique_ptr<TebDrugInteractionAction>> FActions;
};

class TebMIMSDrugInteractionChecker : public TebDrugInteractionChecker {
 public:
  TebMIMSDrugInteractionChecker();
  ~TebMIMSDrugInteractionChecker() override;
  static TRef<TebMIMSDrugInteractionChecker> CreateForDruglist(
      TRef<IRxPackList> drugList, const TStringList* excludedDrugList, std::int32_t severityRank,
      bool checkOnGenerics);

  const TRef<IRxPackList>& Drugs() const { return FDrugs; }
  void SetDrugs(TRef<IRxPackList> value) { FDrugs = std::move(value); }

  // Runs "MIMS_Interactions" on "DEFAULT" for two coded packs or more; packs without a code
  // are left out of the query and named in the exclusion warning. A reply that is not a complete
  // answer (QueryAnswerProblem) raises, and the list is then not checked.
  void Execute(std::int32_t& interactionCount) override;
  // Reads a reply the query holds (its rows marked) and makes the lines; the pairs left after the
  // threshold. Raises when the reply is no complete answer.
  std::int32_t ReadInteractionReply(TdmVQQ& query);

  void BriefInteractionList(TStringList& list) override;
  std::string BriefInteractionString() override;
  std::string GetasHTML() override;

  // Kept as it is: a second Execute appends its pairs to the first's.
  void Clear() {}
  std::int32_t Count() const { return static_cast<std::int32_t>(FDrugInteractions.size()); }
  TebDrugInteractionPair& GetDrugInteraction(std::int32_t index) const {
    return *FDrugInteractions.at(index);
  }
  const std::string& Message() const { return FMessage; }

 private:
  void DropLesserSeverity();
  void MakeInteractionLines();
  void AddPairContent(TXMLNode& parent, const TebDrugInteractionPair& pair) const;

  TRef<IRxPackList> FDrugs;
  std::string FMessage;
  std::vector<std::unique_ptr<TebDrugInteractionPair>> FDrugInteractions;
  std::int32_t FSeverityRank = 0;
  bool FCheckOnGenerics = false;
};

// ---- Drug-allergy checks

// Without a drug database: nothing is checked.
class TebAllergyInteractionChecker : public TebInterfacedObject,
                                     public virtual IAllergyInteractionChecker {
 public:
  TebAllergyInteractionChecker();
  ~TebAllergyInteractionChecker() override;

  const TStringList* GetExcludedDrugs() const { return FExcludedDrugs; }
  void SetExcludedDrugs(const TStringList* value) { FExcludedDrugs = value; }

  std::string GetInteractionString() override;
  std::string GetasHTML() override;
  std::int32_t Execute() override;
  std::string ExclusionListString() override;
  const TStringList& GetInteractionsList() override;
  bool GetNotChecked() override { return FState.NotChecked(); }
  std::string NotCheckedWarning() override { return FState.Warning(); }
  TStringList ExcludedList() override;

 protected:
  TStringList& InteractionLines();

  const TStringList* FExcludedDrugs = nullptr;
  // Packs and allergies left out of the last Execute for want of a code.
  TStringList FUncoded;
  std::unique_ptr<TStringList> FInteractionsList;
  TInteractionCheckState FState{kAllergyInteractionsNotCheckedFormat};
};

class TebMIMSAllergyInteractionChecker : public TebAllergyInteractionChecker {
 public:
  TebMIMSAllergyInteractionChecker(TRef<IRxPackList> drugs, const TStringList* excludedDrugList,
                                   TRef<IQDAllergies> allergies);
  ~TebMIMSAllergyInteractionChecker() override;

  // Runs "MIMS_Allergy_Interactions" on "DEFAULT" when there are coded packs and coded
  // allergies; the others are left out of the query and named in the exclusion warning. A reply
  // that is not a complete answer raises, and the list is then not checked.
  std::int32_t Execute() override;
  // Reads a reply the query holds (its rows marked); the interaction rows read. Raises when the
  // reply is no complete answer.
  std::int32_t ReadAllergyReply(TdmVQQ& query);
  std::string GetInteractionString() override;
  std::string GetasHTML() override;

  // The query arguments of the last Execute.
  const TStringList& DrugList() const { return FDrugList; }
  const TStringList& AllergyList() const { return FAllergyList; }

 private:
  void BuildDrugList();
  void BuildAllergyList();
  void AddAllergyInteraction(const std::string& drugCode, const std::string& description,
                             const TRef<IHL7CE>& allergen);
  std::string DrugDescriptionForCode(const std::string& drugCode);
  std::string AllergyTextForCode(const TRef<IHL7CE>& allergen);

  TStringList FDrugList;
  TStringList FAllergyList;
  TRef<IRxPackList> FDrugs;
  TRef<IQDAllergies> FAllergies;
  std::string FInteractionString;
  std::string FHTML;
};

// The report page: the shared frame (style sheet, logo block, edition) with `fill` adding the
// content to the body.
std::string NewInteractionDocument(const std::function<void(TXMLNode& body)>& fill);

}  // namespace halyard
