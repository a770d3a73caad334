// The mind-map outline of the definition tree: nested "node" elements, each with a new "ID" and
// its "TEXT", styled as the outline editor shows them.
#include "XML/XMLLite.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/ArchetypeTerms.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7DTDecoder.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

constexpr const char* kMindMapNode = "node";
constexpr const char* kMindMapID = "ID";
constexpr const char* kMindMapText = "TEXT";
constexpr const char* kMindMapStyle = "STYLE";
constexpr const char* kMindMapFolded = "FOLDED";
constexpr const char* kMindMapColor = "COLOR";
constexpr const char* kMindMapFork = "fork";
constexpr const char* kMindMapBubble = "bubble";
constexpr const char* kMindMapIcon = "icon";
constexpr const char* kMindMapBuiltin = "BUILTIN";
constexpr const char* kMindMapAttach = "attach";
// Items that can never occur are drawn grey.
constexpr const char* kMindMapProhibitedColor = "#999999";

// A "fork" node under `parent` ("ID", "TEXT", "STYLE").
TXMLNode* MindMapFork(TXMLNode* parent, const std::string& text) {
  TXMLNode* node = parent->NodeNew(kMindMapNode);
  node->AttributeAdd(kMindMapID, NewGUIDText());
  node->AttributeAdd(kMindMapText, text);
  node->AttributeAdd(kMindMapStyle, kMindMapFork);
  return node;
}

// `node` and every "node" below it grey (the data type's own outline included).
void MindMapGrey(TXMLNode* node) {
  // The colour is added only where none is set, so a node never gets it twice. Elements of other
  // names, such as "icon", stay uncoloured, but the walk still passes through them.
  if (node->Name() == kMindMapNode && !node->HasAttribute(kMindMapColor))
    node->AttributeAdd(kMindMapColor, kMindMapProhibitedColor);
  const TXMLNodeList* children = node->Nodes();
  if (!children) return;
  for (int i = 0; i < children->ElementCount(); ++i) MindMapGrey(children->GetElement(i));
}

// Only a to z count against the text, so digits, punctuation and empty text pass: "CLUSTER" gives
// true, "Cluster" false.
bool AllUpperCase(const std::string& text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

}  // namespace

// Each child appends its own outline to the new node, so the nesting follows the definition tree.
// The icon is added after the loop and therefore stands behind the child nodes.
TXMLNode* TDataGroup::SaveAsMindMap(TXMLNode* node) {
  TXMLNode* item = node->NodeNew(kMindMapNode);
  item->AttributeAdd(kMindMapID, NewGUIDText());
  item->AttributeAdd(kMindMapText, DisplayString());
  for (int i = 0; i < Count(); ++i) DataItem(i)->SaveAsMindMap(item);
  // A name with a lower-case letter gives a plain fork; one without, an empty name included, gives
  // a bubble with the icon.
  if (!AllUpperCase(OpenEHRName())) {
    item->AttributeAdd(kMindMapStyle, kMindMapFork);
  } else {
    item->AttributeAdd(kMindMapStyle, kMindMapBubble);
    item->NodeNew(kMindMapIcon)->AttributeAdd(kMindMapBuiltin, kMindMapAttach);
  }
  return item;
}

// Writes set branches instead of looping over the children as the base method does; the optional
// ones appear only when there is something to show.
TXMLNode* TDataElement::SaveAsMindMap(TXMLNode* node) {
  TXMLNode* item = node->NodeNew(kMindMapNode);
  item->AttributeAdd(kMindMapID, NewGUIDText());
  item->AttributeAdd(kMindMapText, DisplayString());
  item->AttributeAdd(kMindMapFolded, "true");
  item->AttributeAdd(kMindMapStyle, kMindMapBubble);

  TXMLNode* datatype = MindMapFork(item, "Datatype");
  // The element must have a child at position 0, since the result is used without a null test.
  GetChild(0)->SaveAsMindMap(datatype);

  TXMLNode* occurrences = MindMapFork(item, "Occurences");
  // Bounds 0 and 1 read "0..1". A high of 20 or 2147483647 reads "*", while a low of 20 stays
  // "20".
  MindMapFork(occurrences, OccurrenceBoundText(OccurrencesLow(), false) + ".." +
                               OccurrenceBoundText(OccurrencesHigh(), true));

  // The rule takes precedence: when a range text is stored as well, only "Uses GELLO" is shown.
  const bool rangeByRule = OnCalcReferenceRange().Source().Count() > 0;
  if (!ReferenceRange().empty() || rangeByRule)
    MindMapFork(MindMapFork(item, "Reference range"),
                rangeByRule ? std::string("Uses GELLO") : ReferenceRange());
  if (isCalculated().Source().Count() > 0) MindMapFork(item, "isCalculated uses GELLO");
  if (isVisible().Source().Count() > 0) MindMapFork(item, "isVisible uses GELLO");

  if (!LocalCode().empty()) {
    TXMLNode* terminology = MindMapFork(item, "Terminology");
    MindMapFork(terminology, "Local::" + LocalCode());
    TRef<IHL7CEList> bindings = MakeRef<TCEDecoder>();
    ExpandTermBindingAllCodeSystems(bindings);
    for (int i = 0; i < bindings->GetCount(); ++i) {
      const TRef<IHL7CE> ce = bindings->GetItem(i);
      MindMapFork(terminology, ce->GetNameOfCodingSystem() + "::" + ce->GetIdentifier());
    }
  }
  if (!AssumedValue().empty()) {
    // Without an archetype the description is empty, and a value X reads "Assumed Value:: (X)".
    const std::string description =
        GetArchetype()
            ? GetArchetype()->Ontology().TerminologyDefinition().TermDefinitionDescription(
                  AssumedValue())
            : std::string();
    MindMapFork(item, "Assumed Value::" + description + " (" + AssumedValue() + ")");
  }
  // Has to stay last: the greying reaches only nodes that already exist, so a branch added after
  // it would stay uncoloured.
  if (OccurrencesHigh() < 1) MindMapGrey(item);
  return item;
}

}  // namespace halyard
