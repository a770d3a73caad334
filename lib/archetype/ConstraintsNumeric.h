// The numeric value constraints: integer and real ranges and lists, the comparator, counts,
// ratios and quantities with their unit choices.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archetype/ArchetypeConstraints.h"
#include "archetype/ArchetypeSmallItems.h"
#include "core/StringList.h"

namespace halyard {

class TIntegerRangeData : public TNumericalData {
 public:
  TIntegerRangeData(IArchetypeCollection* container, TArchetype* archetype);
  int RangeHigh() const { return FRangeHigh; }
  void SetRangeHigh(int value) { FRangeHigh = value; }
  int RangeLow() const { return FRangeLow; }
  void SetRangeLow(int value) { FRangeLow = value; }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 private:
  int FRangeHigh = 2147483647;
  int FRangeLow = 0;
};

// The integer and real lists share one form: "values" holds the items joined by blanks.
class TValueListData : public TNumericalData {
 public:
  using TNumericalData::TNumericalData;
  TStringList& Values() { return FValues; }
  void SetValues(const TStringList& value) { FValues.Assign(value); }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 private:
  // Empties the list and adds the pieces between blanks, semicolons, commas and colons.
  void ReadValues(const std::string& text);
  TStringList FValues;
};

class TIntegerListData : public TValueListData {
 public:
  TIntegerListData(IArchetypeCollection* container, TArchetype* archetype)
      : TValueListData(container, archetype, TcADLMatchType::mtIntegerList) {}
  TStringList& Integers() { return Values(); }
  void SetIntegers(const TStringList& value) { SetValues(value); }
};

class TExtendedListData : public TValueListData {
 public:
  TExtendedListData(IArchetypeCollection* container, TArchetype* archetype)
      : TValueListData(container, archetype, TcADLMatchType::mtExtendedList) {}
};

class TExtendedRangeData : public TNumericalData {
 public:
  TExtendedRangeData(IArchetypeCollection* container, TArchetype* archetype);
  double RangeHigh() const { return FRangeHigh; }
  void SetRangeHigh(double value) { FRangeHigh = value; }
  double RangeLow() const { return FRangeLow; }
  void SetRangeLow(double value) { FRangeLow = value; }

  // Writes no "HL7Datatypes": its set stays empty.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 private:
  double FRangeHigh = 2147483647.0;
  double FRangeLow = 0.0;
};

class TNumericalComparatorData : public TNumericalData {
 public:
  TNumericalComparatorData(IArchetypeCollection* container, TArchetype* archetype);
  const std::string& Operator() const { return FOperator; }
  void SetOperator(const std::string& value) { FOperator = value; }
  double Value() const { return FValue; }
  void SetValue(double value) { FValue = value; }
  // Whether `number` compares with the value as the operator says ("<", "<=", ">", ">=", "=",
  // "!=" or "<>"); false for any other operator.
  bool Accepts(double number) const;

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 private:
  std::string FOperator = ">";
  double FValue = 0.0;
};

class TCountData : public TNumericalData {
 public:
  TCountData(IArchetypeCollection* container, TArchetype* archetype);
  TStringList& Expression() { return FExpression; }
  void SetExpression(const TStringList& value) { FExpression.Assign(value); }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;

 private:
  TStringList FExpression;
};

// Written as "count" holding only its set; the element's match type tells it from TCountData.
class TIntervalCountData : public TNumericalData {
 public:
  TIntervalCountData(IArchetypeCollection* container, TArchetype* archetype);
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
};

class TRatioData : public TNumericalData {
 public:
  TRatioData(IArchetypeCollection* container, TArchetype* archetype);
  TStringList& RatioChoices() { return FRatioChoices; }
  void SetRatioChoices(const TStringList& value) { FRatioChoices.Assign(value); }

  // Reading appends the choices to those held.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;

 private:
  TStringList FRatioChoices;
};

// A physical quantity with its unit choices, each a child of the model tree.
class TQuantityData : public TNumericalData {
 public:
  TQuantityData(IArchetypeCollection* container, TArchetype* archetype);
  ~TQuantityData() override;

  int DefaultIndex() const { return FDefaultIndex; }
  void SetDefaultIndex(int value) { FDefaultIndex = value; }
  const std::string& PropertyType() const { return FPropertyType; }
  void SetPropertyType(const std::string& value) { FPropertyType = value; }

  TQuantityItem* Add(const std::string& units, const std::string& range);
  void clear() { FList.clear(); }
  TQuantityItem& Items(int index) const;
  std::string Range(int index) const { return Items(index).Range(); }
  std::string Units(int index) const { return Items(index).Units(); }

  int Count() const override { return static_cast<int>(FList.size()); }
  TADLBase* GetChild(int index) override;
  TADLBase* AddChild() override { return Add("", ""); }
  void DeleteChild(int index) override;
  void SwapChild(int index1, int index2) override;
  bool GetCanDeleteItems() const override { return true; }
  bool GetCanInsertItems() const override { return true; }
  bool GetCanSwapChildren() const override { return true; }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 private:
  void CheckIndex(int index) const;
  int FDefaultIndex = 0;
  std::vector<std::unique_ptr<TQuantityItem>> FList;
  std::string FPropertyType;
};

}  // namespace halyard
