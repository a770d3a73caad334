// The options under which a patient's earlier results are gathered and laid out as a cumulative
// table: the codes, how many results and from which window, how columns merge, their order and
// date heading, what the printed table hides, and how formatted text enters the matrix. A plain
// holder: it reads no settings and checks nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

// How results of separate messages merge into one column.
enum class TAggregationMode {
  // Add_OBR does not look for an equal column in this mode: two results of the very same minute
  // stand side by side, each with its own header cells.
  amNone,
  // "About" is equality of the column key, with no tolerance: the date text loses its time zone
  // and is compared without case. 202401050930 twice gives one column; 202401050930 and
  // 202401050931 give two.
  amResultsOnOrAboutTheSameTime,
  // The lab number joins the key after a bar, so 202401050930 with A7 and the same time with A8
  // stay two columns. In the matrix, AddResultFilteredByCE passes the OBR's lab number when it
  // opens a column; AddResult, AddResultFiltered and AddDatedOBX pass an empty one, and for them
  // this mode merges by time alone.
  amResultsOnOrAboutTheSameTimeAndLabNumber
};
// The date heading of a column takes two rows (year; day and month) or one.
enum class TDateLineFormat { dlfDoubleLine, dlfSingleLine };
// Columns are stored ascending by key whichever order is set; the order decides from which end a
// display position counts. With three columns, position 0 is the first stored one when ascending
// and the third when descending, so the order can change after filling without moving a cell.
enum class TDisplayOrder { doDateAscending, doDateDescending };
// ftDefault: an FT observation gets a row and an empty cell; ftAsST: its display text.
enum class TRenderFTStrategy { ftDefault, ftAsST };

// AddResultFilteredByCE takes two things from here, the cumulative codes and the FT strategy.
// Aggregation mode, date heading and display order have setters of their own on the matrix and
// must be copied across, before the first column is opened, if they are to take effect there.
class ICumulativeSpecification : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{5AD0721B-2813-48ED-82A4-4EA7E3C413A2}";
  virtual bool GetAddTestTitleLine301() = 0;
  virtual TAggregationMode GetAggregationMode() = 0;
  // Null when null was set; AddResultFilteredByCE then works with zero codes, matches nothing and
  // opens no column, just as for an empty list.
  virtual TRef<IHL7CEList> GetCumulativeCodes() = 0;
  virtual TDateLineFormat GetDateLineFormat() = 0;
  virtual TDisplayOrder GetDisplayOrder() = 0;
  virtual std::string GetEndDate() = 0;
  // Has no part in how rows are formed: IsCompatible keeps observations with different ranges or
  // units in separate rows whatever this and the units option say.
  virtual bool GetHideRefRange() = 0;
  virtual bool GetHideUnits() = 0;
  // The matrix creates its lab number row in both date layouts without asking this option.
  virtual bool GetIncLabNum() = 0;
  virtual TRef<IHL7CX> GetMatchingPatientIdentifierCXType() = 0;
  virtual std::int32_t GetMaxRowWidth() = 0;
  virtual std::int32_t GetNumberOfResults() = 0;
  virtual TRef<IHL7CEList> GetUniversalServiceIDsForCumulative() = 0;
  virtual std::string GetServerName() = 0;
  virtual std::string GetStartDate() = 0;
  virtual bool GetUseBlueColourForCumulativeMatrixHeadings() = 0;
  virtual bool GetUseTextForCodesFromLOINCManager() = 0;
  virtual bool GetRemoveExtraBlankLines() = 0;
  virtual void SetAddTestTitleLine301(bool value) = 0;
  virtual void SetAggregationMode(TAggregationMode value) = 0;
  virtual void SetCumulativeCodes(const TRef<IHL7CEList>& value) = 0;
  virtual void SetDateLineFormat(TDateLineFormat value) = 0;
  virtual void SetDisplayOrder(TDisplayOrder value) = 0;
  virtual void SetEndDate(const std::string& value) = 0;
  virtual void SetHideRefRange(bool value) = 0;
  virtual void SetHideUnits(bool value) = 0;
  virtual void SetIncLabNum(bool value) = 0;
  virtual void SetMatchingPatientIdentifierCXType(const TRef<IHL7CX>& value) = 0;
  virtual void SetMaxRowWidth(std::int32_t value) = 0;
  virtual void SetNumberOfResults(std::int32_t value) = 0;
  virtual void SetUniversalServiceIDsForCumulative(const TRef<IHL7CEList>& value) = 0;
  virtual void SetServerName(const std::string& value) = 0;
  virtual void SetStartDate(const std::string& value) = 0;
  virtual void SetUseBlueColourForCumulativeMatrixHeadings(bool value) = 0;
  virtual void SetUseTextForCodesFromLOINCManager(bool value) = 0;
  virtual void SetRemoveExtraBlankLines(bool value) = 0;
  virtual TRenderFTStrategy GetRenderFTStrategy() = 0;
  virtual void SetRenderFTStrategy(TRenderFTStrategy value) = 0;
  virtual std::int32_t GetMaximumFTLength() = 0;
  virtual void SetMaximumFTLength(std::int32_t value) = 0;
};

