/*
 * Turns comma text into composites with their analytes, and an analyte list back into text. Both
 * loaders read the text as rows through TcsFile, take code and description from its parsed fields,
 * and hand each raw analyte row to TAnalyte::CreateFromRow, which splits it again by its own rule.
 * The single loader fills a composite the caller passes in, while the list loader builds and
 * returns a new list. A short analyte row raises EListError before either of them has stored or
 * returned a result.
 */
#include "orders/UCSVCompositeCodes.h"

#include "core/Streams.h"
#include "core/ebException.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7Contrns.h"
#include "parsers/TcsFile.h"

namespace halyard {

namespace {

constexpr std::size_t kAnalyteFieldCount = 6;
constexpr const char* kCRLF = "\r\n";

[[noreturn]] void RaiseIndexError(std::int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// The number counts rows, not physical lines: the heading is 0, and a quoted value holding a line
// break still takes up one number.
std::string SixFieldsError(const std::string& fileName, int line) {
  std::string text = kCompositeSixFieldsExpected;
  text.replace(text.find("%s"), 2, fileName);
  text.replace(text.find("%d"), 2, std::to_string(line));
  return text;
}

// Rows are the lines of the text (a quoted value may hold a line break), no field-name line.
TcsFile ReadCompositeText(const std::string& text) {
  // The heading stays in as row 0, so the list loader starts at row 1 and the single loader takes
  // its analytes from row 2.
  TcsFile file(false, ',', '"');
  file.LoadasString(text);
  return file;
}

}  // namespace

std::vector<std::string> SplitAnalyteLine(const std::string& line) {
  std::vector<std::string> values;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string::npos) {
      values.push_back(line.substr(start));
      break;
    }
    values.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  // An empty line yields one empty value, dropped here to leave no values at all; "a,b," gives two
  // values and "a,b,," three.
  if (values.back().empty()) values.pop_back();
  return values;
}

// ---- TAnalyte

TAnalyte::TAnalyte() : FConcept(MakeRef<TDefaultCE>()) {}

TAnalyte::~TAnalyte() = default;

TRef<TAnalyte> TAnalyte::CreateFromRow(const std::string& csvRow, const std::string& error) {
  TRef<TAnalyte> analyte = MakeRef<TAnalyte>();
  const std::vector<std::string> values = SplitAnalyteLine(csvRow);
  if (values.empty()) return analyte;
  // The dropped trailing value counts here: "T,1,Glu,,99," splits into five values and is
  // rejected. Values past the sixth are ignored.
  if (values.size() < kAnalyteFieldCount) {
    if (!error.empty()) throw EListError(error);
    // The size is also the first missing index, so four values report index 4.
    RaiseIndexError(static_cast<std::int32_t>(values.size()));
  }
  analyte->FCode = values[1];
  analyte->FDescription = values[2];
  analyte->FConcept->SetNameOfCodingSystem(kAnalyteCodingSystem);
  analyte->FConcept->SetIdentifier(values[4]);
  analyte->FConcept->SetText(values[5]);
  return analyte;
}

TRef<IHL7CE> TAnalyte::Concept() {
  return FConcept;
}

void TAnalyte::SetConcept(const TRef<IHL7CE>& value) {
  // The text writers of TAnalyteList dereference the concept unchecked, so null must never be
  // stored.
  FConcept = value ? value : TRef<IHL7CE>(MakeRef<TDefaultCE>());
}

// ---- TAnalyteList

std::int32_t TAnalyteList::Add(const TRef<IAnalyte>& analyte) {
  FItems.push_back(analyte);
  return Count() - 1;
}

std::string TAnalyteList::AsCompositeString() {
  std::string text;
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    const TRef<IHL7CE> ce = FItems[i]->Concept();
    // Positions start at 0: a first analyte with identifier 99 and text Glucose gives
    // "0","99","Glucose","SCT".
    text += '"' + std::to_string(i) + "\",\"" + ce->GetIdentifier() + "\",\"" +
            ce->GetText() + "\",\"" + ce->GetNameOfCodingSystem() + '"' + kCRLF;
  }
  return text;
}

std::string TAnalyteList::AsValueString() {
  std::string text;
  for (const TRef<IAnalyte>& analyte : FItems) text += analyte->Concept()->GetIdentifier() + kCRLF;
  return text;
}

