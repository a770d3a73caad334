// The data tables of an RTF letter and the strategies by which they write themselves into the
// editing model: a table titled like the past-history heading as past-history observations, one
// titled like the medication heading as current medications or medication orders; any other
// table is not written.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/DataTableIntf.h"
#include "core/ebInterfaceBase.h"

namespace halyard::rtf2hl7 {

class TRTFTable;
class TDataTable;

// The editing configuration a data table reads.
struct TDataTableSettings {
  std::string PastHistoryText = "Past History";
  std::string MedicationText = "Current Medications";
  // Past history written as archetype entries.
  bool AllowPastHistoryEditing = false;
  // Medications written as orders (ORC, RXO, RXR) into the model's medication list.
  bool CaptureAsREF = false;

  // "PAST HISTORY HEADER", "MEDICATION HEADER", "ALLOW_EHR_EDIT" and "CAPTURE_AS_REF" of the
  // editing configuration.
  static TDataTableSettings FromFramework();
};

// A generic table: its rows as padded text; never identified, so never written by the model.
class TDataTableStrategy {
 public:
  explicit TDataTableStrategy(TDataTable& table) : FTable(table) {}
  virtual ~TDataTableStrategy() = default;
  TDataTableStrategy(const TDataTableStrategy&) = delete;
  TDataTableStrategy& operator=(const TDataTableStrategy&) = delete;

  // Each column's cell padded to the column's width (never cut), followed by one blank.
  virtual std::string GetasString(int row);
  virtual std::string GetIdentifier(int row);
  virtual bool GetIdentified() { return false; }
  virtual std::string CodingScheme() { return "L"; }
  virtual void Setup_Observation_Identifier(int row, const TRef<IHL7CE>& ce);
  virtual std::string DateofObservation(int row) { return {}; }
  virtual bool WantOBXHeader() { return true; }
  // One ST observation: the LOINC code of `loincIndex`, the title as value.
  virtual void WriteHeaderToModel(const TRef<IEditingModelOBXTarget>& model, int loincIndex,
                                  int& obxID, const std::string& subIDBase,
                                  const std::string& title);
  // One ST observation for the row at the end of the model's observations.
  virtual void WriteToModel(const TRef<IEditingModelOBXTarget>& model, int index, int& obxID,
                            const std::string& subIDBase);

 protected:
  TDataTable& FTable;
};

// Rows of date and condition; archetype entries when history editing is allowed.
class TPastHistory : public TDataTableStrategy {
 public:
  TPastHistory(TDataTable& table, bool allowEditing)
      : TDataTableStrategy(table), FAllowEditing(allowEditing) {}

  std::string GetasString(int row) override;
  std::string GetIdentifier(int row) override;
  bool GetIdentified() override { return true; }
  std::string CodingScheme() override;
  void Setup_Observation_Identifier(int row, const TRef<IHL7CE>& ce) override;
  // Cell 0 as a day-month-year date; raises EConvertError for a date that does not exist.
  std::string DateofObservation(int row) override;
  void WriteHeaderToModel(const TRef<IEditingModelOBXTarget>& model, int loincIndex, int& obxID,
                          const std::string& subIDBase, const std::string& title) override;
  void WriteToModel(const TRef<IEditingModelOBXTarget>& model, int index, int& obxID,
                    const std::string& subIDBase) override;

 private:
  bool FAllowEditing;
};

// Rows of drug, dose and directions; medication orders when documents are captured as referrals.
class TCurrentMedications : public TDataTableStrategy {
 public:
  TCurrentMedications(TDataTable& table, bool captureAsREF)
      : TDataTableStrategy(table), FCaptureAsREF(captureAsREF) {}

  // The dose, " Sig:" in bold, the directions.
  std::string GetasString(int row) override;
  bool GetIdentified() override { return true; }
  std::string CodingScheme() override { return "MD"; }
  bool WantOBXHeader() override { return !FCaptureAsREF; }
  void WriteToModel(const TRef<IEditingModelOBXTarget>& model, int index, int& obxID,
                    const std::string& subIDBase) override;

 private:
  bool FCaptureAsREF;
};

// A dose cell as the medication order carries it, read as a prescription's dose is read
// (ReadDose): one amount with its units ("10 mg/5 mL" is 10 of "mg/5 mL"), or a range whose ends
// are each one amount ("500-1000 mg", `Range`). Any other text (a fraction, a decimal comma, digits
// split by a blank, a dose below zero) is `Refused`: the order sends it whole and no amount, as
// the prescription's order does, since its digits run together would make another number.
struct TMedicationDose {
  std::string Amount;
  std::string UpperAmount;
  std::string Units;
  bool Range = false;
  bool Refused = false;
};
TMedicationDose SplitMedicationDose(const std::string& dose);

class TDataTable : public TebInterfacedObject, public virtual IDataTable {
 public:
  // The rows of `table` but its last (empty) one, each without its last (empty) cell, the cells
  // without bold markers and line breaks and trimmed; the table's natural column widths.
  TDataTable(const TRTFTable& table, TDataTableSettings settings);
  ~TDataTable() override;

  std::int32_t GetColumnCount() override { return FColumnCount; }
  std::int32_t GetRowCount() override { return FRowCount; }
  std::string GetTitle() override { return FTitle; }
  void SetTitle(const std::string& title) override { FTitle = title; }
  std::string Cell(std::int32_t row, std::int32_t cell) override;
  std::string GetasString(std::int32_t row) override;
  std::string GetIdentifier(std::int32_t row) override;
  std::string CodingScheme() override;
  std::string DateofObservation(std::int32_t row) override;
  void Setup_Observation_Identifier(std::int32_t row, const TRef<IHL7CE>& ce) override;
  bool GetIdentified() override;
  void WriteHeaderToModel(const TRef<IEditingModelOBXTarget>& model, std::int32_t loincIndex,
                          std::int32_t& obxID, const std::string& subIDBase) override;
  void WriteToModel(const TRef<IEditingModelOBXTarget>& model, std::int32_t index,
                    std::int32_t& obxID, const std::string& subIDBase) override;

  const std::vector<int>& ColumnWidths() const { return FColumnWidths; }

 private:
  // Chosen by the title on first use.
  TDataTableStrategy& Strategy();

  std::string FTitle;
  std::int32_t FRowCount = 0;
  std::int32_t FColumnCount = 0;
  std::vector<std::vector<std::string>> FData;
  std::vector<int> FColumnWidths;
  std::unique_ptr<TDataTableStrategy> FTableStrategy;
  TDataTableSettings FSettings;
};

}  // namespace halyard::rtf2hl7
