// Delimited text files (CSV): rows kept as lines, an optional first line of field names, and one
// current row read and changed field by field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Encoding.h"
#include "core/StringList.h"
#include "util/ebSparseText.h"

namespace halyard {

class TStream;

// Rows are addressed from 0; with a header, row i is stored line i + 1. Navigation keeps the
// classic quirks callers rely on: Last moves to the number of stored lines, and Eof is
// ItemIndex > Count.
class TcsFile {
 public:
  TcsFile(bool fieldsOnFirstLine, char separator, char quoteChar);
  // A header, "," and the double quote.
  static TcsFile CreateWithHeaderRow() { return TcsFile(true, ',', '"'); }

  // Replace the lines with those of the text. Bytes are decoded by their byte-order mark, else
  // as UTF-8 when they are valid UTF-8, else as Windows-1252. A line break inside a quoted field
  // belongs to the field. A failure leaves the object as it was.
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& stream);
  void LoadasString(std::string_view text);

  int Count() const;
  int ItemIndex() const { return FItemIndex; }
  // Moving to a stored row parses it into the current row; any other index leaves it empty.
  void SetItemIndex(int index);
  void First();
  void Last();
  bool Next();
  bool Prior();
  bool Bof() const { return FItemIndex < 0; }
  bool Eof() const { return FItemIndex > Count(); }

  // The current row's field; "" beyond its last field.
  std::string GetFieldValue(int index) const;
  // Stores the value (CR and LF removed) and rewrites the current row's line.
  void SetFieldValue(int index, std::string_view value);
  // Raise EListError "Unknown Field" for a name that is not in the header.
  std::string GetFieldbyName(std::string_view name) const;
  void SetFieldbyName(std::string_view name, std::string_view value);
  int FieldCountCurrent() const { return FRecord.Count(); }
  int RecordFieldCount() const { return FRecord.Count(); }
  // The longest value of header field `index` over all rows, in characters.
  int GetMaxFieldLength(int index);

  void AddRow();
  void InsertRow(int index);
  void DeleteCurrentRow();
  void Clear();

  std::string GetCurrentRow() const;
  std::string GetHeaderRow() const;
  // Every line followed by CR LF; with a header, the header written from the field names first.
  std::string SaveAsString() const;
  // No byte-order mark.
  void SaveToStream(TStream& stream, TTextEncoding encoding = teUTF8) const;
  // Replaces the file whole.
  void SaveToFile(const std::string& fileName, TTextEncoding encoding = teUTF8) const;

  bool CaseSensitiveFieldNames() const { return FFieldList.CaseSensitive(); }
  void SetCaseSensitiveFieldNames(bool caseSensitive) {
    FFieldList.SetCaseSensitive(caseSensitive);
  }
  const TStringList& FieldList() const { return FFieldList; }
  void SetFieldList(const TStringList& names);
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char quoteChar) { FQuoteChar = quoteChar; }
  char Separator() const { return FSeparator; }
  void SetSeparator(char separator) { FSeparator = separator; }
  bool SaveBlankRowsWhenEmptyData() const { return FSaveBlankRowsWhenEmptyData; }
  void SetSaveBlankRowsWhenEmptyData(bool value) { FSaveBlankRowsWhenEmptyData = value; }

  // Appends the fields of one line to `fields`. A field ends only at a separator outside quotes
  // or at the end of the line. Malformed fields keep their text: a quote never closed runs to the
  // end of the line, and characters after a closing quote join the field.
  static void ParseCSVLine(std::string_view line, TStringList& fields, char separator,
                           char quoteChar);
  // Quotes a field holding the separator, the quote character, CR or LF (quotes doubled). With
  // `saveBlankRowsWhenEmptyData`, a row of empty fields gives "".
  static std::string WriteCSVLine(const TStringList& fields, char separator, char quoteChar,
                                  bool saveBlankRowsWhenEmptyData);

 private:
  int HeaderLines() const { return FFieldsOnFirstLine ? 1 : 0; }
  // The stored line index of a row; EListError for a row outside 0 .. Count - 1.
  int LineOfRow(int row) const;
  void MoveTo(int index);
  void ReplaceLines(TStringList lines);
  void StoreRow(int lineIndex, bool insert);
  int FieldIndex(std::string_view name) const;

  TStringList FParseList;
  TStringList FFieldList;
  std::vector<int> FMaxLengths;
  TSparseStringList FRecord;
  bool FFieldsOnFirstLine;
  int FItemIndex = -1;
  char FQuoteChar;
  char FSeparator;
  bool FReadFieldSize = false;
  bool FSaveBlankRowsWhenEmptyData = false;
};

}  // namespace halyard
