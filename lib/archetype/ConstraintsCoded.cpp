/*
 * Holds a coded-value constraint as a list of choice codes with a display style, a default index
 * and three display texts. The same fields are read and written as XML and JSON, and written out
 * as ADL text and as mind map nodes. The class names of the editor and of the data model are
 * worked out from the first choice: either it counts as a local code, or its SNOMED-CT query is
 * fetched from the archetype's ontology and its prefix decides. For some queries the editor also
 * depends on whether local SNOMED data is present, a test that a process-wide replacement can
 * answer.
 */
#include "archetype/ConstraintsCoded.h"

#include <utility>

#include "XML/XMLLite.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeConstraintDefinitions.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/ArchetypeTerms.h"
#include "archetype/adl/ADLUtils.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/model/HL7SegmentViews.h"
#include "terminology/ebSnomedLite.h"
#include "terminology/ebTerminologyParser.h"
#include "util/ebGUIDText.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

// The function-local static is returned by reference, so the setter and the test below share one
// slot for the whole process. It starts empty, which LocalSnomedHasData reads as "no replacement
// set".
std::function<bool()>& SnomedDataCheck() {
  static std::function<bool()> check;
  return check;
}

// A replacement check, when set, decides alone and runs outside the try, so its exceptions reach
// the caller. Otherwise a standard exception from the manager that PassOnOutOfMemory lets through
// counts as having no data, so that choosing an editor still gives an answer.
bool LocalSnomedHasData() {
  if (const auto& check = SnomedDataCheck()) return check();
  try {
    return SnomedLiteManager()->HaveData(TSnomedDBType::sdbMain);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    return false;
  }
}

// compare clamps the length to the text, so a text shorter than the prefix is unequal rather than
// an error: "SM" does not start with "SM-".
bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TReferenceSectionData::TReferenceSectionData(IArchetypeCollection* container,
                                             TArchetype* archetype)
    : TCodedData(container, archetype, TcADLMatchType::mtReferenceSection) {}

// Affects every instance, not one object. Passing an empty function brings back the test through
// the SNOMED manager.
void TReferenceSectionData::SetSnomedDataCheck(std::function<bool()> check) {
  SnomedDataCheck() = std::move(check);
}

// Only the first choice is examined, and it stands for the whole list: "at0004" counts as local,
// "ac0001" does not. The count is tested first because the list may be empty.
bool TReferenceSectionData::HasLocalChoices() const {
  return FChoices.Count() > 0 && FChoices[0].find("ac") == std::string::npos;
}

// Gives "" without choices or without an archetype. Callers compare prefixes on the result, so ""
// simply matches none of them.
std::string TReferenceSectionData::FirstChoiceQuery() const {
  std::string query;
  if (FChoices.Count() == 0 || !GetArchetype()) return query;
  GetArchetype()->Ontology().ConstraintDefinition().ExtractTerminologyQuery(FChoices[0],
                                                                            "SNOMED-CT", query);
  return query;
}

std::string TReferenceSectionData::EditorClassName() const {
  if (FChoices.Count() == 0) return "TSnomedArchetypePanel";
  if (HasLocalChoices())
    return FDisplayStyle == TCodeDisplayStyle::dsList ? "TReferenceSectionArchetypePanel"
                                                      : "TReferenceSectionRadioArchetypePanel";
  const std::string query = FirstChoiceQuery();
  if (StartsWith(query, "HL7TABLE-")) return "TReferenceSectionHL7TableArchetypePanel";
  if (StartsWith(query, "SMF-")) return "TFragmentSnomedArchetypePanel";
  // A query "SMF-x" cannot match here, since its third character is "F" and not "-"; the two
  // prefixes exclude each other.
  if (StartsWith(query, "SM-"))
    return LocalSnomedHasData() ? "TSQLiteSnomedArchetypePanel" : "TSimpleSnomedArchetypePanel";
  // The query now has none of the known prefixes. Without local data the parser is not needed, and
  // an empty query is answered before parsing.
  if (!LocalSnomedHasData()) return "TSnomedArchetypePanel";
  if (query.empty()) return "TSQLiteSnomedArchetypePanel";
  const TRef<ISMQuery> parsed = TerminologyReader()->ParseTerminologyQuery(query);
  return parsed->SQLiteAble() ? "TSQLiteSnomedArchetypePanel" : "TSnomedArchetypePanel";
}

