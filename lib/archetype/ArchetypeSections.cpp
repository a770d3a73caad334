#include "archetype/ArchetypeSections.h"

#include "XML/XMLLite.h"
#include "archetype/ArchetypeConstraint.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr const char* kCSSPart = "css";
constexpr const char* kHeaderPart = "header";
constexpr const char* kFooterPart = "footer";
constexpr const char* kCumulativePart = "cumulative";

constexpr const char* kOriginalLanguageElement = "originalLanguage";
constexpr const char* kOriginalLanguageMember = "original_language";
constexpr const char* kTranslationsMember = "translations";
constexpr const char* kProvenanceElement = "Provenance";
constexpr const char* kQualityControlElement = "QualityControl";
constexpr const char* kProvenanceMember = "provenance";
constexpr const char* kQualityControlMember = "quality_control";

constexpr const char* kIdentifierPart = "identifier";
constexpr const char* kRevisionPart = "revision";

// The dADL key form of a name: ["name"].
constexpr std::string_view kDADLKeyOpen = "[\"";
constexpr std::string_view kDADLKeyClose = "\"]";

void ReadSectionLines(TStringList& lines, const TXMLNode* presentation, const char* name) {
  if (const TXMLNode* part = presentation->FindNode(name))
    lines.SetText(TADLBase::ExtractStringFromNode(part));
  else
    lines.Clear();
}

