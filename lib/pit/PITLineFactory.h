// The result lines of a PIT report block: the OBX segments of one report measured into four
// columns (name, value with flag, units, range) and written by a converter per value type, and
// the report's normal-result indicator.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/StrCase.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7CE;
class IHL7ToPITConfig;
class IMESSAGE_ORX;
class IOBX;
class TPITLineFactory;
class TStringBuffer;

inline constexpr const char* kCouldNotConvertValue = "Could Not Convert Value of type: ";
inline constexpr const char* kUnableToConvertData = "301  Alert: Unable to convert data of type ";

// Writes the OBX of one value type; the base is the converter of unknown types.
class TOBXConverter {
 public:
  explicit TOBXConverter(TPITLineFactory& factory) : FFactory(factory) {}
  virtual ~TOBXConverter() = default;

  virtual void ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output,
                          const std::string& appendedText);
  virtual std::int32_t ValueLength(const TRef<IOBX>& obx);

  // Empty for a comment, blanks when the name is suppressed, else the name padded.
  std::string TestName(const TRef<IOBX>& obx);
  std::string Testvalue(const std::string& value);
  std::string TestUnits(const std::string& units);
  static std::string ReferencesRangeFormatted(const std::string& range);
  // A flag whose first character is neither "N" nor "S".
  static bool isAbnormal(const TRef<IOBX>& obx);
  static std::int32_t UnitsLength(const TRef<IOBX>& obx);
  static std::int32_t ReferenceRangeLength(const TRef<IOBX>& obx);
  // "301 " before each line of `text`.
  static void AddTextAsPITLines(const std::string& text, TStringBuffer& output);

 protected:
  // The columns of the report: name, value and flag, units, range, highlighted when abnormal.
  void AddStandardLine(const TRef<IOBX>& obx, const std::string& value, TStringBuffer& output);
  // "301 " and `body`, enclosed in the highlight markers when abnormal.
  static void AddHighlightedLine(const TRef<IOBX>& obx, const std::string& body,
                                 TStringBuffer& output);

  TPITLineFactory& FFactory;
};

// The text kinds: their values become lines with the control characters as markers.
class THL7TextConverter : public TOBXConverter {
 public:
  using TOBXConverter::TOBXConverter;
  // The lines of ControlCharsToMarkers(s).
  std::vector<std::string> ReplaceChars(const std::string& s);
};

class TPITLineFactory {
 public:
  TPITLineFactory();
  ~TPITLineFactory();
  TPITLineFactory(const TPITLineFactory&) = delete;
  TPITLineFactory& operator=(const TPITLineFactory&) = delete;

  // Fixes the four column widths of the report and whether PIT text is written.
  void AnalyseMessage(const TRef<IMESSAGE_ORX>& message);
  void ConvertOBXtoPIT(const TRef<IMESSAGE_ORX>& message, TStringBuffer& outputBuffer,
                       const TRef<IHL7ToPITConfig>& hl7ToPITConfig);
  // "Y", "N" or empty.
  std::string MessageNormal(const TRef<IMESSAGE_ORX>& message);
  bool IsComment(const TRef<IHL7CE>& observationID) const;
  bool IsObservationIDDisplaySuppressed(const TRef<IHL7CE>& observationID);
  static std::string Pad() { return " "; }
  // The converter of a value type (any case); an unknown one gets the alert converter.
  TOBXConverter& Converter(const std::string& valueType);

  bool AddTestTitleLine301() const { return FAddTestTitleLine301; }
  void SetAddTestTitleLine301(bool value) { FAddTestTitleLine301 = value; }
  const std::string& ArchetypeID() const { return FArchetypeID; }

  std::int32_t MaxNameLength() const { return FMaxNameLength; }
  std::int32_t MaxTestLength() const { return FMaxTestLength; }
  std::int32_t MaxUnitsLength() const { return FMaxUnitsLength; }
  std::int32_t MaxReferenceRangeLength() const { return FMaxReferenceRangeLength; }
  bool ProcessPIT() const { return FProcessPIT; }

 private:
  std::int32_t FMaxNameLength = 10;
  std::int32_t FMaxTestLength = 12;
  std::int32_t FMaxUnitsLength = 1;
  std::int32_t FMaxReferenceRangeLength = 1;
  std::set<std::string, TextLess> FCommentList;
  std::vector<std::pair<std::string, std::unique_ptr<TOBXConverter>>> FOBXConverters;
  bool FProcessPIT = false;
  bool FAddTestTitleLine301 = true;
  std::string FArchetypeID;
  // The report's OBX segments, read once for each pass over them.
  std::vector<TRef<IOBX>> FObservations;

  void ReadObservations(const TRef<IMESSAGE_ORX>& message);
};

}  // namespace halyard
