/*
 * Holds a small SNOMED CT subset in memory and offers it as a filtered list addressed by row
 * index. The text comes from a client virtual file or from the program itself, is parsed once into
 * rows, and is shared through one process-wide object. Every change of filter, top-level concept
 * or procedure flag rebuilds the list of passing rows, so indexes obtained earlier no longer hold.
 */
#include "terminology/ebSnomedEmbedded.h"

#include <filesystem>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "parsers/TcsFile.h"

namespace halyard {

std::string_view EmbeddedSnomedSubset();

namespace {

std::int64_t Int64Or0(const std::string& text) {
  std::int64_t value = 0;
  // Text that is not a number gives 0, and such a row passes the filter only while the top-level
  // concept is 0.
  return TryStrToInt64(Trim(text), value) ? value : 0;
}

// Returns a reference to the one static holder, so that EmbeddedSnomedLookup can fill it and
// ReleaseEmbeddedSnomedLookup can empty it.
TRef<ISMLookup>& ProcessLookup() {
  static TRef<ISMLookup> lookup;
  return lookup;
}

// The packet only causes a log entry and never supplies rows. A virtual CSV that loads as no bytes
// falls through to the program's own subset.
std::string SubsetText() {
  TRef<IFileManager> files = GetClientHL7Files();
  if (!files) return std::string(EmbeddedSnomedSubset());
  if (files->VirtualFileExists(kEmbeddedSnomedPacket))
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(2, "EmbeddedSnomedLookup",
                      std::string(kEmbeddedSnomedPacket) + " is not read; " +
                          kEmbeddedSnomedFile + " replaces the subset");
  if (files->VirtualFileExists(kEmbeddedSnomedFile)) {
    const std::vector<std::uint8_t> bytes = files->LoadFileAsBytes(kEmbeddedSnomedFile);
    if (!bytes.empty()) return std::string(bytes.begin(), bytes.end());
  }
  return std::string(EmbeddedSnomedSubset());
}

}  // namespace

TSMLookupSimple::TSMLookupSimple(const std::string& csvText) {
  if (Trim(csvText).empty()) return;
  TcsFile csv = TcsFile::CreateWithHeaderRow();
  csv.LoadasString(csvText);
  for (int i = 0; i < csv.Count(); ++i) {
    csv.SetItemIndex(i);
    TRow row{Trim(csv.GetFieldbyName("SNOMED_CODE")), Trim(csv.GetFieldbyName("SNOMED_TXT")),
             Trim(csv.GetFieldbyName("ALT_TEXT")), Int64Or0(csv.GetFieldbyName("TLC"))};
    if (row.Code.empty() || row.Text.empty()) continue;
    FRows.push_back(std::move(row));
  }
}

const TSMLookupSimple::TRow& TSMLookupSimple::Row(std::int32_t index) const {
  HALYARD_ASSERT(index >= 0 && index < static_cast<std::int32_t>(
                                           FFiltering ? FPassing.size() : FRows.size()),
                 "Embedded SNOMED row out of range");
  // While filtering, the index counts passing rows and FPassing translates it to a position in
  // FRows; before that it is the position itself.
  return FRows[FFiltering ? FPassing[static_cast<std::size_t>(index)]
                          : static_cast<std::size_t>(index)];
}

std::int32_t TSMLookupSimple::Count() {
  return static_cast<std::int32_t>(FFiltering ? FPassing.size() : FRows.size());
}

// FPassing holds positions in FRows, so this must run again whenever rows are added. Once called,
// filtering stays on for the life of the object.
void TSMLookupSimple::ApplyFilter() {
  FFiltering = true;
  FPassing.clear();
  const std::string wanted = LowerCase(FFilter);
  if (wanted.empty()) return;
  for (std::size_t i = 0; i < FRows.size(); ++i) {
    const TRow& row = FRows[i];
    if (row.TLC != FTopLevelConcept) continue;
    // Term and alternative are joined by a space, so a match may also run from the end of one into
    // the start of the other.
    if (LowerCase(row.Text + " " + row.AltText).find(wanted) != std::string::npos)
      FPassing.push_back(i);
  }
}

void TSMLookupSimple::SetFilter(const std::string& value) {
  if (value == FFilter) return;
  FFilter = value;
  ApplyFilter();
}

void TSMLookupSimple::SetTopLevelConcept(std::int64_t value) {
  if (value == FTopLevelConcept) return;
  FTopLevelConcept = value;
  ApplyFilter();
}

void TSMLookupSimple::SetProcedureCode(bool value) {
  if (value == FProcedureCode) return;
  FProcedureCode = value;
  // Changing the flag replaces any top-level concept set before, whereas SetTopLevelConcept leaves
  // the flag as it is.
  FTopLevelConcept = value ? kEmbeddedProcedureTLC : kEmbeddedFindingTLC;
  ApplyFilter();
}

TRef<IHL7CE> TSMLookupSimple::SelectedCode(std::int32_t index) {
  const TRow& row = Row(index);
  return MakeRef<TDefaultCE>(row.Code, row.Text, "SCT", "", "", "");
}

void TSMLookupSimple::AddSnomedCode(const TRef<IHL7CE>& ce) {
  if (!ce || ce->GetIdentifier().empty() || ce->GetText().empty()) return;
  const std::string system = ce->GetNameOfCodingSystem();
  if (system != "SCT" && system != "SNOMED-CT") return;
  bool present = false;
  for (const TRow& row : FRows)
    if (row.Code == ce->GetIdentifier()) present = true;
  // A code already held keeps its old text and top-level concept. The filter is applied in either
  // case, so even a duplicate switches filtering on.
  if (!present)
    FRows.push_back({ce->GetIdentifier(), ce->GetText(), ce->GetAlternateText(), FTopLevelConcept});
  ApplyFilter();
}

TRef<ISMLookup> EmbeddedSnomedLookup() {
  TRef<ISMLookup>& lookup = ProcessLookup();
  // The subset is read on the first call and again after a release.
  if (!lookup) lookup = MakeRef<TSMLookupSimple>(SubsetText());
  return lookup;
}

void ReleaseEmbeddedSnomedLookup() { ProcessLookup() = nullptr; }

}  // namespace halyard
