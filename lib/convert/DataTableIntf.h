// A table of an RTF letter handed to the rest of the program: its title, its rows of trimmed
// cell texts, and the observations it writes into an editing model.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IHL7CE;
class IEditingModelOBXTarget;

class IDataTable : public virtual IInterface {
 public:
  virtual std::int32_t GetColumnCount() = 0;
  // Row 0 is the table's heading row.
  virtual std::int32_t GetRowCount() = 0;
  virtual std::string GetTitle() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // The row must exist (EAssertionFailed); a cell beyond the row is empty.
  virtual std::string Cell(std::int32_t row, std::int32_t cell) = 0;
  // The observation value of a row.
  virtual std::string GetasString(std::int32_t row) = 0;
  virtual std::string GetIdentifier(std::int32_t row) = 0;
  virtual std::string CodingScheme() = 0;
  // An HL7 date, or empty.
  virtual std::string DateofObservation(std::int32_t row) = 0;
  virtual void Setup_Observation_Identifier(std::int32_t row, const TRef<IHL7CE>& ce) = 0;
  // Only an identified table writes itself into a model.
  virtual bool GetIdentified() = 0;
  // `obxID` is the next OBX set ID: every OBX written takes it and increases it by one.
  // `subIDBase` is the base of OBX-4 (the table's index in decimal).
  virtual void WriteHeaderToModel(const TRef<IEditingModelOBXTarget>& model,
                                  std::int32_t loincIndex, std::int32_t& obxID,
                                  const std::string& subIDBase) = 0;
  // Writes row `index`.
  virtual void WriteToModel(const TRef<IEditingModelOBXTarget>& model, std::int32_t index,
                            std::int32_t& obxID, const std::string& subIDBase) = 0;
};

}  // namespace halyard
