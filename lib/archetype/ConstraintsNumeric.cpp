/*
 * Loads, saves, prints and in one case evaluates the constraints on numeric values: ranges, value
 * lists, comparisons, scripts, ratios and quantities. A load finds its own element or object and
 * returns unchanged if it is absent, and a save writes the same names back, so each XML or JSON
 * pair has to stay in agreement. Real numbers in XML and ADL go through the shared Constraint text
 * helpers, while JSON takes them as numbers. The quantity constraint alone owns child objects,
 * which it creates in one place and reaches through a checked index.
 */
#include "archetype/ConstraintsNumeric.h"

#include <utility>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "util/ConfigList.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

// Reads one bound of the real range: the text as a C-locale real; the XML reader's error for a
// child without text.
void ReadRealChild(const TXMLNode* element, std::string_view name, double& bound) {
  const TXMLNode* child = element->NodeByName(name);
  // A missing child leaves the caller's bound as it was, so the range keeps its earlier value on
  // that side.
  if (!child) return;
  const std::string text = TADLBase::ExtractStringFromNode(child);
  if (text.empty()) {
    bound = child->ValueAsFloat();
    return;
  }
  bound = ConstraintTextToReal(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TIntegerRangeData

TIntegerRangeData::TIntegerRangeData(IArchetypeCollection* container, TArchetype* archetype)
    : TNumericalData(container, archetype, TcADLMatchType::mtIntegerRange) {}

void TIntegerRangeData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  FRangeLow = ConstraintChildInteger(element, "rangeLowInt", 0);
  // 2147483647 is the largest 32-bit integer, so a range without a stored high bound is open
  // upwards for any int.
  FRangeHigh = ConstraintChildInteger(element, "rangeHighInt", 2147483647);
}

void TIntegerRangeData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  AddConstraintChild(element, "rangeLowInt", std::to_string(FRangeLow));
  AddConstraintChild(element, "rangeHighInt", std::to_string(FRangeHigh));
}

void TIntegerRangeData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  FRangeLow = ConstraintMemberInteger(own, "rangeLowInt", 0);
  FRangeHigh = ConstraintMemberInteger(own, "rangeHighInt", 2147483647);
}

void TIntegerRangeData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  // The cast to double loses nothing, because a double represents every 32-bit integer exactly.
  own->Add("rangeLowInt", static_cast<double>(FRangeLow));
  own->Add("rangeHighInt", static_cast<double>(FRangeHigh));
}

void TIntegerRangeData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  Indent(buffer, indentLevel);
  // Bounds 0 and 10 print as "value matches {|0..10|}".
  buffer.AddLine("value matches {|" + std::to_string(FRangeLow) + ".." +
                 std::to_string(FRangeHigh) + "|}");
}

// ---------------------------------------------------------------------------------------------
// TValueListData

void TValueListData::ReadValues(const std::string& text) {
  TConfigList pieces;
  // Blank, semicolon, comma and colon are accepted as separators here, whereas the saves join with
  // blanks only. A list that came in with commas is therefore stored with blanks after the next
  // save.
  pieces.ReadLine(Trim(text), " ;,:");
  // Clearing makes a load replace the old values. It comes after the split, so the old list
  // survives if splitting raises an error.
  FValues.Clear();
  for (int i = 0; i < pieces.Count(); ++i) FValues.Add(pieces[i]);
}

void TValueListData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  // Without a "values" child the list stays as it is; a child that is present replaces it, even
  // when its text is empty.
  if (const TXMLNode* values = element->NodeByName("values"))
    ReadValues(ExtractStringFromNode(values));
}

void TValueListData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  // The copy exists for WriteLine, the counterpart of the ReadLine used in ReadValues.
  TConfigList items;
  items.Assign(FValues);
  AddConstraintChild(element, "values", items.WriteLine(' '));
}

void TValueListData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  // The member is read without a default and without a presence check, unlike the XML side, which
  // skips a missing child.
  ReadValues(own->GetMemberString("values"));
}

void TValueListData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  TConfigList items;
  items.Assign(FValues);
  own->Add("values", items.WriteLine(' '));
}

// Values 1, 2 and 5 print as "value matches {1, 2, 5}", and an empty list prints as "value matches
// {}".
void TValueListData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  Indent(buffer, indentLevel);
  std::string text = "value matches {";
  for (int i = 0; i < FValues.Count(); ++i) {
    if (i > 0) text += ", ";
    text += FValues[i];
  }
  buffer.AddLine(text + "}");
}

// ---------------------------------------------------------------------------------------------
// TExtendedRangeData

TExtendedRangeData::TExtendedRangeData(IArchetypeCollection* container, TArchetype* archetype)
    : TNumericalData(container, archetype, TcADLMatchType::mtExtendedrange) {}

