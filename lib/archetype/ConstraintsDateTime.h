// The date, date-time, time and duration value constraints and their ranges: precision masks
// and bound texts, held as written.
#pragma once

#include <string>

#include "archetype/ArchetypeConstraints.h"

namespace halyard {

// The ADL date pattern of a precision mask: the letters left after dropping blanks, hyphens and
// X letters decide how much of the date is required.
std::string ADLDatePattern(const std::string& mask);
std::string ADLDateTimePattern(const std::string& mask);

// A member holding one mask in one child of its element.
class TDateMaskData : public TDateTimeGroupData {
 public:
  TDateMaskData(IArchetypeCollection* container, TArchetype* archetype, TcADLMatchType row,
                const char* childName);
  const std::string& Mask() const { return FMask; }
  void SetMask(const std::string& value) { FMask = value; }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 protected:
  // The constraint between the braces: the mask unchanged by default.
  virtual std::string ADLConstraint() const { return FMask; }

 private:
  const char* FChildName;
  std::string FMask;
};

class TDateData : public TDateMaskData {
 public:
  TDateData(IArchetypeCollection* container, TArchetype* archetype)
      : TDateMaskData(container, archetype, TcADLMatchType::mtDate, "precision") {}
  const std::string& DateMask() const { return Mask(); }
  void SetDateMask(const std::string& value) { SetMask(value); }

 protected:
  std::string ADLConstraint() const override { return ADLDatePattern(Mask()); }
};

class TDateTimeData : public TDateMaskData {
 public:
  TDateTimeData(IArchetypeCollection* container, TArchetype* archetype)
      : TDateMaskData(container, archetype, TcADLMatchType::mtDateTime, "timePrecision") {}
  const std::string& DateTimeMask() const { return Mask(); }
  void SetDateTimeMask(const std::string& value) { SetMask(value); }

 protected:
  std::string ADLConstraint() const override { return ADLDateTimePattern(Mask()); }
};

// Reads "timePrecision" inside "time" or, when it is not there, beside it.
class TTimeData : public TDateMaskData {
 public:
  TTimeData(IArchetypeCollection* container, TArchetype* archetype)
      : TDateMaskData(container, archetype, TcADLMatchType::mtTime, "timePrecision") {}
  const std::string& TimeMask() const { return Mask(); }
  void SetTimeMask(const std::string& value) { SetMask(value); }
  void LoadFromXML(TXMLNode* node) override;
};

// "matchData" is required in JSON.
class TDurationData : public TDateMaskData {
 public:
  TDurationData(IArchetypeCollection* container, TArchetype* archetype)
      : TDateMaskData(container, archetype, TcADLMatchType::mtDuration, "matchData") {}
  const std::string& DurationMask() const { return Mask(); }
  void SetDurationMask(const std::string& value) { SetMask(value); }
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
};

// A range of two bound texts; the XML and JSON names of the bounds, with the names also
// accepted when those are absent.
struct TRangeNames {
  const char* XMLLow;
  const char* XMLHigh;
  const char* XMLLowAlt;  // null when none
  const char* XMLHighAlt;
  const char* JSONLow;
  const char* JSONHigh;
  const char* JSONLowAlt;
  const char* JSONHighAlt;
};

class TDateRangeGroupData : public TDateTimeGroupData {
 public:
  TDateRangeGroupData(IArchetypeCollection* container, TArchetype* archetype, TcADLMatchType row,
                      const TRangeNames& names);
  const std::string& RangeHigh() const { return FRangeHigh; }
  void SetRangeHigh(const std::string& value) { FRangeHigh = value; }
  const std::string& RangeLow() const { return FRangeLow; }
  void SetRangeLow(const std::string& value) { FRangeLow = value; }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  // "value matches {|low..high|}".
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 private:
  const TRangeNames& FNames;
  std::string FRangeHigh;
  std::string FRangeLow;
};

class TDateRangeData : public TDateRangeGroupData {
 public:
  TDateRangeData(IArchetypeCollection* container, TArchetype* archetype);
};
class TDateTimeRangeData : public TDateRangeGroupData {
 public:
  TDateTimeRangeData(IArchetypeCollection* container, TArchetype* archetype);
};
class TTimeRangeData : public TDateRangeGroupData {
 public:
  TTimeRangeData(IArchetypeCollection* container, TArchetype* archetype);
};
class TDurationRangeData : public TDateRangeGroupData {
 public:
  TDurationRangeData(IArchetypeCollection* container, TArchetype* archetype);
};

}  // namespace halyard