// Interface-typed options are held by reference: the reader hands out the very object written.
class TCumulativeSpecification : public TebInterfacedObject,
                                 public virtual ICumulativeSpecification {
 public:
  // The defaults; the code list is a new, empty CE list.
  TCumulativeSpecification();

  // The accessors below move one field each, with no range check and no lock. A specification
  // shared between threads must therefore not be written while another thread reads it.
  bool GetAddTestTitleLine301() override { return FAddTestTitleLine301; }
  TAggregationMode GetAggregationMode() override { return FAggregationMode; }
  TRef<IHL7CEList> GetCumulativeCodes() override { return FCumulativeCodes; }
  TDateLineFormat GetDateLineFormat() override { return FDateLineFormat; }
  TDisplayOrder GetDisplayOrder() override { return FDisplayOrder; }
  std::string GetEndDate() override { return FEndDate; }
  bool GetHideRefRange() override { return FHideRefRange; }
  bool GetHideUnits() override { return FHideUnits; }
  bool GetIncLabNum() override { return FIncLabNum; }
  TRef<IHL7CX> GetMatchingPatientIdentifierCXType() override {
    return FMatchingPatientIdentifierCXType;
  }
  std::int32_t GetMaxRowWidth() override { return FMaxRowWidth; }
  std::int32_t GetNumberOfResults() override { return FNumberOfResults; }
  TRef<IHL7CEList> GetUniversalServiceIDsForCumulative() override {
    return FUniversalServiceIDsForCumulative;
  }
  std::string GetServerName() override { return FServerName; }
  std::string GetStartDate() override { return FStartDate; }
  bool GetUseBlueColourForCumulativeMatrixHeadings() override {
    return FUseBlueColourForCumulativeMatrixHeadings;
  }
  bool GetUseTextForCodesFromLOINCManager() override { return FUseTextForCodesFromLOINCManager; }
  bool GetRemoveExtraBlankLines() override { return FRemoveExtraBlankLines; }
  void SetAddTestTitleLine301(bool value) override { FAddTestTitleLine301 = value; }
  void SetAggregationMode(TAggregationMode value) override { FAggregationMode = value; }
  // Replaces the reference and leaves the earlier list as it was. Because the list is shared, a
  // code the caller adds to it later also counts for this specification.
  void SetCumulativeCodes(const TRef<IHL7CEList>& value) override { FCumulativeCodes = value; }
  void SetDateLineFormat(TDateLineFormat value) override { FDateLineFormat = value; }
  void SetDisplayOrder(TDisplayOrder value) override { FDisplayOrder = value; }
  // Kept as text and not parsed here, so a malformed or empty date shows up where it is used, not
  // in this call.
  void SetEndDate(const std::string& value) override { FEndDate = value; }
  void SetHideRefRange(bool value) override { FHideRefRange = value; }
  void SetHideUnits(bool value) override { FHideUnits = value; }
  void SetIncLabNum(bool value) override { FIncLabNum = value; }
  void SetMatchingPatientIdentifierCXType(const TRef<IHL7CX>& value) override {
    FMatchingPatientIdentifierCXType = value;
  }
  void SetMaxRowWidth(std::int32_t value) override { FMaxRowWidth = value; }
  void SetNumberOfResults(std::int32_t value) override { FNumberOfResults = value; }
  void SetUniversalServiceIDsForCumulative(const TRef<IHL7CEList>& value) override {
    FUniversalServiceIDsForCumulative = value;
  }
  void SetServerName(const std::string& value) override { FServerName = value; }
  void SetStartDate(const std::string& value) override { FStartDate = value; }
  void SetUseBlueColourForCumulativeMatrixHeadings(bool value) override {
    FUseBlueColourForCumulativeMatrixHeadings = value;
  }
  void SetUseTextForCodesFromLOINCManager(bool value) override {
    FUseTextForCodesFromLOINCManager = value;
  }
  void SetRemoveExtraBlankLines(bool value) override { FRemoveExtraBlankLines = value; }
  TRenderFTStrategy GetRenderFTStrategy() override { return FRenderFTStrategy; }
  void SetRenderFTStrategy(TRenderFTStrategy value) override { FRenderFTStrategy = value; }
  std::int32_t GetMaximumFTLength() override { return FMaximumFTLength; }
  void SetMaximumFTLength(std::int32_t value) override { FMaximumFTLength = value; }

 private:
  bool FAddTestTitleLine301 = true;
  // Equals the matrix's own starting mode, so an untouched specification and an untouched matrix
  // agree on one column per result.
  TAggregationMode FAggregationMode = TAggregationMode::amNone;
  TRef<IHL7CEList> FCumulativeCodes;
  bool FUseBlueColourForCumulativeMatrixHeadings = true;
  TDateLineFormat FDateLineFormat = TDateLineFormat::dlfDoubleLine;
  std::string FEndDate;
  // The setter accepts zero and negative numbers too; a reader that needs a positive count has to
  // test it.
  std::int32_t FNumberOfResults = 3;
  std::int32_t FMaxRowWidth = 0;
  std::string FServerName = "DEFAULT";
  std::string FStartDate;
  // By default the newest column stands at position 0, since descending order reads the ascending
  // list from its end.
  TDisplayOrder FDisplayOrder = TDisplayOrder::doDateDescending;
  bool FHideRefRange = false;
  bool FHideUnits = false;
  bool FIncLabNum = false;
  TRef<IHL7CEList> FUniversalServiceIDsForCumulative;
  TRef<IHL7CX> FMatchingPatientIdentifierCXType;
  bool FUseTextForCodesFromLOINCManager = true;
  bool FRemoveExtraBlankLines = false;
  TRenderFTStrategy FRenderFTStrategy = TRenderFTStrategy::ftDefault;
  std::int32_t FMaximumFTLength = 80;
};

}  // namespace halyard