void TExtendedRangeData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadRealChild(element, "rangeLowExt", FRangeLow);
  ReadRealChild(element, "rangeHighExt", FRangeHigh);
  // Two different cases: without "format" the decimal places are left untouched, while a "format"
  // lacking the attribute sets them to 2.
  if (const TXMLNode* format = element->NodeByName("format"))
    SetDecimalPlaces(ConstraintAttributeInteger(format, "decimalPlaces", 2));
}

void TExtendedRangeData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  AddConstraintChild(element, "rangeLowExt", ConstraintRealText(FRangeLow));
  AddConstraintChild(element, "rangeHighExt", ConstraintRealText(FRangeHigh));
  element->NodeNew("format")->AttributeAdd("decimalPlaces", std::to_string(DecimalPlaces()));
}

void TExtendedRangeData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  // A bound missing from the JSON becomes 0, whereas a child missing from the XML keeps the bound
  // already held.
  FRangeLow = own->GetMemberNumberDef("rangeLowExt", 0);
  FRangeHigh = own->GetMemberNumberDef("rangeHighExt", 0);
  if (const TRef<IJSONObject> format = own->ObjectByName("format"))
    SetDecimalPlaces(ConstraintMemberInteger(format, "decimalPlaces", 2));
}

void TExtendedRangeData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  // JSON stores the bounds as numbers; the XML and ADL forms go through ConstraintRealText.
  own->Add("rangeLowExt", FRangeLow);
  own->Add("rangeHighExt", FRangeHigh);
  own->AddObject("format")->Add("decimalPlaces", static_cast<double>(DecimalPlaces()));
}

void TExtendedRangeData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  Indent(buffer, indentLevel);
  buffer.AddLine("value matches {|" + ConstraintRealText(FRangeLow) + ".." +
                 ConstraintRealText(FRangeHigh) + "|}");
}

// ---------------------------------------------------------------------------------------------
// TNumericalComparatorData

TNumericalComparatorData::TNumericalComparatorData(IArchetypeCollection* container,
                                                   TArchetype* archetype)
    : TNumericalData(container, archetype, TcADLMatchType::mtNumericalComparator) {}

// Applies the stored comparison with the tested number on the left: with operator ">=" and value
// 5, the number 5 passes and 4.9 does not.
bool TNumericalComparatorData::Accepts(double number) const {
  // Trimming lets an operator with blanks around it still match one of the names below.
  const std::string op = Trim(FOperator);
  if (op == "<") return number < FValue;
  if (op == "<=") return number <= FValue;
  if (op == ">") return number > FValue;
  if (op == ">=") return number >= FValue;
  // This compares doubles exactly, so the sum of 0.1 and 0.2 does not equal a stored 0.3.
  if (op == "=") return number == FValue;
  if (op == "!=" || op == "<>") return number != FValue;
  // An empty or unknown operator accepts no number at all, rather than raising an error.
  return false;
}

void TNumericalComparatorData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  if (const TXMLNode* value = element->NodeByName("value")) {
    double number = 0;
    // Text that is not a number gives 0 here instead of an error, unlike the bounds read by
    // ReadRealChild. Without a "value" child the earlier number is kept.
    FValue = TryConstraintTextToReal(ExtractStringFromNode(value), number) ? number : 0;
  }
  FOperator = ConstraintChildText(element, "operator");
}

void TNumericalComparatorData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  AddConstraintChild(element, "operator", FOperator);
  AddConstraintChild(element, "value", ConstraintRealText(FValue));
}

void TNumericalComparatorData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  // The operator is read without a default, while a missing value counts as 0.
  FOperator = Trim(own->GetMemberString("operator"));
  FValue = own->GetMemberNumberDef("value", 0);
}

void TNumericalComparatorData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  own->Add("operator", FOperator);
  own->Add("value", FValue);
}

void TNumericalComparatorData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  Indent(buffer, indentLevel);
  // The operator stands directly before the number, between the bars that ADL puts around an
  // interval.
  buffer.AddLine("value matches {|" + FOperator + ConstraintRealText(FValue) + "|}");
}

// ---------------------------------------------------------------------------------------------
// TCountData, TIntervalCountData

TCountData::TCountData(IArchetypeCollection* container, TArchetype* archetype)
    : TNumericalData(container, archetype, TcADLMatchType::mtCount) {}

void TCountData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  // The expression is held as lines but stored as one text under the name "script", in XML and
  // JSON alike.
  SetConstraintLines(FExpression, ConstraintChildText(element, "script"));
}

void TCountData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  AddConstraintChild(element, "script", ConstraintLinesText(FExpression));
}