TRef<IAnalyte> TAnalyteList::GetItem(std::int32_t index) {
  // The negative test must precede the cast, which would turn -1 into a huge index that operator[]
  // does not check.
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  return FItems[static_cast<std::size_t>(index)];
}

// ---- TCompositeCode

TCompositeCode::TCompositeCode() : FAnalytes(MakeRef<TAnalyteList>()) {}

void TCompositeCode::LoadFromFile(const std::string& fileName) {
  LoadCompositeCodeFromText(*this, ReadFileToString(fileName), fileName);
}

void TCompositeCode::SetAnalytes(const TRef<IAnalyteList>& value) {
  // Both loaders add through Analytes() without a null check and rely on this replacement.
  FAnalytes = value ? value : TRef<IAnalyteList>(MakeRef<TAnalyteList>());
}

void LoadCompositeCodeFromText(ICompositeCode& composite, const std::string& text,
                               const std::string& fileName) {
  TcsFile file = ReadCompositeText(text);
  const int lines = file.Count();
  // Every line is read before anything is stored, so a bad line changes nothing.
  std::vector<TRef<IAnalyte>> analytes;
  for (int line = 2; line < lines; ++line) {
    file.SetItemIndex(line);
    analytes.push_back(
        TAnalyte::CreateFromRow(file.GetCurrentRow(), SixFieldsError(fileName, line)));
  }
  std::string code;
  std::string description;
  // Without a row after the heading, code and description are set to empty, while analytes already
  // held stay.
  if (lines > 1) {
    file.SetItemIndex(1);
    code = file.GetFieldValue(0);
    description = file.GetFieldValue(1);
  }
  composite.SetCode(code);
  composite.SetDescription(description);
  const TRef<IAnalyteList> list = composite.Analytes();
  for (const TRef<IAnalyte>& analyte : analytes) list->Add(analyte);
}

// ---- TCompositeCodeList

std::int32_t TCompositeCodeList::Add(const TRef<ICompositeCode>& compositeCode) {
  FItems.push_back(compositeCode);
  return Count() - 1;
}

void TCompositeCodeList::Delete(std::int32_t index) {
  // Erasing at or past the end is undefined behaviour, so the range is checked first.
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  FItems.erase(FItems.begin() + index);
}

TRef<ICompositeCode> TCompositeCodeList::GetItem(std::int32_t index) {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  return FItems[static_cast<std::size_t>(index)];
}

// ---- The list file

TRef<ICompositeCodeList> LoadCompositeCodeList(const std::string& fileName) {
  return LoadCompositeCodeListFromText(ReadFileToString(fileName), fileName);
}

TRef<ICompositeCodeList> LoadCompositeCodeListFromText(const std::string& text,
                                                       const std::string& fileName) {
  TRef<TCompositeCodeList> list = MakeRef<TCompositeCodeList>();
  TcsFile file = ReadCompositeText(text);
  const int lines = file.Count();
  // True while the next row must open a composite. After the heading, the rows "P1,Panel", an
  // analyte, "," and "P2,Other" give P1 with one analyte and P2 with none.
  bool expectHeader = true;
  TRef<TCompositeCode> current;
  for (int line = 1; line < lines; ++line) {
    file.SetItemIndex(line);
    if (expectHeader) {
      // Each composite needs its own object, because the list still refers to the earlier ones.
      current = MakeRef<TCompositeCode>();
      current->SetCode(file.GetFieldValue(0));
      current->SetDescription(file.GetFieldValue(1));
      expectHeader = false;
    } else if (!file.GetFieldValue(0).empty()) {
      current->Analytes()->Add(
          TAnalyte::CreateFromRow(file.GetCurrentRow(), SixFieldsError(fileName, line)));
    } else {
      // An empty first value ends the composite, so an analyte row needs a non-empty marker even
      // though CreateFromRow ignores it.
      list->Add(current);
      expectHeader = true;
    }
    // Stores a last composite that no separator follows. If the last row is itself the separator,
    // expectHeader is true again and the composite is not added twice.
    if (line == lines - 1 && !expectHeader) list->Add(current);
  }
  return list;
}

}  // namespace halyard
