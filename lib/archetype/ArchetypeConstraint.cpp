#include "archetype/ArchetypeConstraint.h"

#include "XML/XMLLite.h"
#include "archetype/Archetype.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr const char* kConstraintLanguageAttr = "language";
constexpr const char* kConstraintVersionAttr = "version";
constexpr const char* kConstraintSourceMember = "source";

constexpr const char* kGelloRuntimeVersionNames[] = {"gello_version_unspecified", "gello_version_0_9",
                                                     "gello_version_1_0", "gello_version_2_0"};

}  // namespace

bool IsKnownGelloVersion(const std::string& version) {
  if (version.empty()) return true;
  for (const char* name : kGelloRuntimeVersionNames)
    if (SameText(version, name)) return true;
  return false;
}

TConstraint::TConstraint(IArchetypeCollection* container, TArchetype* archetype)
    : TADLBase(container, archetype), FSource(std::make_unique<TStringList>()), FVersion(kDefaultGelloVersion) {
  // Rules are run and stored as one text; lines join with a bare line feed.
  FSource->SetLineBreak("\n");
  FSource->SetTrailingLineBreak(false);
}

TConstraint::~TConstraint() = default;

void TConstraint::Assign(const TConstraint& source) {
  if (&source == this) return;
  FLanguage = source.FLanguage;
  FVersion = source.FVersion;
  SetSource(*source.FSource);
}

void TConstraint::SetSource(const TStringList& lines) {
  FSource->Clear();
  for (const std::string& line : lines) FSource->Add(line);
  if (FSource->Count() == 1 && Trim(FSource->Get(0)).empty()) FSource->Clear();
}

std::string TConstraint::SourceText() const { return FSource->Text(); }

void TConstraint::SetSourceText(const std::string& text) { FSource->SetText(text); }

bool TConstraint::Valid() const { return FSource->Count() > 0; }

std::string TConstraint::NodeID() const {
  const TArchetype* archetype = GetArchetype();
  const std::string id = archetype ? archetype->ArchetypeID() : std::string();
  return id + ":";
}

TRef<IOCLAny> TConstraint::Execute(const TRef<IOCLAny>&, const TRef<IOCLAny>&, const TRef<IOCLAny>&,
                                   std::intptr_t) {
  return nullptr;
}

TRTTIExtendedBoolean TConstraint::ExecuteBool(const TRef<IOCLAny>&, const TRef<IOCLAny>&,
                                              const TRef<IOCLAny>&, std::string& errorMessage,
                                              std::intptr_t) {
  errorMessage.clear();
  return rtti_unknown;
}

std::string TConstraint::PersistedText() const {
  if (!Valid() || FDoNotPersist) return {};
  return Trim(SourceText());
}

void TConstraint::SaveToXML(TXMLNode* parent) {
  const std::string text = PersistedText();
  if (text.empty()) return;
  TXMLNode* node = parent->NodeNew(kConstraintElement);
  node->AttributeAdd(kConstraintLanguageAttr, FLanguage);
  if (!FVersion.empty()) node->AttributeAdd(kConstraintVersionAttr, FVersion);
  node->SetValueAsString(text);
}

void TConstraint::LoadFromXML(TXMLNode* node) {
  TXMLNode* element = node ? node->NodeByName(kConstraintElement) : nullptr;
  if (!element) return;
  FLanguage = NodeAttribute(element, kConstraintLanguageAttr);
  FVersion = NodeAttribute(element, kConstraintVersionAttr);
  const std::string text = ExtractStringFromNode(element);
  if (!text.empty()) SetSourceText(text);
}

void TConstraint::SaveToJSON(const TRef<IJSONObject>& parent) {
  const std::string text = PersistedText();
  if (text.empty()) return;
  const TRef<IJSONObject> object = parent->AddObject(kConstraintElement);
  object->Add(kConstraintLanguageAttr, FLanguage);
  if (!FVersion.empty()) object->Add(kConstraintVersionAttr, FVersion);
  object->Add(kConstraintSourceMember, text);
}

void TConstraint::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> constraint = object ? object->ObjectByName(kConstraintElement) : nullptr;
  if (!constraint) return;
  // Both required members are read before anything is set, so a half-read rule changes nothing.
  const std::string language = constraint->GetMemberString(kConstraintLanguageAttr);
  const std::string version = constraint->GetMemberStringDef(kConstraintVersionAttr, "");
  const std::string text = Trim(constraint->GetMemberString(kConstraintSourceMember));
  FLanguage = language;
  FVersion = version;
  if (!text.empty()) SetSourceText(text);
}

}  // namespace halyard
