/*
 * Holds delimited text as a list of stored lines and parses one of them at a time into a current
 * record. Loading decodes the bytes, splits them into records and, with a header, takes the field
 * names from the first line. Navigation parses the chosen row into FRecord; a field change
 * rewrites that row's stored line from the record. Saving joins the stored lines again, so
 * untouched rows keep their text. SplitRecords and ParseCSVLine must agree on the quote rules, or
 * a record would be cut inside a field.
 */
#include "parsers/TcsFile.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/Streams.h"
#include "core/Utf8.h"
#include "platform/AtomicFile.h"

namespace halyard {

namespace {

constexpr const char* kUnknownField = "Unknown Field";
constexpr std::string_view kLineBreak = "\r\n";

// Splits text into records at CR LF, CR or LF, except inside a quoted field, where a line break
// belongs to the field; the quote states follow ParseCSVLine.
TStringList SplitRecords(std::string_view text, char separator, char quoteChar) {
  TStringList lines;
  enum { Start, Plain, Quoted, AfterQuote } state = Start;
  std::size_t lineStart = 0;
  std::size_t pos = 0;
  const std::size_t size = text.size();
  while (pos < size) {
    const char ch = text[pos];
    if ((ch == '\r' || ch == '\n') && state != Quoted) {
      lines.Add(text.substr(lineStart, pos - lineStart));
      // CR LF is stepped over as one break; otherwise it would yield an extra empty record.
      pos += (ch == '\r' && pos + 1 < size && text[pos + 1] == '\n') ? 2 : 1;
      lineStart = pos;
      state = Start;
      continue;
    }
    switch (state) {
      case Start:
        // A quote opens a quoted field only as its first character; later in a plain field it is
        // ordinary text.
        state = ch == quoteChar ? Quoted : ch == separator ? Start : Plain;
        break;
      case Plain:
        if (ch == separator) state = Start;
        break;
      case Quoted:
        if (ch == quoteChar) {
          // The end of the text is treated like a line break, so a closing quote there needs no
          // bounds check.
          const char next = pos + 1 < size ? text[pos + 1] : '\n';
          // Before a separator the state becomes Plain, so the next pass ends the field.
          // AfterQuote leaves open whether the quote was doubled, which returns to Quoted, or
          // closed the field.
          state = next == separator ? Plain : (next == '\r' || next == '\n') ? Start : AfterQuote;
        }
        break;
      case AfterQuote:
        state = ch == quoteChar ? Quoted : ch == separator ? Start : Plain;
        break;
    }
    ++pos;
  }
  // Adds a last record that has no line break. "a\r\nb" and "a\r\nb\r\n" both give two records.
  if (lineStart < size) lines.Add(text.substr(lineStart));
  return lines;
}

std::string DecodeCSVBytes(std::string_view bytes) {
  TTextEncoding encoding = teUTF8;
  const std::size_t bomLength = DetectBOM(bytes, encoding);
  if (bomLength > 0) return DecodeText(bytes.substr(bomLength), encoding);
  // The UTF-8 test must precede the Windows-1252 fallback, which would turn multi-byte characters
  // into several wrong ones.
  if (Utf8IsValid(bytes)) return std::string(bytes);
  return DecodeText(bytes, teWindows1252);
}

std::string ReadRestOfStream(TStream& stream) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    // Starts at the stream's current position. A short read is not the end; only a result of zero
    // or less stops the loop.
    const std::int64_t got = stream.Read(chunk, sizeof chunk);
    if (got <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

TcsFile::TcsFile(bool fieldsOnFirstLine, char separator, char quoteChar)
    : FFieldsOnFirstLine(fieldsOnFirstLine), FQuoteChar(quoteChar), FSeparator(separator) {
  if (FFieldsOnFirstLine) FParseList.Add("");
}

// ---- Loading ------------------------------------------------------------------------------------

void TcsFile::LoadFromFile(const std::string& fileName) {
  LoadasString(DecodeCSVBytes(ReadFileToString(fileName)));
}

void TcsFile::LoadFromStream(TStream& stream) {
  LoadasString(DecodeCSVBytes(ReadRestOfStream(stream)));
}

void TcsFile::LoadasString(std::string_view text) {
  ReplaceLines(SplitRecords(text, FSeparator, FQuoteChar));
}

// Takes lines that are already decoded and split, so a failure in those steps has changed no
// member. The index, the record and the length cache refer to the old lines and are reset. Without
// a header, the present field names stay.
void TcsFile::ReplaceLines(TStringList lines) {
  FParseList = std::move(lines);
  FItemIndex = -1;
  FRecord.Clear();
  FReadFieldSize = false;
  if (FFieldsOnFirstLine) {
    TStringList names;
    if (FParseList.Count() > 0) ParseCSVLine(FParseList[0], names, FSeparator, FQuoteChar);
    SetFieldList(names);
  }
}

// ---- Navigation ---------------------------------------------------------------------------------

int TcsFile::Count() const {
  // The lower bound matters when a header is expected but no line is stored, which would otherwise
  // give -1.
  return std::max(0, FParseList.Count() - HeaderLines());
}

int TcsFile::LineOfRow(int row) const {
  if (row < 0 || row >= Count())
    throw EListError("List index out of bounds (" + std::to_string(row) + ")");
  return row + HeaderLines();
}

// Setting the same index again keeps the parsed record; code that has changed the lines calls
// MoveTo to force a new parse.
void TcsFile::SetItemIndex(int index) {
  if (index != FItemIndex) MoveTo(index);
}

void TcsFile::MoveTo(int index) {
  FItemIndex = index;
  // ParseCSVLine appends, so the old fields must go first; this also leaves the record empty for
  // an index without a row.
  FRecord.Clear();
  if (index >= 0 && index < Count())
    ParseCSVLine(FParseList[index + HeaderLines()], FRecord.asStrings(), FSeparator, FQuoteChar);
}

void TcsFile::First() {
  SetItemIndex(0);
}

void TcsFile::Last() {
  // With a header and three rows there are four stored lines, so the index becomes 4 and the
  // record is empty.
  SetItemIndex(FParseList.Count());
}

// Moves even when it returns false: with three rows, a call at row 2 goes to index 3 and empties
// the record. From -1 it reaches row 0.
bool TcsFile::Next() {
  const int former = FItemIndex;
  SetItemIndex(former + 1);
  return former < Count() - 1;
}

bool TcsFile::Prior() {
  const int former = FItemIndex;
  // Going back from row 0 gives -1, the Bof position, and further calls stay there.
  SetItemIndex(former <= 0 ? -1 : former - 1);
  return former > 0;
}

// ---- Fields -------------------------------------------------------------------------------------

std::string TcsFile::GetFieldValue(int index) const {
  return FRecord.GetStrings(index);
}

void TcsFile::SetFieldValue(int index, std::string_view value) {
  // Raises for a missing current row before anything is changed.
  const int line = LineOfRow(FItemIndex);
  std::string cleaned(value);
  std::erase_if(cleaned, [](char ch) { return ch == '\r' || ch == '\n'; });
  FRecord.SetStrings(index, cleaned);
  // The whole line is written anew from the record, so the quoting of the other fields in this row
  // may change too.
  FParseList.Put(line, WriteCSVLine(FRecord.asStrings(), FSeparator, FQuoteChar, false));
}

int TcsFile::FieldIndex(std::string_view name) const {
  const int index = FFieldList.IndexOf(name);
  if (index < 0) throw EListError(kUnknownField);
  return index;
}

std::string TcsFile::GetFieldbyName(std::string_view name) const {
  return GetFieldValue(FieldIndex(name));
}

void TcsFile::SetFieldbyName(std::string_view name, std::string_view value) {
  SetFieldValue(FieldIndex(name), value);
}

void TcsFile::SetFieldList(const TStringList& names) {
  // The names are replaced, but the caller's choice of case sensitivity is carried over, also when
  // a load calls this.
  const bool caseSensitive = FFieldList.CaseSensitive();
  FFieldList.Clear();
  FFieldList.AddStrings(names);
  FFieldList.SetCaseSensitive(caseSensitive);
  // Keeps one entry per field name; GetMaxFieldLength indexes both lists with the same number.
  FMaxLengths.assign(static_cast<std::size_t>(FFieldList.Count()), 0);
  FReadFieldSize = false;
}

int TcsFile::GetMaxFieldLength(int index) {
  if (index < 0 || index >= FFieldList.Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  const int current = FItemIndex;
  // One pass over the rows fills the maxima of all header fields; later calls reuse them while
  // FReadFieldSize is set.
  if (!FReadFieldSize) {
    std::fill(FMaxLengths.begin(), FMaxLengths.end(), 0);
    TStringList fields;
    for (int row = 0; row < Count(); ++row) {
      fields.Clear();
      ParseCSVLine(FParseList[row + HeaderLines()], fields, FSeparator, FQuoteChar);
      // Fields beyond the header have no entry in FMaxLengths, and a short row supplies only the
      // fields it has.
      for (int field = 0; field < std::min(fields.Count(), FFieldList.Count()); ++field) {
        const int length = static_cast<int>(Utf8Length(fields[field]));
        FMaxLengths[field] = std::max(FMaxLengths[field], length);
      }
    }
    FReadFieldSize = true;
  }
  MoveTo(current);
  return FMaxLengths[index];
}

// ---- Rows ---------------------------------------------------------------------------------------

void TcsFile::StoreRow(int lineIndex, bool insert) {
  TStringList row;
  // With a header the row gets one empty field per name, so three names give ",,". Without one it
  // takes the width of the current record, or no field when there are no rows yet.
  const int fieldCount = FFieldsOnFirstLine ? FFieldList.Count()
                         : Count() == 0     ? 0
                                            : FRecord.Count();
  for (int field = 0; field < fieldCount; ++field) row.Add("");
  const std::string line = WriteCSVLine(row, FSeparator, FQuoteChar, false);
  if (insert)
    FParseList.Insert(lineIndex, line);
  else
    FParseList.Add(line);
}

void TcsFile::AddRow() {
  StoreRow(FParseList.Count(), false);
  MoveTo(Count() - 1);
}

void TcsFile::InsertRow(int index) {
  // LineOfRow rejects an index equal to Count, so a row can be inserted only before an existing
  // one.
  StoreRow(LineOfRow(index), true);
  // SetItemIndex would do nothing if this index were already current and would keep the record of
  // the row that has just moved down.
  MoveTo(index);
}

void TcsFile::DeleteCurrentRow() {
  // Raises when no row is current. Afterwards none is, so the caller must navigate before using
  // fields again.
  FParseList.Delete(LineOfRow(FItemIndex));
  FRecord.Clear();
  FItemIndex = -1;
}

void TcsFile::Clear() {
  FFieldList.Clear();
  FMaxLengths.clear();
  FParseList.Clear();
  FRecord.Clear();
  // Header mode ends here too, so a later load treats its first line as a row. Separator and quote
  // character are kept.
  FFieldsOnFirstLine = false;
  FItemIndex = -1;
  FReadFieldSize = false;
}

std::string TcsFile::GetCurrentRow() const {
  return FItemIndex >= 0 && FItemIndex < Count() ? FParseList[FItemIndex + HeaderLines()]
                                                 : std::string();
}

std::string TcsFile::GetHeaderRow() const {
  // Returns the line as stored, whereas SaveAsString builds the header from FFieldList; after
  // SetFieldList the two can differ.
  return FFieldsOnFirstLine && FParseList.Count() > 0 ? FParseList[0] : std::string();
}

// ---- Saving -------------------------------------------------------------------------------------

std::string TcsFile::SaveAsString() const {
  std::string text;
  if (FFieldsOnFirstLine) {
    text += WriteCSVLine(FFieldList, FSeparator, FQuoteChar, false);
    text += kLineBreak;
  }
  // Starts after the stored header, which has just been written from the field names.
  for (int line = HeaderLines(); line < FParseList.Count(); ++line) {
    text += FParseList[line];
    text += kLineBreak;
  }
  return text;
}

void TcsFile::SaveToStream(TStream& stream, TTextEncoding encoding) const {
  const std::string bytes = EncodeText(SaveAsString(), encoding);
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TcsFile::SaveToFile(const std::string& fileName, TTextEncoding encoding) const {
  WriteFileAtomically(fileName, EncodeText(SaveAsString(), encoding));
}

// ---- Line codecs --------------------------------------------------------------------------------

void TcsFile::ParseCSVLine(std::string_view line, TStringList& fields, char separator,
                           char quoteChar) {
  enum { Start, Plain, Quoted, AfterQuote } state = Start;
  std::string field;
  // A closing quote at the very end leaves the state at Quoted; this flag stops the check after
  // the loop from adding the field twice.
  bool closedAtEnd = false;
  const std::size_t size = line.size();
  for (std::size_t pos = 0; pos < size; ++pos) {
    const char ch = line[pos];
    const bool last = pos + 1 == size;
    switch (state) {
      case Start:
        field.clear();
        if (ch == quoteChar) {
          state = Quoted;
        } else if (ch == separator) {
          fields.Add("");
          // A separator at the end is followed by one more empty field: "," gives two fields,
          // while an empty line gives none.
          if (last) fields.Add("");
        } else {
          field += ch;
          state = Plain;
          if (last) fields.Add(field);
        }
        break;
      case Plain:
        if (ch == separator) {
          fields.Add(field);
          state = Start;
          if (last) fields.Add("");
        } else {
          field += ch;
          if (last) fields.Add(field);
        }
        break;
      case Quoted:
        if (ch == quoteChar) {
          if (last) {
            fields.Add(field);
            closedAtEnd = true;
          } else {
            // In "a,b",c the quote before the separator selects Plain, so the next character ends
            // the field a,b. In "a""b" the first inner quote selects AfterQuote and the second is
            // kept, giving a"b.
            state = line[pos + 1] == separator ? Plain : AfterQuote;
          }
        } else {
          field += ch;
        }
        break;
      case AfterQuote:
        // A doubled quote inside the quotes; anything else after the closing quote joins the
        // field as text, so that a malformed field loses nothing.
        if (ch == quoteChar) {
          field += ch;
          state = Quoted;
        } else if (ch == separator) {
          fields.Add(field);
          state = Start;
          if (last) fields.Add("");
        } else {
          field += ch;
          state = Plain;
          if (last) fields.Add(field);
        }
        break;
    }
  }
  // A quote never closed: the field runs to the end of the record.
  if (state == Quoted && !closedAtEnd) fields.Add(field);
}

std::string TcsFile::WriteCSVLine(const TStringList& fields, char separator, char quoteChar,
                                  bool saveBlankRowsWhenEmptyData) {
  std::string line;
  bool allEmpty = true;
  for (int index = 0; index < fields.Count(); ++index) {
    if (index > 0) line += separator;
    const std::string& field = fields[index];
    allEmpty = allEmpty && field.empty();
    // Just the fields that could be misread are quoted: a"b is written as "a""b", while a b stays
    // as it is.
    if (field.find_first_of(std::string{separator, quoteChar, '\r', '\n'}) == std::string::npos) {
      line += field;
      continue;
    }
    line += quoteChar;
    for (const char ch : field) {
      if (ch == quoteChar) line += quoteChar;
      line += ch;
    }
    line += quoteChar;
  }
  // With the flag set, three empty fields give "" instead of ",,".
  if (saveBlankRowsWhenEmptyData && allEmpty) return {};
  return line;
}

}  // namespace halyard
