#include "archetype/ArchetypeCollection.h"

#include "XML/XMLLite.h"
#include "archetype/Archetype.h"
#include "core/SysUtils.h"
#include "json/JSONExceptions.h"
#include "json/JSONValues.h"
#include "util/ebMD5.h"

namespace halyard {

namespace {

TArchetype* ArchetypeAt(const TStringList& list, int index) {
  return static_cast<TArchetype*>(list.Objects(index));
}

void WriteRoot(TXMLNode* node) {
  node->SetName(kArchetypesRootName);
  node->AttributeAdd("xmlns:qda", kArchetypeNamespace);
  node->AttributeAdd("xmlns:xsi", kXMLSchemaInstanceNamespace);
}

TRef<IJSONObject> RootObject(const TRef<IJSONText>& jsonText) {
  const TRef<IJSONValue> root = jsonText->GetRoot();
  if (!root) throw EJSONError("JSON document has no root");
  return root->GetasObject();
}

}  // namespace

TArchetypeCollection::TArchetypeCollection() { FArchetypes.SetCaseSensitive(false); }

TArchetypeCollection::~TArchetypeCollection() { clear(); }

TRef<IArchetypeCollection> TArchetypeCollection::Create() {
  return TRef<IArchetypeCollection>(MakeRef<TArchetypeCollection>());
}

TArchetype* TArchetypeCollection::GetArchetype(int index) { return ArchetypeAt(FArchetypes, index); }

TArchetype* TArchetypeCollection::Add(const std::string& archetypeID) {
  auto archetype = std::make_unique<TArchetype>(this);
  TArchetype* result = archetype.get();
  FArchetypes.AddObject(archetypeID, archetype.release());
  return result;
}

void TArchetypeCollection::AddArchetype(std::unique_ptr<TArchetype> archetype) {
  InsertArchetype(FArchetypes.Count(), std::move(archetype));
}

void TArchetypeCollection::InsertArchetype(int index, std::unique_ptr<TArchetype> archetype) {
  if (!archetype) throw EAssertionFailed(kAssertionFailure);
  FArchetypes.InsertObject(index, Trim(archetype->ArchetypeID()), archetype.get());
  archetype.release();
}

std::string TArchetypeCollection::ArchetypeAsString(int index) {
  TArchetype* archetype = ArchetypeAt(FArchetypes, index);
  TXMLDoc doc;
  WriteRoot(doc.Root());
  archetype->SaveToXML(doc.Root());
  return doc.WriteToString();
}

TArchetype* TArchetypeCollection::ArchetypeByName(const std::string& archetypeID) {
  const int index = ArchetypeIndex(archetypeID);
  return index < 0 ? nullptr : ArchetypeAt(FArchetypes, index);
}

int TArchetypeCollection::ArchetypeIndex(const std::string& archetypeID) {
  return FArchetypes.IndexOf(archetypeID);
}

int TArchetypeCollection::ArchetypeIndex(const TArchetype* archetype) {
  return FArchetypes.IndexOfObject(archetype);
}

void TArchetypeCollection::clear() {
  for (int i = 0; i < FArchetypes.Count(); ++i) delete ArchetypeAt(FArchetypes, i);
  FArchetypes.Clear();
}

TRef<IArchetypeCollection> TArchetypeCollection::Clone(const TStringList* selectedArchetypeIDs) {
  TRef<IArchetypeCollection> copy = Create();
  for (int i = 0; i < FArchetypes.Count(); ++i) {
    const TArchetype* archetype = ArchetypeAt(FArchetypes, i);
    if (!selectedArchetypeIDs || selectedArchetypeIDs->IndexOf(archetype->ArchetypeID()) >= 0)
      archetype->Clone(*copy, -1);
  }
  return copy;
}

void TArchetypeCollection::DeleteArchetype(int index) {
  TArchetype* archetype = ArchetypeAt(FArchetypes, index);
  FArchetypes.Delete(index);
  delete archetype;
}

void TArchetypeCollection::DeleteArchetype(const TArchetype* archetype) {
  DeleteArchetype(FArchetypes.IndexOfObject(archetype));
}

std::string TArchetypeCollection::FileHash() { return MD5HexOfString(SaveToString()); }

template <class F>
void TArchetypeCollection::ReadArchetype(F&& read) {
  auto archetype = std::make_unique<TArchetype>(this);
  try {
    read(*archetype);
  } catch (...) {
    const std::string key = archetype->ArchetypeID();
    FArchetypes.AddObject(key, archetype.release());
    throw;
  }
  const std::string key = archetype->ArchetypeID();
  FArchetypes.AddObject(key, archetype.release());
}

void TArchetypeCollection::ReadFromXML(TXMLNode* node) {
  const TXMLNodeList* children = node ? node->Nodes() : nullptr;
  for (int i = 0; children && i < children->ElementCount(); ++i) {
    TXMLNode* element = children->GetElement(i);
    if (element->Name() != kArchetypeElement) continue;
    ReadArchetype([element](TArchetype& archetype) { archetype.LoadFromXML(element); });
  }
}

void TArchetypeCollection::WriteToXML(TXMLNode* node) {
  WriteRoot(node);
  for (int i = 0; i < FArchetypes.Count(); ++i) ArchetypeAt(FArchetypes, i)->SaveToXML(node);
}

void TArchetypeCollection::LoadFromFile(const std::string& fileName) {
  TXMLDoc doc;
  doc.LoadFromFile(fileName);
  ReadFromXML(doc.Root());
  FFilename = fileName;
}

void TArchetypeCollection::LoadFromString(const std::string& xmlArchetype,
                                          const std::string& fileName) {
  TXMLDoc doc;
  doc.ReadFromString(xmlArchetype);
  ReadFromXML(doc.Root());
  FFilename = fileName;
}

void TArchetypeCollection::LoadFromStream(TStream& xmlStream) {
  TXMLDoc doc;
  doc.LoadFromStream(xmlStream);
  ReadFromXML(doc.Root());
  FFilename.clear();
}

void TArchetypeCollection::LoadFromXML(TXMLDoc& xmlDoc, const std::string& fileName) {
  FFilename = fileName;
  ReadFromXML(xmlDoc.Root());
}

void TArchetypeCollection::SaveToXML(TXMLDoc& xmlDoc) { WriteToXML(xmlDoc.Root()); }

std::string TArchetypeCollection::SaveToString() {
  TXMLDoc doc;
  SaveToXML(doc);
  return doc.WriteToString();
}

void TArchetypeCollection::SaveToFile(const std::string& fileName) {
  TXMLDoc doc;
  SaveToXML(doc);
  doc.SaveToFile(fileName);
  FFilename = fileName;
}

void TArchetypeCollection::LoadFromJSON(const TRef<IJSONText>& jsonText, TArchetypeJSONFormat format,
                                        const std::string& fileName) {
  if (format == TArchetypeJSONFormat::json_glif) {
    TXMLDoc doc;
    JSONToXML(RootObject(jsonText), *doc.Root());
    LoadFromXML(doc, fileName);
    return;
  }
  FFilename = fileName;
  // A text without "archetypes" holds no archetypes; an element without its "archetype" object
  // holds none either.
  const TRef<IJSONArray> archetypes = RootObject(jsonText)->ArraybyName("archetypes");
  for (int i = 0; archetypes && i < archetypes->GetCount(); ++i) {
    const TRef<IJSONObject> object = JSONElementObject(archetypes, i)->ObjectByName(kArchetypeElement);
    if (!object) continue;
    ReadArchetype([&object](TArchetype& archetype) { archetype.LoadFromJSON(object); });
  }
}

void TArchetypeCollection::SaveToJSON(const TRef<IJSONText>& jsonText, TArchetypeJSONFormat format) {
  if (format == TArchetypeJSONFormat::json_glif) {
    TXMLDoc doc;
    SaveToXML(doc);
    jsonText->SetRoot(TRef<IJSONValue>(XMLToJSON(*doc.Root())));
    return;
  }
  // The array is made whole before it joins the text: an archetype that cannot be written (a
  // definition whose root holds two children of one kind) leaves the text as it was.
  const TRef<IJSONArray> archetypes = MakeRef<TJSONArray>();
  for (int i = 0; i < FArchetypes.Count(); ++i)
    ArchetypeAt(FArchetypes, i)->SaveToJSON(archetypes->AddObject());
  if (!jsonText->GetRoot()) jsonText->SetRoot(TRef<IJSONValue>(MakeRef<TJSONObject>()));
  RootObject(jsonText)->Add("archetypes", TRef<IJSONValue>(archetypes));
}

}  // namespace halyard
