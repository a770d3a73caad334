// Tabular HL7 (an RDF, RDT rows and an ERR) as a sortable table of rows. TRDTAdapter keeps
// references to the rows of the message it was made from; TRDTAdapterLite keeps the whole
// message and works on its segments in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hl7/IERRGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7SegmentViews.h"
#include "repository/DataRepositoryRDT.h"

namespace halyard {

class TRDTAdapter : public TebInterfacedObject, public virtual IRDTAdapter {
 public:
  TRDTAdapter() = default;
  // "RDT" segments become rows, the last "RDF" and "ERR" the definition and the error (names
  // compared exactly).
  static TRef<TRDTAdapter> CreateFromCombo(THL7ComboBase& combo);
  // Raises EHL7ParameterError "File "%s" does not exist" for a missing file.
  static TRef<TRDTAdapter> CreateFromFile(const std::string& fileName);
  static TRef<TRDTAdapter> CreateFromString(const std::string& message);

  void Add(const TRef<IRDT>& rdt) override { FRDT.push_back(rdt); }
  void Clear() override { FRDT.clear(); }
  TRef<IRDF> GetRDF() override { return FRDF; }
  // Raises for an index outside the rows.
  TRef<IRDT> GetRDT(std::int32_t index) override;
  std::int32_t GetRowCount() override { return static_cast<std::int32_t>(FRDT.size()); }
  std::int32_t GetSortPosition() override { return FSortPosition; }
  bool GetReverse() override { return FReverse; }
  TRef<IERR> GetERR() override { return FERR; }
  void SetRDF(const TRef<IRDF>& value) override { FRDF = value; }
  void SetRDT(std::int32_t index, const TRef<IRDT>& value) override;
  // Sorts again (with the number check) only when the position changes.
  void SetSortPosition(std::int32_t value) override;
  // Takes effect at the next sort.
  void SetReverse(bool value) override;
  void Sort(std::int32_t fieldIndex, bool checkIfIsNumberColumn) override;

 private:
  TRef<IRDF> FRDF;
  TRef<IERR> FERR;
  bool FNumberColumn = false;
  std::vector<TRef<IRDT>> FRDT;
  std::int32_t FSortPosition = -1;
  std::int32_t FSortOrder = 1;
  bool FReverse = false;
};

// Rows, definition and error found by name in any letter case; rows run from the first RDT to
// the last.
class TRDTAdapterLite : public TRDTListBase, public virtual IRDTAdapter {
 public:
  TRDTAdapterLite() = default;
  static TRef<TRDTAdapterLite> CreateFromCombo(THL7ComboBase& combo);
  static TRef<TRDTAdapterLite> CreateFromFile(const std::string& fileName);
  static TRef<TRDTAdapterLite> CreateFromString(const std::string& message);

  // After the last row, or at the end of the message when there is none.
  void Add(const TRef<IRDT>& rdt) override;
  // Deletes the rows; the other segments stay.
  void Clear() override;
  TRef<IRDF> GetRDF() override;
  // Null when there are no rows.
  TRef<IRDT> GetRDT(std::int32_t index) override;
  std::int32_t GetRowCount() override;
  std::int32_t GetSortPosition() override { return FSortPosition; }
  bool GetReverse() override { return FReverse; }
  TRef<IERR> GetERR() override;
  // Nothing happens without an RDF (or without rows).
  void SetRDF(const TRef<IRDF>& value) override;
  void SetRDT(std::int32_t index, const TRef<IRDT>& value) override;
  void SetSortPosition(std::int32_t value) override;
  void SetReverse(bool value) override;
  void Sort(std::int32_t fieldIndex, bool checkIfIsNumberColumn) override;

  // The held message's translator; setting copies the given message in.
  THL7MsgTranslator& HL7Translator() { return FHL7Combo->HL7Decoder(); }
  void SetHL7Translator(THL7ComboBase& source);
  // A TRDTAdapter over the held message's rows.
  TRef<IRDTAdapter> AsRDTAdapter();

 private:
  // Writes `line` in place of segment `index` (replace) or before it (insert).
  void WriteLine(std::int32_t index, const std::string& line, bool insert);

  bool FNumberColumn = false;
  std::int32_t FSortPosition = -1;
  std::int32_t FSortOrder = 1;
  bool FReverse = false;
};

}  // namespace halyard
