/*
 * Turns an archetype's terms and constraints into HL7 coded values and keeps the ids of the
 * archetypes it uses, both with XML and JSON storage. TOntology holds little itself: loading,
 * saving and child access pass to its two managers, while CodeList reads their tables row by row.
 * TUses keeps its ids in one string list whose object slots carry the tree nodes that GetChild
 * creates. Those nodes belong to TUses, so every path that empties the list has to free them
 * first.
 */
#include "archetype/ArchetypeOntology.h"

#include "XML/XMLLite.h"
#include "archetype/ArchetypeConstraintDefinitions.h"
#include "archetype/ArchetypeTerms.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// TOntology

TOntology::TOntology(IArchetypeCollection* container, TArchetype* archetype)
    : TADLBase(container, archetype),
      FConstraintDefinition(std::make_unique<TConstraintDefinitionManager>(container, archetype)),
      FTerminologyDefinition(std::make_unique<TTermDefinitionManager>(container, archetype)) {}

// Defaulted here because the header only forward declares the two managers, and unique_ptr needs
// their full types to delete them.
TOntology::~TOntology() = default;

TADLBase* TOntology::GetChild(int index) {
  if (index == 0) return FTerminologyDefinition.get();
  if (index == 1) return FConstraintDefinition.get();
  throw Exception(kInvalidChildIndex);
}

// A value is appended by asking for the item at the current count: a list holding 3 values is
// asked for item 3. Existing values stay in front.
void TOntology::CodeList(const TRef<IHL7CEList>& ceList, TCodeType codeType) {
  auto append = [&ceList]() { return ceList->GetItem(ceList->GetCount()); };
  switch (codeType) {
    case TCodeType::ctTermDefinition: {
      TTermDefinitionManager& terms = *FTerminologyDefinition;
      TArchetypeTable& table = terms.TermDefinition();
      // The search supplies row numbers into the table, so its selection and order decide the
      // output. Of a term with rows in several languages, just the kDefaultTermLanguage row is
      // listed.
      for (int row : terms.TermDefinitionSearch().Rows()) {
        if (table.Value(row, TTermDefinitionManager::tdLanguage) != kDefaultTermLanguage) continue;
        const TRef<IHL7CE> ce = append();
        ce->SetIdentifier(table.Value(row, 0));
        ce->SetText(table.Value(row, 2));
        ce->SetNameOfCodingSystem(table.Value(row, 1));
      }
      return;
    }
    case TCodeType::ctTermBinding: {
      TTermDefinitionManager& terms = *FTerminologyDefinition;
      TArchetypeTable& table = terms.TermBinding();
      for (int row : terms.TermBindingSearch().Rows()) {
        // The local code fills the first identifier and the code it is bound to fills the
        // alternate one, with column 1 as that code's coding system. No text is set.
        const TRef<IHL7CE> ce = append();
        ce->SetIdentifier(table.Value(row, 0));
        ce->SetNameOfCodingSystem(kLocalCodingSystem);
        ce->SetAlternateIdentifier(table.Value(row, 2));
        ce->SetNameOfAlternateCodingSystem(table.Value(row, 1));
      }
      return;
    }
    // Both constraint tables share one column layout (0 code, 1 coding system, 2 text) and are
    // listed in full, with no language filter.
    case TCodeType::ctConstraintDefinition:
    case TCodeType::ctConstraintBinding: {
      TArchetypeTable& table = codeType == TCodeType::ctConstraintDefinition
                                   ? FConstraintDefinition->ConstraintDefinition()
                                   : FConstraintDefinition->ConstraintBinding();
      for (int row = 0; row < table.RowCount(); ++row) {
        const TRef<IHL7CE> ce = append();
        ce->SetIdentifier(table.Value(row, 0));
        ce->SetText(table.Value(row, 2));
        ce->SetNameOfCodingSystem(table.Value(row, 1));
      }
      return;
    }
  }
  // Each case returns, so this is reached just by a value outside the enumeration, such as a cast
  // integer.
  throw Exception(kUnknownCodeType);
}

void TOntology::SaveToXML(TXMLNode* parent) {
  TXMLNode* node = parent->NodeNew("ontology");
  node->AttributeAdd("defaultOntology", FDefaultOntology);
  FTerminologyDefinition->SaveToXML(node);
  FConstraintDefinition->SaveToXML(node);
}

