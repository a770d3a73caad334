// The archetype's administrative description: authors, the submission, version, status,
// revision, confidentiality, rights, keywords, per-language descriptions (purpose, use, misuse)
// the coded universal service id and the automated processes.
#pragma once

#include <memory>
#include <string>

#include "archetype/ArchetypeModelBase.h"
#include "archetype/ArchetypeOrderRequirements.h"
#include "archetype/ArchetypeSmallItems.h"
#include "collections/HDValue.h"
#include "core/DateUtils.h"
#include "core/StringList.h"

namespace halyard {

class IHL7CE;

// Who submitted the archetype, and when.
class TSubmission : public TADLBase {
 public:
  // An empty organisation, the date now.
  TSubmission(IArchetypeCollection* container, TArchetype* archetype);
  ~TSubmission() override;

  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime value) { FDate = value; }
  // The submission's own designator, not a copy.
  const TRef<IHL7HD>& Organisation() const { return FOrganisation; }
  // Copies the three components into the submission's designator; null empties them.
  void SetOrganisation(const TRef<IHL7HD>& value);
  std::string NameSpaceID() const { return FOrganisation->GetNameSpaceID(); }
  void SetNameSpaceID(const std::string& value) { FOrganisation->SetNameSpaceID(value); }
  std::string UniversalID() const { return FOrganisation->GetUniversalID(); }
  void SetUniversalID(const std::string& value) { FOrganisation->SetUniversalID(value); }
  std::string UniversalIDType() const { return FOrganisation->GetUniversalIDType(); }
  void SetUniversalIDType(const std::string& value) { FOrganisation->SetUniversalIDType(value); }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* parent) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  TDateTime FDate;
  TRef<IHL7HD> FOrganisation;
};

// The purpose, use and misuse of an archetype in one language.
class TArchetypeDescription : public TADLBase {
 public:
  using TADLBase::TADLBase;

  const std::string& Misuse() const { return FMisuse; }
  void SetMisuse(const std::string& value) { FMisuse = value; }
  const std::string& Purpose() const { return FPurpose; }
  void SetPurpose(const std::string& value) { FPurpose = value; }
  const std::string& Use() const { return FUse; }
  void SetUse(const std::string& value) { FUse = value; }

  // The purpose.
  std::string DisplayString() const override { return FPurpose; }
  // Into the language's "description" element (or object) the owner made.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;

 private:
  std::string FMisuse;
  std::string FPurpose;
  std::string FUse;
};

enum class TArchetypeStatus { asDraft, asProduction, asRetired, asReplaced };

// "Draft", "Production", "Retired" or "Replaced".
std::string ArchetypeStatusText(TArchetypeStatus status);
// The status a text names ("as" + text, letter case ignored); asDraft for empty or unknown text.
TArchetypeStatus ArchetypeStatusFromText(const std::string& text);

class TDescription : public TADLBase {
 public:
  TDescription(IArchetypeCollection* container, TArchetype* archetype);
  ~TDescription() override;

  // The description of the language (letter case ignored); a new empty one is added under the
  // upper-cased language when there is none.
  TArchetypeDescription& ArchetypeDescription(const std::string& language);
  TArchetypeDescription& EnglishDescription() { return ArchetypeDescription("EN"); }
  // Nothing when the language has no description.
  void DeleteDescriptionItem(const std::string& language);
  // The upper-cased language codes, in list order.
  TStringList DescriptionLanguages() const;

  // One line per author: name ":" e-mail.
  TStringList& Authors() { return FAuthors; }
  TStringList& Keywords() { return FKeywords; }
  // "U" when empty.
  std::string ConfidentialityCode() const;
  void SetConfidentialityCode(const std::string& value) { FConfidentialityCode = value; }
  const std::string& DiagnosticServiceSection() const { return FDiagnosticServiceSection; }
  void SetDiagnosticServiceSection(const std::string& value) { FDiagnosticServiceSection = value; }
  const std::string& LabNumberSuffix() const { return FLabNumberSuffix; }
  void SetLabNumberSuffix(const std::string& value) { FLabNumberSuffix = value; }
  const std::string& Revision() const { return FRevision; }
  void SetRevision(const std::string& value) { FRevision = value; }
  const std::string& Rights() const { return FRights; }
  void SetRights(const std::string& value) { FRights = value; }
  TArchetypeStatus Status() const { return FStatus; }
  void SetStatus(TArchetypeStatus value) { FStatus = value; }
  TSubmission& Submission() const { return *FSubmission; }
  TCEValue& UniversalServiceID() const { return *FUniversalServiceID; }
  // Written after the universal service id.
  TAutomatedProcesses& AutomatedProcesses() const { return *FAutomatedProcesses; }
  // 1 when 0.
  int Version() const { return FVersion == 0 ? 1 : FVersion; }
  void SetVersion(int value) { FVersion = value; }
  const std::string& xslVersion() const { return FxslVersion; }
  void SetxslVersion(const std::string& value) { FxslVersion = value; }

  // The submission.
  int Count() const override { return 1; }
  TADLBase* GetChild(int index) override;
  std::string DisplayString() const override { return "Description"; }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* parent) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  // Upper-cased language codes with the owned descriptions as objects.
  TStringList FArchetypeDescriptionList;
  TStringList FAuthors;
  std::string FConfidentialityCode;
  std::string FDiagnosticServiceSection;
  TStringList FKeywords;
  std::string FLabNumberSuffix;
  std::string FRevision;
  std::string FRights;
  TArchetypeStatus FStatus = TArchetypeStatus::asDraft;
  std::unique_ptr<TSubmission> FSubmission;
  std::unique_ptr<TCEValue> FUniversalServiceID;
  std::unique_ptr<TAutomatedProcesses> FAutomatedProcesses;
  int FVersion = 1;
  std::string FxslVersion;
};

}  // namespace halyard