std::string TReferenceSectionData::DataModelClassName() const {
  if (FChoices.Count() == 0) return "TSnomedArchetypeData";
  if (FChoices.Count() >= 2 && HasLocalChoices()) return "TReferenceSectionArchetypeData";
  return StartsWith(FirstChoiceQuery(), "HL7TABLE-") ? "TReferenceSectionHL7TableArchetypeData"
                                                     : "TSnomedArchetypeData";
}

// Without an element of its own in the node, every field keeps its earlier value.
void TReferenceSectionData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  FDisplayStyle = CodeDisplayStyleFromText(Trim(NodeAttribute(element, "displayStyle")));
  // The old choices are dropped only when a choices element exists: an empty element empties the
  // list, a missing one leaves it as it was. The fields read below are instead overwritten in
  // either case.
  if (const TXMLNode* choices = element->NodeByName("choices")) {
    FChoices.Clear();
    const TXMLNodeList* items = choices->Nodes();
    for (int i = 0; items && i < items->ElementCount(); ++i)
      FChoices.Add(ExtractStringFromNode(items->GetElement(i)));
  }
  FAllowTextValue = ArchetypeTextToBool(NodeAttribute(element, "allowTextValue"), false);
  // The fallback -1 lies outside every list, so it stands for "no assumed value" when the ADL is
  // written.
  FDefaultIndex = ConstraintChildInteger(element, "defaultIndex", -1);
  // The display texts are kept as written, blanks included.
  const auto fullText = [element](std::string_view name) {
    const TXMLNode* child = element->NodeByName(name);
    return child ? child->ValueAsString() : std::string();
  };
  FDisplayValueLow = fullText("displayValueLow");
  FDisplayValueMid = fullText("displayValueMid");
  FDisplayValueHigh = fullText("displayValueHigh");
}

void TReferenceSectionData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  element->AttributeAdd("displayStyle", CodeDisplayStyleName(FDisplayStyle));
  element->AttributeAdd("allowTextValue", ArchetypeBoolText(FAllowTextValue));
  WriteHL7DataTypes(element);
  TXMLNode* choices = element->NodeNew("choices");
  for (int i = 0; i < FChoices.Count(); ++i) AddConstraintChild(choices, "item", FChoices[i]);
  AddConstraintChild(element, "defaultIndex", std::to_string(FDefaultIndex));
  AddConstraintChild(element, "displayValueLow", FDisplayValueLow);
  AddConstraintChild(element, "displayValueMid", FDisplayValueMid);
  AddConstraintChild(element, "displayValueHigh", FDisplayValueHigh);
}

// Follows the rules of LoadFromXML: no object of its own changes nothing, and a missing choices
// array keeps the present list. Choices are trimmed here, the display texts are not.
void TReferenceSectionData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  FDisplayStyle = CodeDisplayStyleFromText(Trim(own->GetMemberStringDef("displayStyle", "")));
  if (const TRef<IJSONArray> choices = own->ArraybyName("choices")) {
    FChoices.Clear();
    for (int i = 0; i < choices->GetCount(); ++i)
      FChoices.Add(Trim(JSONElementString(choices, i)));
  }
  FAllowTextValue = own->GetMemberBooleanDef("allowTextValue", false);
  FDefaultIndex = ConstraintMemberInteger(own, "defaultIndex", -1);
  FDisplayValueLow = own->GetMemberString("displayValueLow");
  FDisplayValueMid = own->GetMemberString("displayValueMid");
  FDisplayValueHigh = own->GetMemberString("displayValueHigh");
}