void TCountData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  SetConstraintLines(FExpression, Trim(own->GetMemberString("script")));
}

void TCountData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  own->Add("script", ConstraintLinesText(FExpression));
}

TIntervalCountData::TIntervalCountData(IArchetypeCollection* container, TArchetype* archetype)
    : TNumericalData(container, archetype, TcADLMatchType::mtIntervalCount) {}

// This constraint has no settings of its own; its element carries just the HL7 data types, so
// these four methods do nothing more than find or create it and pass it on.
void TIntervalCountData::LoadFromXML(TXMLNode* node) {
  if (const TXMLNode* element = OwnElement(node)) ReadHL7DataTypes(element);
}

void TIntervalCountData::SaveToXML(TXMLNode* node) {
  WriteHL7DataTypes(node->NodeNew(ElementName()));
}

void TIntervalCountData::LoadFromJSON(const TRef<IJSONObject>& object) {
  if (const TRef<IJSONObject> own = OwnObject(object)) ReadHL7DataTypes(own);
}

void TIntervalCountData::SaveToJSON(const TRef<IJSONObject>& object) {
  WriteHL7DataTypes(object->AddObject(ElementName()));
}

// ---------------------------------------------------------------------------------------------
// TRatioData

TRatioData::TRatioData(IArchetypeCollection* container, TArchetype* archetype)
    : TNumericalData(container, archetype, TcADLMatchType::mtRatio) {}

void TRatioData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  // The tag name of an entry is not checked: each element below "ratioChoices" adds its "value"
  // attribute as a choice. Saving names the entries "item".
  ForEachElement(element->NodeByName("ratioChoices"),
                 [this](const TXMLNode* item) { FRatioChoices.Add(NodeAttribute(item, "value")); });
}

void TRatioData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  TXMLNode* choices = element->NodeNew("ratioChoices");
  for (int i = 0; i < FRatioChoices.Count(); ++i)
    choices->NodeNew("item")->AttributeAdd("value", FRatioChoices[i]);
}

void TRatioData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  // In JSON the choices are plain strings in an array, not objects with a "value" member as the
  // XML form might suggest.
  if (const TRef<IJSONArray> choices = own->ArraybyName("ratioChoices"))
    for (int i = 0; i < choices->GetCount(); ++i) FRatioChoices.Add(JSONElementString(choices, i));
}

void TRatioData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  const TRef<IJSONArray> choices = own->AddArray("ratioChoices");
  for (int i = 0; i < FRatioChoices.Count(); ++i) choices->Add(FRatioChoices[i]);
}

// ---------------------------------------------------------------------------------------------
// TQuantityData

TQuantityData::TQuantityData(IArchetypeCollection* container, TArchetype* archetype)
    : TNumericalData(container, archetype, TcADLMatchType::mtQuantity) {}

// Deleting through unique_ptr needs the complete TQuantityItem type, which is available here,
// where Add also constructs the items.
TQuantityData::~TQuantityData() = default;

// Creates an item with this constraint's container and archetype and appends it. The list owns the
// item, so the returned pointer must not be deleted; it stays valid while the item remains in the
// list, because growth moves only the owning pointers.
TQuantityItem* TQuantityData::Add(const std::string& units, const std::string& range) {
  auto item = std::make_unique<TQuantityItem>(Container(), GetArchetype());
  item->SetUnits(units);
  item->SetRange(range);
  FList.push_back(std::move(item));
  return FList.back().get();
}

void TQuantityData::CheckIndex(int index) const {
  // Valid indexes run from 0 to Count() - 1. Negative values must be caught here, since the
  // callers convert the index to an unsigned type, where -1 would become a huge number.
  if (index < 0 || index >= Count()) throw Exception(kInvalidChildIndex);
}

TQuantityItem& TQuantityData::Items(int index) const {
  CheckIndex(index);
  // The method is const, yet the item can be modified through the result, because constness does
  // not extend through the owning pointer.
  return *FList[static_cast<std::size_t>(index)];
}

// The pointer is borrowed: the list still owns the child. A bad index raises the exception from
// CheckIndex rather than returning null.
TADLBase* TQuantityData::GetChild(int index) { return &Items(index); }

void TQuantityData::DeleteChild(int index) {
  CheckIndex(index);
  // Erasing destroys the item, so pointers and references obtained for it earlier are no longer
  // usable, and the items behind it move down by one index.
  FList.erase(FList.begin() + index);
}

void TQuantityData::SwapChild(int index1, int index2) {
  // Both indexes are checked before anything moves, so a bad second index leaves the order intact.
  // Only the owning pointers change places; the items keep their addresses, and equal indexes
  // change nothing.
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FList[static_cast<std::size_t>(index1)], FList[static_cast<std::size_t>(index2)]);
}

