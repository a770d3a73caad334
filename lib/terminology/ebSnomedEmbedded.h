// The embedded SNOMED CT subset: common clinical findings and procedures, each with a lay
// synonym, for picking a concept where neither a terminology server nor a local database is at
// hand. Read from the program's own "EmbeddedSnomed.csv" (columns SNOMED_CODE, SNOMED_TXT,
// ALT_TEXT, TLC), which the site may replace with a client virtual file of that name; held in
// memory. The program ships it without rows: made-up codes must never reach a record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

inline constexpr const char* kEmbeddedSnomedFile = "EmbeddedSnomed.csv";
// The server's own packet of the subset; its format is not read.
inline constexpr const char* kEmbeddedSnomedPacket = "EmbeddedSnomed.cds";
inline constexpr std::int64_t kEmbeddedFindingTLC = 404684003;
inline constexpr std::int64_t kEmbeddedProcedureTLC = 71388002;

class ISMLookup : public virtual IInterface {
 public:
  virtual std::string GetFilter() = 0;
  // An "SCT" or "SNOMED-CT" element with identifier and text that the subset lacks is added
  // (in memory) under the current top-level concept; anything else is ignored.
  virtual void AddSnomedCode(const TRef<IHL7CE>& ce) = 0;
  // The preferred term of a filtered row.
  virtual std::string DisplayString(std::int32_t index) = 0;
  virtual std::int32_t Count() = 0;
  virtual bool GetProcedureCode() = 0;
  virtual std::int64_t GetTopLevelConcept() = 0;
  // A new CE (identifier, preferred term, "SCT") of a filtered row.
  virtual TRef<IHL7CE> SelectedCode(std::int32_t index) = 0;
  virtual void SetFilter(const std::string& value) = 0;
  // True: procedures (71388002); false: clinical findings (404684003).
  virtual void SetProcedureCode(bool value) = 0;
  virtual void SetTopLevelConcept(std::int64_t value) = 0;
  // The alternative text of a filtered row.
  virtual std::string Synonyms(std::int32_t index) = 0;
  // Whether the subset holds any row at all.
  virtual bool HaveData() = 0;
};

// The subset's rows and filter. Until the first change of filter, top-level concept or
// procedure flag (or the first added code) every row counts; afterwards a row passes when its
// TLC is the top-level concept and the lower-cased filter occurs in "<term> <alternative>", and
// an empty filter passes nothing.
class TSMLookupSimple : public TebInterfacedObject, public virtual ISMLookup {
 public:
  // Rows from CSV text (a header line naming the four columns); rows without code or term are
  // skipped.
  explicit TSMLookupSimple(const std::string& csvText);
  std::string GetFilter() override { return FFilter; }
  void AddSnomedCode(const TRef<IHL7CE>& ce) override;
  std::string DisplayString(std::int32_t index) override { return Row(index).Text; }
  std::int32_t Count() override;
  bool GetProcedureCode() override { return FProcedureCode; }
  std::int64_t GetTopLevelConcept() override { return FTopLevelConcept; }
  TRef<IHL7CE> SelectedCode(std::int32_t index) override;
  void SetFilter(const std::string& value) override;
  void SetProcedureCode(bool value) override;
  void SetTopLevelConcept(std::int64_t value) override;
  std::string Synonyms(std::int32_t index) override { return Row(index).AltText; }
  bool HaveData() override { return !FRows.empty(); }

 private:
  struct TRow {
    std::string Code;
    std::string Text;
    std::string AltText;
    std::int64_t TLC = 0;
  };
  const TRow& Row(std::int32_t index) const;
  void ApplyFilter();

  std::vector<TRow> FRows;
  std::vector<std::size_t> FPassing;
  std::string FFilter;
  bool FProcedureCode = false;
  std::int64_t FTopLevelConcept = kEmbeddedFindingTLC;
  bool FFiltering = false;
};

// The process's subset (main thread only): the virtual file "EmbeddedSnomed.csv" when the
// client has it and its copy exists, else the rows shipped with the program.
TRef<ISMLookup> EmbeddedSnomedLookup();
// Drops it; the next call reads the subset again.
void ReleaseEmbeddedSnomedLookup();

}  // namespace halyard
