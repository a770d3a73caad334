// The multimedia, ordinal and ordinal-by-day value constraints.
#pragma once

#include <string>

#include "archetype/ArchetypeConstraints.h"
#include "archetype/ArchetypeSmallItems.h"
#include "core/StringList.h"

namespace halyard {

// Restricts media content by type and size. It does not override WriteasADL, so the inherited
// version applies.
class TMultimediaData : public TDomainDataType {
 public:
  TMultimediaData(IArchetypeCollection* container, TArchetype* archetype);
  // Hands out the held list itself: a change made through the reference changes the constraint at
  // once.
  TStringList& AllowedTypes() { return FAllowedTypes; }
  void SetAllowedTypes(const TStringList& value) { FAllowedTypes.Assign(value); }
  const std::string& BaseImage() const { return FBaseImage; }
  void SetBaseImage(const std::string& value) { FBaseImage = value; }
  int MaxSizeKb() const { return FMaxSizeKb; }
  void SetMaxSizeKb(int value) { FMaxSizeKb = value; }
  const std::string& MultimediaType() const { return FMultimediaType; }
  void SetMultimediaType(const std::string& value) { FMultimediaType = value; }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;

 private:
  TStringList FAllowedTypes;
  std::string FBaseImage;
  // Applies to a new object only; loading XML that has no size sets 1 instead.
  int FMaxSizeKb = 500;
  std::string FMultimediaType;
};

// A choice among ordinal items, each with a value, a namespace and a code, plus the style in which
// the choice is displayed.
class TOrdinalData : public TDomainDataType {
 public:
  TOrdinalData(IArchetypeCollection* container, TArchetype* archetype);
  // A reference to the held list, so adding or removing items through it can change the class
  // names reported below.
  TOrdinalList& OrdinalList() { return FOrdinalList; }
  void SetOrdinalList(const TOrdinalList& value) { FOrdinalList.Assign(value); }
  TCodeDisplayStyle DisplayStyle() const { return FDisplayStyle; }
  void SetDisplayStyle(TCodeDisplayStyle value) { FDisplayStyle = value; }

  // The base's string classes while the list is empty.
  std::string DataModelClassName() const override;
  // Depends on the list and on the display style, so a name obtained earlier may no longer fit
  // after either has changed.
  std::string EditorClassName() const override;

  // Reading appends to the list.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 private:
  TOrdinalList FOrdinalList;
  TCodeDisplayStyle FDisplayStyle = TCodeDisplayStyle::dsList;
};

// Three integers: the lowest and highest score and the number of days. The setters store what they
// are given, without comparing the values.
class TOrdinalDayData : public TDomainDataType {
 public:
  TOrdinalDayData(IArchetypeCollection* container, TArchetype* archetype);
  int DayCount() const { return FDayCount; }
  void SetDayCount(int value) { FDayCount = value; }
  int Max() const { return FMax; }
  void SetMax(int value) { FMax = value; }
  int Min() const { return FMin; }
  void SetMin(int value) { FMin = value; }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;

 private:
  // These three initial values are repeated as fallbacks in both load methods; keep them in step.
  int FDayCount = 7;
  int FMax = 10;
  int FMin = 0;
};

}  // namespace halyard