void TOntology::LoadFromXML(TXMLNode* node) {
  FDefaultOntology = NodeAttribute(node, "defaultOntology");
  // A missing and an empty attribute count the same, so an empty name that was saved loads as
  // kDefaultOntology.
  if (FDefaultOntology.empty()) FDefaultOntology = kDefaultOntology;
  FTerminologyDefinition->LoadFromXML(node);
  FConstraintDefinition->LoadFromXML(node);
}

void TOntology::SaveToJSON(const TRef<IJSONObject>& parent) {
  const TRef<IJSONObject> object = parent->AddObject("ontology");
  object->Add("defaultOntology", FDefaultOntology);
  FTerminologyDefinition->SaveToJSON(object);
  FConstraintDefinition->SaveToJSON(object);
}

void TOntology::LoadFromJSON(const TRef<IJSONObject>& object) {
  FDefaultOntology = object->GetMemberStringDef("defaultOntology", "");
  if (FDefaultOntology.empty()) FDefaultOntology = kDefaultOntology;
  FTerminologyDefinition->LoadFromJSON(object);
  FConstraintDefinition->LoadFromJSON(object);
}

// ---------------------------------------------------------------------------------------------
// TUses

TUses::TUses(IArchetypeCollection* container, TArchetype* archetype)
    : TADLBase(container, archetype) {
  // These settings must be in place before the first id is added: "abc.v1" followed by "ABC.v1"
  // then leaves one entry.
  FUsedArchetypes.SetCaseSensitive(false);
  FUsedArchetypes.SetDuplicates(dupIgnore);
  FUsedArchetypes.SetSorted(true);
}

TUses::~TUses() { FreeHolders(); }

void TUses::FreeHolders() {
  for (int i = 0; i < FUsedArchetypes.Count(); ++i) {
    delete static_cast<TADLStringHolder*>(FUsedArchetypes.Objects(i));
    // The emptied slot keeps a second call from deleting the holder again and lets GetChild make a
    // new one.
    FUsedArchetypes.SetObject(i, nullptr);
  }
}

void TUses::Clear() {
  // Must come before the list is cleared, which would lose the pointers. Nodes handed out by
  // GetChild are invalid afterwards.
  FreeHolders();
  FUsedArchetypes.Clear();
}

void TUses::SetUsedArchetypes(const TStringList& value) {
  // Without this check, passing the object's own list would empty it before it is copied.
  if (&value == &FUsedArchetypes) return;
  Clear();
  // Copies the strings alone; holder objects attached to `value` are not taken over, so no holder
  // gets two owners.
  for (int i = 0; i < value.Count(); ++i) FUsedArchetypes.Add(value[i]);
}

void TUses::AddUsedArchetype(const std::string& archetypeID) { FUsedArchetypes.Add(Trim(archetypeID)); }

TADLBase* TUses::GetChild(int index) {
  // The list slot caches the node, so repeated calls return the same one. TUses keeps ownership;
  // callers must not delete it.
  auto* holder = static_cast<TADLStringHolder*>(FUsedArchetypes.Objects(index));
  if (!holder) {
    holder = new TADLStringHolder(Container(), GetArchetype(), FUsedArchetypes[index]);
    FUsedArchetypes.SetObject(index, holder);
  }
  return holder;
}

std::string TUses::DisplayString() const {
  return "Uses " + std::to_string(FUsedArchetypes.Count()) + " Archetype(s)";
}

void TUses::SaveToXML(TXMLNode* parent) {
  TXMLNode* node = parent->NodeNew("uses");
  for (int i = 0; i < FUsedArchetypes.Count(); ++i)
    node->NodeNew("use")->SetValueAsString(FUsedArchetypes[i]);
}

// Takes the "uses" element itself and adds to the ids already held. Children with other names are
// skipped.
void TUses::LoadFromXML(TXMLNode* node) {
  const TXMLNodeList* children = node->Nodes();
  for (int i = 0; children && i < children->ElementCount(); ++i) {
    const TXMLNode* child = children->GetElement(i);
    if (SameText(child->Name(), "use")) AddUsedArchetype(ExtractStringFromNode(child));
  }
}

void TUses::SaveToJSON(const TRef<IJSONObject>& parent) {
  const TRef<IJSONArray> array = parent->AddArray("uses");
  for (int i = 0; i < FUsedArchetypes.Count(); ++i) array->Add(FUsedArchetypes[i]);
}

void TUses::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONArray> array = object->ArraybyName("uses");
  // A missing array ends the loop at once and leaves the list as it was.
  for (int i = 0; array && i < array->GetCount(); ++i)
    AddUsedArchetype(JSONElementString(array, i));
}

}  // namespace halyard
