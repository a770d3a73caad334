// The pathology request list: a catalogue of requestable tests kept as comma-text lines (two
// heading lines, then one line a test) with the current row, filtering as the user types, code
// look-up, composite tests and the request item of a row; and the most-used tests, a list of
// the same form kept in the global settings store. The requests of an order are in
// repository/ebAUSPathListRequests.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringList.h"
#include "repository/ebAUSPathListRequests.h"

namespace halyard {

class TStream;

// The named fields of a catalogue row, by position; positions 12 to 14 have no heading.
enum TAusPathField : std::int32_t {
  apfKey = 0,
  apfCode = 1,
  apfDescription = 2,
  apfSourceOrSite = 3,
  apfComponentOrComment = 4,
  apfSynonym = 5,
  apfMBSItemNumber = 6,
  apfGroup = 7,
  apfRCPAQAP = 8,
  apfRevision = 9,
  apfSNOMED = 10,
  apfFrequency = 11,
  // The date given to AddCode and AddComposite.
  apfDate = 12,
  // "COMPOSITE" marks a composite test; its member codes follow, separated by ";".
  apfCompositeMarker = 13,
  apfCompositeCodes = 14,
};
inline constexpr std::int32_t kAusPathNamedFields = 12;

inline constexpr const char* kCompositeMarker = "COMPOSITE";
// The coding scheme of a row that names none, in a list that names none.
inline constexpr const char* kAusPathCodingScheme = "AUSPATH";
inline constexpr const char* kUnknownFieldError = "Unknown Field";
inline constexpr const char* kFilteredDeleteError = "Can't delete on a filtered list";
// The settings section of the most-used tests.
inline constexpr const char* kAusPathMRUSection = "AUSPATH";

// The standard heading lines: the twelve names, and the twelve labels.
const std::string& AusPathNamesLine();
const std::string& AusPathLabelsLine();

// The values of one comma-text line: quoted values keep commas and blanks and read doubled quotes
// as one; outside quotes blanks and control characters end a value; a final comma adds one empty
// value.
std::vector<std::string> SplitAusPathLine(std::string_view line);
// The line of `values`: a value holding a blank, a control character, a comma or a quote is
// quoted with inner quotes doubled, every other value (empty ones too) is written bare.
std::string JoinAusPathLine(const std::vector<std::string>& values);

// A table in memory filled from a list file: one text column per named field, with the field's
// name, label and longest value (at least 1), and one row a catalogue row.
struct TAusPathTable {
  struct TColumn {
    std::string Name;
    std::string Label;
    std::int32_t Size = 1;
  };
  std::vector<TColumn> Columns;
  std::vector<std::vector<std::string>> Rows;
  // The current row: 0 after filling, -1 when there are no rows.
  std::int32_t RecNo = -1;
};

// The catalogue. Without a filter row k is line k + 2 and rows -1 and -2 are the label and name
// lines; with one, row k is the k-th line of the filtered view. One thread at a time.
class TAusPathList {
 public:
  TAusPathList();
  virtual ~TAusPathList();
  TAusPathList(const TAusPathList&) = delete;
  TAusPathList& operator=(const TAusPathList&) = delete;

  // ---- Loading
  // Replaces the lines (CR LF, LF or CR end a line), then ParseIt.
  void LoadasString(std::string_view text);
  // A byte-order mark selects the encoding, else Windows-1252.
  void LoadFromFile(const std::string& fileName);
  // From the stream's position to its end, decoded as LoadFromFile.
  void LoadFromStream(TStream& stream);
  // Rebuilds the field list from the heading lines (kept as it was with fewer than two lines)
  // and the filtered view of a filter in force; the current index becomes -1, or -100 with
  // fewer than two lines.
  void ParseIt();

  // ---- Rows
  std::int32_t Count() const;
  std::int32_t ItemIndex() const { return FItemIndex; }
  // Selects a row and loads it as the current record (also when it is the current one). A row
  // outside the lines or the view raises EListError and changes nothing.
  void SetItemIndex(std::int32_t value);
  // The current record's value; empty past its end.
  std::string GetFieldValue(std::int32_t index) const;
  // Stores the value in the current record and writes the record back into its line.
  void SetFieldValue(std::int32_t index, const std::string& value);
  // Raises EListError "Unknown Field" for a name the headings lack (case ignored).
  std::string GetFieldbyName(std::string_view name) const;
  // The longest value (in characters) of the field over the rows of the view, computed once
  // per load.
  std::int32_t GetMaxFieldLength(std::int32_t index);
  // Selects the row; its key, a tab and its description.
  std::string GetDisplayString(std::int32_t index);