void TQuantityData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  // Without a stored default the index becomes -1, which no item can have.
  FDefaultIndex = ConstraintChildInteger(element, "defaultIndex", -1);
  if (const TXMLNode* choices = element->NodeByName("choices")) {
    // Existing items are dropped only once "choices" has been found, so a load replaces them, and
    // an element without "choices" keeps both the items and the property.
    clear();
    FPropertyType = NodeAttribute(choices, "property");
    ForEachElement(choices, [this](const TXMLNode* item) {
      Add(NodeAttribute(item, "units"), NodeAttribute(item, "range"));
    });
  }
  if (const TXMLNode* format = element->NodeByName("format"))
    SetDecimalPlaces(ConstraintAttributeInteger(format, "decimalPlaces", 2));
}

void TQuantityData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  TXMLNode* choices = element->NodeNew("choices");
  choices->AttributeAdd("property", FPropertyType);
  // Items are written in list order, which a load restores, so the default index still points at
  // the same item.
  for (const auto& item : FList) {
    TXMLNode* choice = choices->NodeNew("item");
    choice->AttributeAdd("units", item->Units());
    choice->AttributeAdd("range", item->Range());
  }
  AddConstraintChild(element, "defaultIndex", std::to_string(FDefaultIndex));
  // Without a format the values are shown as they come; saving must not make that 0 decimals.
  if (HasDecimalPlaces())
    element->NodeNew("format")->AttributeAdd("decimalPlaces", std::to_string(DecimalPlaces()));
}

void TQuantityData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  FDefaultIndex = ConstraintMemberInteger(own, "defaultIndex", -1);
  if (const TRef<IJSONArray> choices = own->ArraybyName("choices")) {
    clear();
    // In JSON the property sits beside the "choices" array, because an array has no named members;
    // in XML it is an attribute of "choices". Either way it is read only when "choices" is
    // present.
    FPropertyType = own->GetMemberString("property");
    for (int i = 0; i < choices->GetCount(); ++i) {
      const TRef<IJSONObject> choice = JSONElementObject(choices, i);
      // Units go into a local first because C++ does not fix the order in which arguments are
      // evaluated. This way units are always looked up before the range, and an error over a
      // missing member names the same one each time.
      const std::string units = choice->GetMemberString("units");
      Add(units, choice->GetMemberString("range"));
    }
  }
  if (const TRef<IJSONObject> format = own->ObjectByName("format"))
    SetDecimalPlaces(ConstraintMemberInteger(format, "decimalPlaces", 2));
}

void TQuantityData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  const TRef<IJSONArray> choices = own->AddArray("choices");
  for (const auto& item : FList) {
    const TRef<IJSONObject> choice = choices->AddObject();
    choice->Add("units", item->Units());
    choice->Add("range", item->Range());
  }
  own->Add("property", FPropertyType);
  own->Add("defaultIndex", static_cast<double>(FDefaultIndex));
  // Leaving out "format" when no decimal places are set keeps that state through the next load,
  // which changes them only if "format" exists.
  if (HasDecimalPlaces())
    own->AddObject("format")->Add("decimalPlaces", static_cast<double>(DecimalPlaces()));
}

// Prints a nested C_QUANTITY block. The local helper takes a level relative to indentLevel, so the
// whole block shifts with its caller; every bracket opened at a level is closed at that same
// level.
void TQuantityData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  const auto line = [&](int level, const std::string& text) {
    Indent(buffer, indentLevel + level);
    buffer.AddLine(text);
  };
  line(0, "value matches {");
  line(1, "C_QUANTITY <");
  // A property starting with "[" is a coded term and is written bare, as in <[openehr::125]>; any
  // other text is quoted, so mass becomes <"mass">.
  const bool coded = !FPropertyType.empty() && FPropertyType[0] == '[';
  line(2, "property = <" + (coded ? FPropertyType : "\"" + FPropertyType + "\"") + ">");
  line(2, "list = <");
  for (std::size_t n = 0; n < FList.size(); ++n) {
    const TQuantityItem& item = *FList[n];
    // ADL list keys start at 1, so the item at index 0 is printed as ["1"].
    line(3, "[\"" + std::to_string(n + 1) + "\"] = <");
    line(4, "units = <\"" + item.Units() + "\">");
    // An empty range is printed as "0..*", meaning zero or more with no upper limit; a range of
    // "0..100" gives <|0..100|>.
    line(4, "magnitude = <|" + (item.Range().empty() ? std::string("0..*") : item.Range()) + "|>");
    line(3, ">");
  }
  line(2, ">");
  line(1, ">");
  line(0, "}");
}

}  // namespace halyard
