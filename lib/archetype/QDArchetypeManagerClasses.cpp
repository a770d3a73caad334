// The repository's archetype items and their list: the index XML and JSON readers, the item made
// from a local document, the sort by service code and the version comparison.
#include "archetype/QDArchetypeManagerClasses.h"

#include <algorithm>

#include "XML/LibxmlDocument.h"
#include "XML/LibxmlNode.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeDescription.h"
#include "archetype/ArchetypeSmallItems.h"
#include "archetype/QDArchetypeInfo.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7Contrns.h"
#include "json/JSONText.h"
#include "json/JSONValueIntf.h"

namespace halyard {
namespace {

[[noreturn]] void QDArchetypeListIndexError(std::int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

constexpr const char* kQDArchetypeSearchListRoot = "ArchetypeSearchList";

// A string member of `object`; empty when absent or not a string.
std::string QDItemJSONString(const TRef<IJSONObject>& object, const char* name) {
  TRef<IJSONValue> member = object->GetMember(name);
  // The type is tested before the read, so a number is not converted: "version": 3 gives an empty
  // text, not "3".
  if (!member || !member->isType(jt_string)) return {};
  return member->GetasString();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Items

TQDArchetypeItem::TQDArchetypeItem() : FUniversalServiceID(MakeRef<TDefaultCE>()) {}

TQDArchetypeItem::~TQDArchetypeItem() = default;

// Hands out the item's own coded element, not a copy: a text set through the result shows in the
// item and decides its place at the next Sort.
TRef<IHL7CE> TQDArchetypeItem::GetUniversalServiceID() {
  return FUniversalServiceID;
}

// The element is shared with the caller. TQDArchetypeList::Sort reads its text without a null
// test, so an item that stands in a list needs one that is not null.
void TQDArchetypeItem::SetUniversalServiceID(const TRef<IHL7CE>& value) {
  FUniversalServiceID = value;
}

// Compares numbers, not texts, so version "10" is newer than "9". Version "2" revision "1" beats
// version "1" revision "9", since the revision counts only between equal versions; equal pairs
// answer false. All four texts are converted before the first comparison, so a revision that is no
// integer raises even where the versions alone would decide.
bool TQDArchetypeItem::IsNewerThan(const TRef<IQDArchetypeItem>& other) {
  const int version = StrToInt(FVersion);
  const int otherVersion = StrToInt(other->GetVersion());
  const int revision = StrToInt(FRevision);
  const int otherRevision = StrToInt(other->GetRevision());
  if (version != otherVersion) return version > otherVersion;
  return revision > otherRevision;
}

// Sets just these three fields and leaves the others as they were. A null object changes nothing,
// whereas an object without a member empties that field.
void TQDArchetypeItem::LoadFromJSON(const TRef<IJSONObject>& json) {
  if (!json) return;
  FArchetypeID = QDItemJSONString(json, "name");
  FVersion = QDItemJSONString(json, "version");
  FRevision = QDItemJSONString(json, "revision");
}

// The version must be an integer, while a revision that is none counts as 0: "3" and "draft" give
// version 3, revision 0.
TRef<IQDArchetypeInfo> CreateArchetypeInfoFromItem(const TRef<IQDArchetypeItem>& item) {
  const int version = StrToInt(item->GetVersion());
  const int revision = ArchetypeIntegerOr(item->GetRevision(), 0);
  TRef<IHL7CE> code = item->GetUniversalServiceID();
  // This writes through to the item, because `code` is the item's own element. After the call the
  // item sorts by its title where its code had no text before.
  if (code && code->GetText().empty()) code->SetText(item->GetTitle());
  return MakeRef<TQDArchetypeInfo>(item->GetArchetypeID(), std::string(), &item->GetKeywords(),
                                   item->GetPurpose(), version, revision, code);
}

// ---------------------------------------------------------------------------------------------
// The list

std::int32_t TQDArchetypeList::Add(const TRef<IQDArchetypeItem>& item) {
  // The title goes in as it stands now; a title set on the item later does not reach this list.
  // Sort replaces these entries with labels made from identifier, version and revision.
  FTitles.Add(item->GetTitle());
  FList.push_back(item);
  return GetCount() - 1;
}

// Items behind the removed one move down by one position, so a caller deleting in a loop should
// count downwards.
void TQDArchetypeList::Delete(std::int32_t index) {
  if (index < 0 || index >= GetCount()) QDArchetypeListIndexError(index);
  FList.erase(FList.begin() + index);
}

TRef<IQDArchetypeItem> TQDArchetypeList::GetItems(std::int32_t index) {
  if (index < 0 || index >= GetCount()) QDArchetypeListIndexError(index);
  return FList[static_cast<std::size_t>(index)];
}

// The result refers to a member that the next call clears and refills; copy it to keep it.
const TStringList& TQDArchetypeList::GetContainedArchetypes() {
  FContainedArchetypes.Clear();
  for (const TRef<IQDArchetypeItem>& item : FList) FContainedArchetypes.Add(item->GetArchetypeID());
  return FContainedArchetypes;
}

// Reading the titles reorders the items, so positions obtained earlier from Add or IndexByID may
// then name other items. Right after the call, title i belongs to item i.
const TStringList& TQDArchetypeList::GetTitles() {
  Sort();
  return FTitles;
}

std::int32_t TQDArchetypeList::IndexByID(const std::string& archetypeID) {
  for (std::int32_t index = 0; index < GetCount(); ++index)
    if (SameText(FList[static_cast<std::size_t>(index)]->GetArchetypeID(), archetypeID))
      return index;
  return -1;
}

// Answers null for an unknown identifier, unlike GetItems, which raises for a position outside the
// list.
TRef<IQDArchetypeItem> TQDArchetypeList::ItemByID(const std::string& archetypeID) {
  const std::int32_t index = IndexByID(archetypeID);
  return index < 0 ? nullptr : FList[static_cast<std::size_t>(index)];
}

// The items are ordered first and the titles built afterwards in that order, which keeps both
// lists parallel.
void TQDArchetypeList::Sort() {
  FTitles.Clear();
  if (!FList.empty())
    std::sort(FList.begin(), FList.end(),
              [](const TRef<IQDArchetypeItem>& a, const TRef<IQDArchetypeItem>& b) {
                // Ordinal comparison puts "Zinc" before "albumin". Items with equal texts, such as
                // several without a code text, may come out in any order, as std::sort is not
                // stable.
                return a->GetUniversalServiceID()->GetText() <
                       b->GetUniversalServiceID()->GetText();
              });
  for (const TRef<IQDArchetypeItem>& item : FList)
    FTitles.Add(item->GetArchetypeID() + " (v" + item->GetVersion() + "." + item->GetRevision() +
                ")");
}

// Walks the root's children once and hands each usable entry to `read`, which decides what to make
// of it. The nodes are passed as references valid during the call, so `read` should copy what it
// needs. An empty result means empty text or a document without a root.
std::string ReadRepositoryIndexXML(
    const std::string& xml,
    const std::function<void(ILibxmlNode& fileItem, ILibxmlNode& element, bool searchList)>& read) {
  if (xml.empty()) return {};
  TRef<TLibXMLDoc> doc = MakeRef<TLibXMLDoc>();
  doc->LoadFromString(xml);
  TRef<ILibxmlNode> root = doc->Getroot();
  if (!root) return {};
  const std::string rootName = root->GetName();
  const bool searchList = rootName == kQDArchetypeSearchListRoot;
  TRef<IlibxmlIterator> children = root->GetIterator();
  TRef<ILibxmlNode> fileItem;
  while (children && children->Next(fileItem)) {
    // Other children of the root are passed over, so an index may hold further elements beside its
    // entries.
    if (fileItem->GetName() != "fileItem") continue;
    TRef<IlibxmlIterator> inner = fileItem->GetIterator();
    TRef<ILibxmlNode> element;
    // Only the first child is taken. A "fileItem" without one is skipped and the walk goes on with
    // the next.
    if (!inner || !inner->Next(element) || !element) continue;
    read(*fileItem, *element, searchList);
  }
  return rootName;
}

// Looks at direct children only; a "keyword" nested deeper is not collected, and duplicates are
// handed to the list as they come.
TStringList RepositoryIndexKeywords(ILibxmlNode& element) {
  TStringList keywords;
  TRef<IlibxmlIterator> children = element.GetIterator();
  TRef<ILibxmlNode> keyword;
  while (children && children->Next(keyword))
    if (keyword->GetName() == "keyword") keywords.Add(keyword->GetValue());
  return keywords;
}

// Adds to what the list already holds; call Clear first for a fresh load. Content and content type
// stay empty, and the service code remains the new element made by the item's constructor.
void TQDArchetypeList::LoadFromXML(const std::string& xmlSource) {
  ReadRepositoryIndexXML(
      xmlSource, [this](ILibxmlNode& fileItem, ILibxmlNode& element, bool searchList) {
        TRef<TQDArchetypeItem> item = MakeRef<TQDArchetypeItem>();
        item->SetFilename(fileItem.GetAttributeByName("filename"));
        item->SetArchetypeID(element.GetAttributeByName(searchList ? "archetypeID" : "id"));
        item->SetTitle(element.GetAttributeByName("title"));
        item->SetVersion(element.GetAttributeByName("version"));
        item->SetRevision(element.GetAttributeByName("revision"));
        item->SetPurpose(element.GetAttributeByName("purpose"));
        item->SetKeywords(RepositoryIndexKeywords(element));
        Add(item);
      });
}

// A null text, a root that is no object or a "data" that is no array leaves the list unchanged,
// without an error.
void TQDArchetypeList::LoadFromJSON(const TRef<IJSONText>& json) {
  if (!json) return;
  TRef<IJSONValue> root = json->GetRoot();
  if (!root || !root->isType(jt_object)) return;
  TRef<IJSONValue> data = root->GetasObject()->GetMember("data");
  if (!data || !data->isType(jt_array)) return;
  TRef<IJSONArray> elements = data->GetasArray();
  for (int index = 0; index < elements->GetCount(); ++index) {
    TRef<IJSONValue> element = elements->GetElements(index);
    TRef<TQDArchetypeItem> item = MakeRef<TQDArchetypeItem>();
    if (element && element->isType(jt_object)) {
      TRef<IJSONValue> attributes = element->GetasObject()->GetMember("attributes");
      if (attributes && attributes->isType(jt_object))
        item->LoadFromJSON(attributes->GetasObject());
    }
    // Stands outside the test on purpose of position: an element without an "attributes" object
    // still adds a blank item, so three elements always give three items.
    Add(item);
  }
}

// The collection must not be null and must hold at least one archetype, as the first is read
// without a check.
void TQDArchetypeList::LoadFromCollection(const TRef<IArchetypeCollection>& collection) {
  TArchetype* archetype = collection->GetArchetype(0);
  TDescription& description = archetype->Description();
  TRef<TQDArchetypeItem> item = MakeRef<TQDArchetypeItem>();
  item->SetArchetypeID(archetype->ArchetypeID());
  item->SetContent_Type(kArchetypeContentType);
  item->SetVersion(std::to_string(description.Version()));
  item->SetRevision(description.Revision());
  item->SetUniversalServiceID(description.UniversalServiceID().asHL7CE());
  // Stores the whole collection, so further archetypes in the document are kept in the content
  // although the item describes the first alone.
  item->SetContent(collection->SaveToString());
  item->SetTitle(archetype->DisplayString());
  item->SetPurpose(description.EnglishDescription().Purpose());
  item->SetKeywords(description.Keywords());
  Add(item);
}

}  // namespace halyard