  // ---- Filtering
  const std::string& Filter() const { return FFilter; }
  // A new text keeps the rows whose raw line holds it (case ignored) and selects the first
  // (or -1); an empty text ends filtering. The same text again only re-derives the mode.
  void SetFilter(const std::string& value);
  bool Filtered() const { return FFiltered; }
  // Every row into the view, filtering on; the filter text stays.
  void PopulateFilteredList();

  // ---- Lines
  // The raw line of the row (through the view when filtered).
  std::string ExtractItem(std::int32_t index) const;
  void AddItem(const std::string& item);
  void AddHeaders();
  // Removes row `index`; refused with EAssertionFailed "Can't delete on a filtered list".
  void Delete(std::int32_t index);
  // Removes every line; the field list, filter text and current index stay.
  void Clear();
  // Loads into `target` this list's two heading lines, or the standard ones when it has fewer.
  void CloneStructure(TAusPathList& target) const;
  std::int32_t LineCount() const { return FParseList.Count(); }
  const std::string& Line(std::int32_t index) const { return FParseList.Get(index); }

  // ---- Codes
  // The first row (of the view when filtered) whose code equals the upper-cased `code`; -1.
  std::int32_t CodeIndex(const std::string& code) const;
  // A plain row: empty key, code, description, positions 3 to 11 empty, the date.
  void AddCode(const std::string& code, const std::string& description, const std::string& hl7Date);
  // A row of a coded value: empty key, identifier, text, empty source, coding system, synonym.
  void AddCode(const TRef<IHL7CE>& ce, const std::string& synonym);
  // A plain row followed by "COMPOSITE" and the member codes.
  void AddComposite(const std::string& code, const std::string& description,
                    const std::string& hl7Date, const std::string& compositeCodes);
  virtual void SaveCommonEntries() {}
  // Adds "FT4" and "FT3" (dated "20080720") where missing, when a "UEC" row exists.
  virtual void AddFreeThyroidCodes();

  // ---- Requests
  // The list's coding scheme when set, else the current record's component or comment when
  // set, else "AUSPATH".
  std::string RowCodingScheme() const;
  // A new request item for the row, its request type named by the row's source or site.
  TRef<TRequestItem> RequestItem(std::int32_t index);
  // Fills `table` from a list file; this list is not changed.
  void LoadintoClientDatset(const std::string& fileName, TAusPathTable& table) const;

  const std::string& CodingScheme() const { return FCodingScheme; }
  void SetCodingScheme(const std::string& value) { FCodingScheme = value; }
  // One entry a named field: name "=" label.
  const TStringList& FieldList() const { return FFieldList; }
  // Takes copies of the entries; the field lengths are computed again on demand.
  void SetFieldList(const TStringList& value);

 protected:
  // The line number a row designates (through the view when filtered); EListError outside.
  std::int32_t LineOfRow(std::int32_t row) const;
  void ReplaceLine(std::int32_t line, const std::string& text) { FParseList.Put(line, text); }

 private:
  void CalculateFieldSizes();
  // The view of the filter in force over the current lines.
  void RebuildFilteredList();
  bool LineMatchesFilter(const std::string& line, const std::string& foldedFilter) const;

  std::string FCodingScheme;
  TStringList FParseList;
  TStringList FFieldList;
  std::vector<std::int32_t> FFieldSizes;
  std::vector<std::string> FRecord;
  std::int32_t FItemIndex = 0;
  bool FReadFieldSize = false;
  std::vector<std::int32_t> FFilteredList;
  std::string FFilter;
  bool FFiltered = false;
};

// The tests the user picks most often: catalogue rows with a usage count right after the last
// named field, kept in section "AUSPATH" of the global settings store, most used first.
class TAusPathMRUList : public TAusPathList {
 public:
  // With a master list: its headings, then the first `maxEntries` entries of the store.
  TAusPathMRUList(const TAusPathList* masterList, std::int32_t maxEntries);

  // Counts one use of the test with code `code` (exact), over all rows whatever the filter; a
  // code not yet held is appended from `record` with count 1.
  void EntryChosen(const std::string& code, const std::string& record);
  // Writes every row to the store, most used first, replacing the section; no rows empty it.
  void SaveToFramework();

 private:
  std::int32_t CountPosition() const;
};

}  // namespace halyard