void TReferenceSectionData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  // The explicit std::string makes this a text member whatever the name function returns; overload
  // resolution would prefer bool to std::string for a plain char pointer.
  own->Add("displayStyle", std::string(CodeDisplayStyleName(FDisplayStyle)));
  own->Add("allowTextValue", FAllowTextValue);
  const TRef<IJSONArray> choices = own->AddArray("choices");
  for (int i = 0; i < FChoices.Count(); ++i) choices->Add(FChoices[i]);
  own->Add("defaultIndex", static_cast<double>(FDefaultIndex));
  own->Add("displayValueLow", FDisplayValueLow);
  own->Add("displayValueMid", FDisplayValueMid);
  own->Add("displayValueHigh", FDisplayValueHigh);
}

// Each choice goes on its own line with its term text as a comment. With choices at0001 and at0002
// and default index 1 the lines begin "at0001,", "at0002;" and "at0002]", the last one naming the
// assumed value.
void TReferenceSectionData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  const auto line = [&](int level, const std::string& text) {
    Indent(buffer, indentLevel + level);
    buffer.AddLine(text);
  };
  // Without an archetype the codes are still written, with an empty comment text.
  const auto termText = [this](const std::string& code) {
    return GetArchetype() ? GetArchetype()->Ontology().TerminologyDefinition().TermDefinitionText(code)
                          : std::string();
  };
  line(0, "value matches {");
  line(1, "CODED_TEXT matches {");
  line(2, "code matches {");
  line(3, "[local::");
  const int count = FChoices.Count();
  // An index outside the choices names no assumed value.
  const bool assumed = FDefaultIndex >= 0 && FDefaultIndex < count;
  // With no choices the loop writes nothing and no value can be assumed, so the bracket opened
  // above has to be closed here.
  if (count == 0) line(3, "]");
  for (int i = 0; i < count; ++i) {
    // Exactly one line carries the closing "]": the last choice, or, when a value is assumed, the
    // line after the loop. The last choice then ends in ";" instead.
    const std::string end = i + 1 < count ? "," : (assumed ? ";" : "]");
    line(3, FChoices[i] + end + "   -- " + adl::ADLCommentText(termText(FChoices[i])));
  }
  if (assumed) line(3, FChoices[FDefaultIndex] + "]   -- assumed value");
  line(2, "}");
  line(1, "}");
  line(0, "}");
}

// Adds one node for the constraint with a child for each choice, and returns the constraint's
// node. The IDs are generated on each call, so they cannot identify a choice across two exports.
TXMLNode* TReferenceSectionData::SaveAsMindMap(TXMLNode* node) {
  TXMLNode* item = node->NodeNew("node");
  item->AttributeAdd("ID", NewGUIDText());
  item->AttributeAdd("TEXT", DisplayString());
  for (int i = 0; i < FChoices.Count(); ++i) {
    const std::string& code = FChoices[i];
    TXMLNode* choice = item->NodeNew("node");
    choice->AttributeAdd("ID", NewGUIDText());
    // Decided for each code by its prefix, unlike HasLocalChoices, so a mixed list is labelled
    // correctly item by item. An "at" code shows its description, as in "Sitting (at0004)", or
    // just " (at0004)" without an archetype; any other code is shown as a constraint, without a
    // look-up.
    if (code.compare(0, 2, "at") == 0) {
      const std::string description =
          GetArchetype()
              ? GetArchetype()->Ontology().TerminologyDefinition().TermDefinitionDescription(code)
              : std::string();
      choice->AttributeAdd("TEXT", description + " (" + code + ")");
    } else {
      choice->AttributeAdd("TEXT", "Constraint \"" + code + "\"");
    }
  }
  return item;
}

}  // namespace halyard