// The language a translations member stands for: its name without the ["…"] of a dADL key.
std::string TranslationLanguageOfKey(const std::string& key) {
  if (key.compare(0, kDADLKeyOpen.size(), kDADLKeyOpen) != 0) return key;
  const std::string inner = key.substr(kDADLKeyOpen.size());
  return inner.substr(
      0, inner.size() >= kDADLKeyClose.size() ? inner.size() - kDADLKeyClose.size() : 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Presentation

TPresentation::TPresentation(IArchetypeCollection* container, TArchetype* archetype)
    : TADLBase(container, archetype),
      FCSS(std::make_unique<TStringList>()),
      FFooter(std::make_unique<TStringList>()),
      FHeader(std::make_unique<TStringList>()),
      FCumulative(std::make_unique<TConstraint>(container, archetype)) {}

TPresentation::~TPresentation() = default;

void TPresentation::SetCSS(const TStringList& lines) {
  FCSS->Assign(lines);
}
void TPresentation::SetFooter(const TStringList& lines) {
  FFooter->Assign(lines);
}
void TPresentation::SetHeader(const TStringList& lines) {
  FHeader->Assign(lines);
}

void TPresentation::SaveToXML(TXMLNode* parent) {
  TXMLNode* node = parent->NodeNew(kPresentationElement);
  node->NodeNew(kCSSPart)->SetValueAsString(FCSS->Text());
  node->NodeNew(kHeaderPart)->SetValueAsString(FHeader->Text());
  node->NodeNew(kFooterPart)->SetValueAsString(FFooter->Text());
  if (FCumulative->Valid()) FCumulative->SaveToXML(node->NodeNew(kCumulativePart));
}

void TPresentation::LoadFromXML(TXMLNode* node) {
  ReadSectionLines(*FCSS, node, kCSSPart);
  ReadSectionLines(*FHeader, node, kHeaderPart);
  ReadSectionLines(*FFooter, node, kFooterPart);
  if (TXMLNode* cumulative = node->NodeByName(kCumulativePart))
    FCumulative->LoadFromXML(cumulative);
}

void TPresentation::SaveToJSON(const TRef<IJSONObject>& parent) {
  const TRef<IJSONObject> object = parent->AddObject(kPresentationElement);
  object->Add(kCSSPart, FCSS->Text());
  object->Add(kHeaderPart, FHeader->Text());
  object->Add(kFooterPart, FFooter->Text());
  if (FCumulative->Valid()) FCumulative->SaveToJSON(object->AddObject(kCumulativePart));
}

void TPresentation::LoadFromJSON(const TRef<IJSONObject>& object) {
  if (const TRef<IJSONObject> cumulative = object->ObjectByName(kCumulativePart))
    FCumulative->LoadFromJSON(cumulative);
  FCSS->SetText(object->GetMemberString(kCSSPart));
  FHeader->SetText(object->GetMemberString(kHeaderPart));
  FFooter->SetText(object->GetMemberString(kFooterPart));
}

// ---------------------------------------------------------------------------------------------
// Translations

void TArchetypeTranslation::SaveToXML(TXMLNode* parent) {
  parent->NodeNew(kProvenanceElement)->SetValueAsString(FProvenance);
  parent->NodeNew(kQualityControlElement)->SetValueAsString(FQualityControl);
}

void TArchetypeTranslation::LoadFromXML(TXMLNode* node) {
  FProvenance = ExtractStringFromNode(node->NodeByName(kProvenanceElement));
  FQualityControl = ExtractStringFromNode(node->NodeByName(kQualityControlElement));
}

void TArchetypeTranslation::SaveToJSON(const TRef<IJSONObject>& parent) {
  parent->Add(kProvenanceMember, FProvenance);
  parent->Add(kQualityControlMember, FQualityControl);
}

void TArchetypeTranslation::LoadFromJSON(const TRef<IJSONObject>& object) {
  FProvenance = object->GetMemberStringDef(kProvenanceMember, "");
  FQualityControl = object->GetMemberStringDef(kQualityControlMember, "");
}

// ---------------------------------------------------------------------------------------------
// Language

TArchetypeLanguage::TArchetypeLanguage(IArchetypeCollection* container, TArchetype* archetype)
    : TADLBase(container, archetype) {}

TArchetypeLanguage::~TArchetypeLanguage() = default;

int TArchetypeLanguage::AddTranslation(const std::string& language, const std::string& provenance,
                                       const std::string& qualityControl) {
  auto translation = std::make_unique<TArchetypeTranslation>(Container(), GetArchetype());
  translation->SetLanguage(language);
  translation->SetProvenance(provenance);
  translation->SetQualityControl(qualityControl);
  FTranslations.push_back(std::move(translation));
  return TranslationCount() - 1;
}

TArchetypeTranslation* TArchetypeLanguage::GetTranslation(int index) const {
  if (index < 0 || index >= TranslationCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FTranslations[static_cast<std::size_t>(index)].get();
}

void TArchetypeLanguage::SetTranslation(int index,
                                        std::unique_ptr<TArchetypeTranslation> translation) {
  GetTranslation(index);
  FTranslations[static_cast<std::size_t>(index)] = std::move(translation);
}

TArchetypeTranslation* TArchetypeLanguage::GetTranslationByName(const std::string& name) const {
  for (const auto& translation : FTranslations)
    if (translation && translation->Language() == name) return translation.get();
  return nullptr;
}

void TArchetypeLanguage::SaveToXML(TXMLNode* parent) {
  parent->NodeNew(kLanguageElement)
      ->NodeNew(kOriginalLanguageElement)
      ->SetValueAsString(FOriginalLanguage);
}

void TArchetypeLanguage::LoadFromXML(TXMLNode* node) {
  FOriginalLanguage = ExtractStringFromNode(node->NodeByName(kOriginalLanguageElement));
}

void TArchetypeLanguage::SaveToJSON(const TRef<IJSONObject>& parent) {
  const TRef<IJSONObject> object = parent->AddObject(kLanguageElement);
  object->Add(kOriginalLanguageMember, FOriginalLanguage);
  const TRef<IJSONObject> translations = object->AddObject(kTranslationsMember);
  for (const auto& translation : FTranslations) {
    if (!translation) continue;
    const std::string key =
        std::string(kDADLKeyOpen) + translation->Language() + std::string(kDADLKeyClose);
    translation->SaveToJSON(translations->AddObject(key));
  }
}

void TArchetypeLanguage::LoadFromJSON(const TRef<IJSONObject>& object) {
  FOriginalLanguage = object->GetMemberStringDef(kOriginalLanguageMember, "");
  const TRef<IJSONObject> translations = object->ObjectByName(kTranslationsMember);
  for (int i = 0; translations && i < translations->GetCount(); ++i) {
    const TRef<IJSONObject> member = translations->GetMembers(i)->GetasObject();
    TArchetypeTranslation& translation = *GetTranslation(
        AddTranslation(TranslationLanguageOfKey(translations->GetNames(i)), "", ""));
    translation.LoadFromJSON(member);
  }
}

// ---------------------------------------------------------------------------------------------
// Specialisation

std::string TSpecialisation::DisplayString() const {
  return TADLBase::DisplayString() + " " + FArchetypeID;
}

void TSpecialisation::SaveToXML(TXMLNode* parent) {
  if (FArchetypeID.empty()) return;
  TXMLNode* node = parent->NodeNew(kSpecialisationElement);
  node->NodeNew(kIdentifierPart)->SetValueAsString(Trim(FArchetypeID));
  node->NodeNew(kRevisionPart)->SetValueAsString(Trim(FRevision));
}

void TSpecialisation::LoadFromXML(TXMLNode* node) {
  FArchetypeID = ExtractStringFromNode(node->NodeByName(kIdentifierPart));
  FRevision = ExtractStringFromNode(node->NodeByName(kRevisionPart));
}

void TSpecialisation::SaveToJSON(const TRef<IJSONObject>& parent) {
  if (FArchetypeID.empty()) return;
  const TRef<IJSONObject> object = parent->AddObject(kSpecialisationElement);
  object->Add(kIdentifierPart, Trim(FArchetypeID));
  object->Add(kRevisionPart, Trim(FRevision));
}

void TSpecialisation::LoadFromJSON(const TRef<IJSONObject>& object) {
  FArchetypeID = object->GetMemberStringDef(kIdentifierPart, "");
  FRevision = object->GetMemberStringDef(kRevisionPart, "");
}

}  // namespace halyard
