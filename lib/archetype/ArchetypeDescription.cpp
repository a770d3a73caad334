/*
 * Holds the descriptive data of an archetype: authors, submission, version, status, keywords and
 * one set of purpose, use and misuse texts per language. The description drives saving and loading
 * and passes its own node or object down to the parts it owns, which add or find their pieces in
 * it. The XML and JSON pairs mirror each other but differ in some defaults. Authors are kept as
 * "name:email" lines and split only on saving. Language entries are raw pointers in a string list,
 * owned by the description and freed by it. Loading adds to the lists of authors and languages and
 * does not empty them first.
 */
#include "archetype/ArchetypeDescription.h"

#include <array>

#include "XML/XMLLite.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/types/HL7Contrns.h"
#include "json/JSONValues.h"

namespace halyard {

namespace {

// Used in three places: by the getter for an empty code and by both loaders for a missing one.
constexpr const char* kDefaultConfidentiality = "U";
constexpr const char* kDefaultXslVersion = "0.9";
constexpr const char* kDefaultJSONRevision = "1";
constexpr const char* kEnglish = "EN";

// The order must match the values of TArchetypeStatus, because the index is cast to the enum and
// back. The first name also serves as the fallback, so it must stay the draft status.
constexpr std::array<const char*, 4> kStatusNames = {"Draft", "Production", "Retired", "Replaced"};

// The first child of that exact name's trimmed text; "" without one.
std::string ChildText(const TXMLNode* node, std::string_view name) {
  return TADLBase::ExtractStringFromNode(node->NodeByName(name));
}

// The element is written even for an empty value, so a saved document shows the field as present
// but blank.
void AddChildText(TXMLNode* node, std::string_view name, const std::string& value) {
  node->NodeNew(name)->SetValueAsString(value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSubmission

TSubmission::TSubmission(IArchetypeCollection* container, TArchetype* archetype)
    : TADLBase(container, archetype), FDate(Now()), FOrganisation(MakeRef<TDefaultHD>()) {}

TSubmission::~TSubmission() = default;

// Copies the three components as text and does not keep the object passed in, so later changes to
// it have no effect here. A null value blanks all three.
void TSubmission::SetOrganisation(const TRef<IHL7HD>& value) {
  SetNameSpaceID(value ? value->GetNameSpaceID() : std::string());
  SetUniversalID(value ? value->GetUniversalID() : std::string());
  SetUniversalIDType(value ? value->GetUniversalIDType() : std::string());
}

// Creates its own "submission" element below the parent, whereas LoadFromXML is given that element
// itself; the caller has to find it first.
void TSubmission::SaveToXML(TXMLNode* parent) {
  TXMLNode* submission = parent->NodeNew("submission");
  TXMLNode* organisation = submission->NodeNew("organisation");
  AddChildText(organisation, "namespaceID", NameSpaceID());
  AddChildText(organisation, "universalID", UniversalID());
  AddChildText(organisation, "universalIDType", UniversalIDType());
  submission->NodeNew("date")->SetValueAsDateTime(FDate);
}

void TSubmission::LoadFromXML(TXMLNode* node) {
  // Depth first below the submission: the components are found inside "organisation" or not.
  SetNameSpaceID(ExtractStringFromNode(node->FindNode("namespaceID")));
  SetUniversalID(ExtractStringFromNode(node->FindNode("universalID")));
  SetUniversalIDType(ExtractStringFromNode(node->FindNode("universalIDType")));
  // Two fallbacks apply: without a "date" element the present date stays, which is the
  // construction time on a new object, while a date that cannot be read becomes the current time.
  if (const TXMLNode* date = node->FindNode("date")) FDate = date->ValueAsDateTimeDef(Now());
}

void TSubmission::SaveToJSON(const TRef<IJSONObject>& parent) {
  const TRef<IJSONObject> submission = parent->AddObject("submission");
  const TRef<IJSONObject> organisation = submission->AddObject("organisation");
  organisation->Add("namespaceID", NameSpaceID());
  organisation->Add("universalID", UniversalID());
  organisation->Add("universalIDType", UniversalIDType());
  // Written through the library's date call and not as plain text, to match the date call the
  // loader uses.
  submission->AddDate("date", FDate);
}

void TSubmission::LoadFromJSON(const TRef<IJSONObject>& object) {
  // A submission without its organisation reads an empty one.
  const TRef<IJSONObject> organisation = object->ObjectByName("organisation");
  // These members are read without a default, unlike those of the description, so a present
  // organisation is expected to carry all three.
  SetNameSpaceID(organisation ? organisation->GetMemberString("namespaceID") : std::string());
  SetUniversalID(organisation ? organisation->GetMemberString("universalID") : std::string());
  SetUniversalIDType(organisation ? organisation->GetMemberString("universalIDType")
                                  : std::string());
  FDate = object->GetMemberDateTime("date");
}

// ---------------------------------------------------------------------------------------------
// TArchetypeDescription

void TArchetypeDescription::SaveToXML(TXMLNode* node) {
  // The texts go straight into the node given, which the caller has already made and marked with
  // the language.
  AddChildText(node, "purpose", FPurpose);
  AddChildText(node, "use", FUse);
  AddChildText(node, "misuse", FMisuse);
}

// All three texts are replaced; a missing child gives "", so nothing from before the load remains.
void TArchetypeDescription::LoadFromXML(TXMLNode* node) {
  FPurpose = ChildText(node, "purpose");
  FUse = ChildText(node, "use");
  FMisuse = ChildText(node, "misuse");
}

void TArchetypeDescription::SaveToJSON(const TRef<IJSONObject>& object) {
  object->Add("purpose", FPurpose);
  object->Add("use", FUse);
  object->Add("misuse", FMisuse);
}

// The empty defaults give the same result as the XML reader when a text is missing.
void TArchetypeDescription::LoadFromJSON(const TRef<IJSONObject>& object) {
  FPurpose = object->GetMemberStringDef("purpose", "");
  FUse = object->GetMemberStringDef("use", "");
  FMisuse = object->GetMemberStringDef("misuse", "");
}

// ---------------------------------------------------------------------------------------------
// TDescription

std::string ArchetypeStatusText(TArchetypeStatus status) {
  const auto index = static_cast<std::size_t>(status);
  // A value outside the table, such as 7 cast to the enum, gives "Draft" and does not read past
  // the end of the array.
  return index < kStatusNames.size() ? kStatusNames[index] : kStatusNames[0];
}

// Letter case does not matter: "retired" matches the name at index 2 and gives the enum value 2.
// Empty or unknown text gives draft, so a misspelt status loads without an error.
TArchetypeStatus ArchetypeStatusFromText(const std::string& text) {
  for (std::size_t i = 0; i < kStatusNames.size(); ++i)
    if (SameText(text, kStatusNames[i])) return static_cast<TArchetypeStatus>(i);
  return TArchetypeStatus::asDraft;
}

TDescription::TDescription(IArchetypeCollection* container, TArchetype* archetype)
    : TADLBase(container, archetype),
      FSubmission(std::make_unique<TSubmission>(container, archetype)),
      FUniversalServiceID(std::make_unique<TCEValue>(container, archetype)),
      FAutomatedProcesses(std::make_unique<TAutomatedProcesses>(container, archetype)) {}

// The list holds bare pointers and does not know their type, so the entries are cast back and
// deleted here; the unique_ptr members look after themselves.
TDescription::~TDescription() {
  for (int i = 0; i < FArchetypeDescriptionList.Count(); ++i)
    delete static_cast<TArchetypeDescription*>(FArchetypeDescriptionList.Objects(i));
}

// Asking for an unknown language creates an empty entry, so even a look-up can add a language that
// later saves will write. The reference points to an object on the heap and stays good until that
// language is deleted or the description is destroyed.
TArchetypeDescription& TDescription::ArchetypeDescription(const std::string& language) {
  const int index = FArchetypeDescriptionList.IndexOf(language);
  if (index >= 0)
    return *static_cast<TArchetypeDescription*>(FArchetypeDescriptionList.Objects(index));
  auto description = std::make_unique<TArchetypeDescription>(Container(), GetArchetype());
  // The unique_ptr lets go only after the list has taken the pointer, so an exception while adding
  // still frees the new entry.
  FArchetypeDescriptionList.AddObject(UpperCase(language), description.get());
  return *description.release();
}

void TDescription::DeleteDescriptionItem(const std::string& language) {
  const int index = FArchetypeDescriptionList.IndexOf(language);
  if (index < 0) return;
  // The object is freed before its slot is removed, because the index is needed to reach it. The
  // slot must go as well, or the destructor would delete the same object again.
  delete static_cast<TArchetypeDescription*>(FArchetypeDescriptionList.Objects(index));
  FArchetypeDescriptionList.Delete(index);
}

// Returns a separate list with names only; the caller gets no pointers and may change the list
// freely.
TStringList TDescription::DescriptionLanguages() const {
  TStringList languages;
  for (int i = 0; i < FArchetypeDescriptionList.Count(); ++i)
    languages.Add(FArchetypeDescriptionList[i]);
  return languages;
}

// Both savers go through this getter, so an empty code is written as the default and a saved
// document never carries a blank one.
std::string TDescription::ConfidentialityCode() const {
  return FConfidentialityCode.empty() ? std::string(kDefaultConfidentiality) : FConfidentialityCode;
}

// The submission is the one child offered; any index other than 0, negative ones included, throws.
TADLBase* TDescription::GetChild(int index) {
  if (index == 0) return FSubmission.get();
  throw Exception(kInvalidChildIndex);
}

void TDescription::SaveToXML(TXMLNode* parent) {
  TXMLNode* node = parent->NodeNew("description");
  TXMLNode* authors = node->NodeNew("author");
  for (int i = 0; i < FAuthors.Count(); ++i) {
    const std::string& line = FAuthors[i];
    if (line.empty()) continue;
    // Only the first colon splits: "A: x" gives name "A" and email "x", while "A:B:x" gives "A"
    // and "B:x". Without a colon find returns npos, so substr takes the whole line as the name and
    // the email is empty.
    const std::size_t colon = line.find(':');
    TXMLNode* item = authors->NodeNew("item");
    item->AttributeAdd("name", line.substr(0, colon));
    item->AttributeAdd("email", colon == std::string::npos ? std::string()
                                                           : Trim(line.substr(colon + 1)));
  }
  FSubmission->SaveToXML(node);
  AddChildText(node, "version", std::to_string(Version()));
  AddChildText(node, "status", ArchetypeStatusText(FStatus));
  AddChildText(node, "revision", FRevision);
  AddChildText(node, "diagnosticServiceSection", FDiagnosticServiceSection);
  AddChildText(node, "labNumberSuffix", FLabNumberSuffix);
  AddChildText(node, "confidentialityCode", ConfidentialityCode());
  // These elements bear the same name as the one around them; the loader tells them apart by
  // looking at direct children only.
  for (int i = 0; i < FArchetypeDescriptionList.Count(); ++i) {
    TXMLNode* language = node->NodeNew("description");
    language->AttributeAdd("lang", FArchetypeDescriptionList[i]);
    static_cast<TArchetypeDescription*>(FArchetypeDescriptionList.Objects(i))->SaveToXML(language);
  }
  AddChildText(node, "rights", FRights);
  // The default is put into the document and not into the field, so saving does not change the
  // object.
  AddChildText(node, "xslVersion", FxslVersion.empty() ? std::string(kDefaultXslVersion) : FxslVersion);
  // All keywords go into one text, with the list's own quoting, which SetCommaText undoes on
  // loading.
  AddChildText(node, "keyWords", FKeywords.CommaText());
  FUniversalServiceID->SaveToXML(node->NodeNew("universalServiceID"));
  // Given the description's node and not a child made for it, so the loader must hand over that
  // same node.
  FAutomatedProcesses->SaveToXML(node);
}

// Expects the "description" element itself. Sections with a class of their own are loaded only if
// present, while the simple texts are reset to a blank or a default.
void TDescription::LoadFromXML(TXMLNode* node) {
  if (const TXMLNode* authors = node->NodeByName("author")) {
    const TXMLNodeList* items = authors->Nodes();
    // The child list can be null for an element without children, hence the test in the loop
    // condition.
    for (int i = 0; items && i < items->ElementCount(); ++i) {
      const TXMLNode* item = items->GetElement(i);
      if (item->Name() != "item") continue;
      // Joined without a blank, so "A: x" comes back as "A:x" after a save and a load. The colon
      // is added even if the email is empty, which leaves "A:" and still splits correctly.
      FAuthors.Add(NodeAttribute(item, "name") + ":" + NodeAttribute(item, "email"));
    }
  }
  if (TXMLNode* submission = node->NodeByName("submission")) FSubmission->LoadFromXML(submission);
  FVersion = StrToIntDef(ChildText(node, "version"), 1);
  FStatus = ArchetypeStatusFromText(ChildText(node, "status"));
  FRevision = ChildText(node, "revision");
  // Stays empty when missing, and the default is then supplied on saving; the JSON loader puts the
  // default into the field at once.
  FxslVersion = ChildText(node, "xslVersion");
  FRights = ChildText(node, "rights");
  FDiagnosticServiceSection = ChildText(node, "diagnosticServiceSection");
  FLabNumberSuffix = ChildText(node, "labNumberSuffix");
  FConfidentialityCode = ChildText(node, "confidentialityCode");
  if (FConfidentialityCode.empty()) FConfidentialityCode = kDefaultConfidentiality;
  if (const TXMLNodeList* children = node->Nodes()) {
    for (int i = 0; i < children->ElementCount(); ++i) {
      TXMLNode* child = children->GetElement(i);
      if (child->Name() != "description") continue;
      // A missing attribute means English, but one that is present and empty stays empty.
      const std::string language =
          child->HasAttribute("lang") ? UpperCase(NodeAttribute(child, "lang")) : kEnglish;
      auto description = std::make_unique<TArchetypeDescription>(Container(), GetArchetype());
      TArchetypeDescription* added = description.get();
      // The list takes ownership before the entry is loaded, so if loading throws, the destructor
      // of the description still frees it. No search is made for an entry of the same language.
      FArchetypeDescriptionList.AddObject(language, description.release());
      added->LoadFromXML(child);
    }
  }
  if (const TXMLNode* keywords = node->NodeByName("keyWords"))
    FKeywords.SetCommaText(ExtractStringFromNode(keywords));
  if (TXMLNode* service = node->NodeByName("universalServiceID"))
    FUniversalServiceID->LoadFromXML(service);
  FAutomatedProcesses->LoadFromXML(node);
}

// Mirrors the XML form, with arrays in place of repeated elements, because the members of an
// object need distinct names.
void TDescription::SaveToJSON(const TRef<IJSONObject>& parent) {
  const TRef<IJSONObject> object = parent->AddObject("description");
  const TRef<IJSONArray> authors = object->AddArray("author");
  for (int i = 0; i < FAuthors.Count(); ++i) {
    const std::string& line = FAuthors[i];
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    const TRef<IJSONObject> item = authors->AddObject();
    item->Add("name", line.substr(0, colon));
    item->Add("email", colon == std::string::npos ? std::string() : Trim(line.substr(colon + 1)));
  }
  FSubmission->SaveToJSON(object);
  object->Add("version", static_cast<double>(Version()));
  object->Add("status", ArchetypeStatusText(FStatus));
  object->Add("revision", FRevision);
  object->Add("diagnosticServiceSection", FDiagnosticServiceSection);
  object->Add("labNumberSuffix", FLabNumberSuffix);
  object->Add("confidentialityCode", ConfidentialityCode());
  // This array has the same name as the object it sits in; the loader is handed the outer object
  // and asks it for the array.
  const TRef<IJSONArray> languages = object->AddArray("description");
  for (int i = 0; i < FArchetypeDescriptionList.Count(); ++i) {
    const TRef<IJSONObject> language = languages->AddObject();
    language->Add("lang", FArchetypeDescriptionList[i]);
    static_cast<TArchetypeDescription*>(FArchetypeDescriptionList.Objects(i))->SaveToJSON(language);
  }
  object->Add("rights", FRights);
  object->Add("xslVersion", FxslVersion.empty() ? std::string(kDefaultXslVersion) : FxslVersion);
  object->Add("keyWords", FKeywords.CommaText());
  FUniversalServiceID->SaveToJSON(object->AddObject("universalServiceID"));
  FAutomatedProcesses->SaveToJSON(object);
}

void TDescription::LoadFromJSON(const TRef<IJSONObject>& object) {
  if (const TRef<IJSONArray> authors = object->ArraybyName("author")) {
    for (int i = 0; i < authors->GetCount(); ++i) {
      const TRef<IJSONObject> item = JSONElementObject(authors, i);
      FAuthors.Add(item->GetMemberString("name") + ":" + item->GetMemberString("email"));
    }
  }
  if (const TRef<IJSONObject> submission = object->ObjectByName("submission"))
    FSubmission->LoadFromJSON(submission);
  // A missing version loads as 1, as it does from XML.
  FVersion = static_cast<int>(object->GetMemberIntegerDef("version", 1));
  FStatus = ArchetypeStatusFromText(Trim(object->GetMemberStringDef("status", "")));
  // The default differs by format: a missing revision becomes "1" here but "" in the XML loader.
  FRevision = Trim(object->GetMemberStringDef("revision", kDefaultJSONRevision));
  FxslVersion = Trim(object->GetMemberStringDef("xslVersion", kDefaultXslVersion));
  FRights = Trim(object->GetMemberStringDef("rights", ""));
  FDiagnosticServiceSection = Trim(object->GetMemberStringDef("diagnosticServiceSection", ""));
  FLabNumberSuffix = Trim(object->GetMemberStringDef("labNumberSuffix", ""));
  // The default covers a missing member; a blank one remains blank in the field, and the getter
  // then answers with the default.
  FConfidentialityCode = Trim(object->GetMemberStringDef("confidentialityCode", kDefaultConfidentiality));
  if (const TRef<IJSONArray> languages = object->ArraybyName("description")) {
    for (int i = 0; i < languages->GetCount(); ++i) {
      const TRef<IJSONObject> item = JSONElementObject(languages, i);
      const std::string language = UpperCase(item->GetMemberStringDef("lang", kEnglish));
      auto description = std::make_unique<TArchetypeDescription>(Container(), GetArchetype());
      TArchetypeDescription* added = description.get();
      FArchetypeDescriptionList.AddObject(language, description.release());
      added->LoadFromJSON(item);
    }
  }
  // Without the member the present keywords are kept; with it, the list is set anew from the text.
  if (const TRef<IJSONValue> keywords = object->GetMember("keyWords"))
    FKeywords.SetCommaText(keywords->GetasString());
  if (const TRef<IJSONObject> service = object->ObjectByName("universalServiceID"))
    FUniversalServiceID->LoadFromJSON(service);
  // Reads from the description's own object, matching the place where SaveToJSON let it write.
  FAutomatedProcesses->LoadFromJSON(object);
}

}  // namespace halyard
