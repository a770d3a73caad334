// Order-form definitions and their line text.
#include "capture/UImageFormField.h"

#include <algorithm>
#include <numeric>

#include "capture/UFormFieldProcessTypes.h"
#include "capture/UFormFieldRegex.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "platform/AtomicFile.h"

namespace halyard {

namespace {

constexpr char kFieldDelimiter = ',';
constexpr char kMapListDelimiter = ';';
constexpr char kMapPartDelimiter = '|';
constexpr int kFieldItemCount = 24;
constexpr int kFieldRequiredItems = 5;
constexpr int kMapRequiredParts = 5;
constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

const char* BoolText(bool value) {
  return value ? "-1" : "0";
}

// A number (0 false, any other true) or the words True and False in any letter case.
bool TryReadFormBoolean(const std::string& text, bool& value) {
  int number = 0;
  if (TryStrToInt(text, number)) {
    value = number != 0;
    return true;
  }
  if (SameText(text, "true")) {
    value = true;
    return true;
  }
  if (SameText(text, "false")) {
    value = false;
    return true;
  }
  return false;
}

const char* CaptureKey(TValueCaptureStrategy strategy) {
  switch (strategy) {
    case TValueCaptureStrategy::Literal:
      return "L";
    case TValueCaptureStrategy::Captured:
      return "C";
    case TValueCaptureStrategy::RegexReplacement:
      return "R";
    case TValueCaptureStrategy::MultilineRegexReplacement:
      return "M";
  }
  return "C";
}

// Keys are matched exactly; empty gives `empty`.
TValueCaptureStrategy ReadCaptureKey(const std::string& key, TValueCaptureStrategy empty) {
  if (key.empty()) return empty;
  if (key == "L") return TValueCaptureStrategy::Literal;
  if (key == "C") return TValueCaptureStrategy::Captured;
  if (key == "R") return TValueCaptureStrategy::RegexReplacement;
  if (key == "M") return TValueCaptureStrategy::MultilineRegexReplacement;
  throw EQDException("Invalid OBX5Strategy key");
}

const char* MatchKey(TValueMatchStrategy strategy) {
  return strategy == TValueMatchStrategy::AnyLine ? "A" : "C";
}

TValueMatchStrategy ReadMatchKey(const std::string& key) {
  if (key.empty() || key == "C") return TValueMatchStrategy::ConcatenatedLines;
  if (key == "A") return TValueMatchStrategy::AnyLine;
  throw EQDException("Invalid ValueMatchStrategy key");
}

bool IsReplacement(TValueCaptureStrategy strategy) {
  return strategy == TValueCaptureStrategy::RegexReplacement ||
         strategy == TValueCaptureStrategy::MultilineRegexReplacement;
}

std::string Item(const std::vector<std::string>& items, std::size_t index) {
  return index < items.size() ? items[index] : std::string();
}

int IntItem(const std::vector<std::string>& items, std::size_t index, int missing) {
  int value = missing;
  if (index < items.size() && TryStrToInt(items[index], value)) return value;
  return missing;
}

bool BoolItem(const std::vector<std::string>& items, std::size_t index, bool missing,
              const char* invalid) {
  if (index >= items.size() || items[index].empty()) return missing;
  bool value = missing;
  if (TryReadFormBoolean(items[index], value)) return value;
  if (invalid) throw EQDException(invalid);
  return missing;
}

// Lines as a string list reads a text: at CR LF, LF or CR; a final break ends the last line.
std::vector<std::string> SplitFormLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::shared_ptr<const TFormFieldRegex> CompileFormRegex(const std::string& pattern, bool notEmpty,
                                                        bool multiLine = false) {
  return std::make_shared<const TFormFieldRegex>(pattern, notEmpty, multiLine);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Delimited lists

std::vector<std::string> ReadFormDelimitedText(std::string_view text, char delimiter) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t pos = 0;
  for (;;) {
    std::string item;
    if (pos < text.size() && text[pos] == '"') {
      ++pos;
      for (;;) {
        if (pos >= text.size())
          throw EQDException("Quote not closed in \"%s\"", {std::string(text)});
        if (text[pos] == '"') {
          if (pos + 1 < text.size() && text[pos + 1] == '"') {
            item += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        item += text[pos++];
      }
      if (pos < text.size() && text[pos] != delimiter)
        throw EQDException("Text after a closing quote in \"%s\"", {std::string(text)});
    } else {
      const std::size_t end = text.find(delimiter, pos);
      item.assign(text.substr(pos, end == std::string_view::npos ? end : end - pos));
      pos = end == std::string_view::npos ? text.size() : end;
    }
    items.push_back(std::move(item));
    if (pos >= text.size()) break;
    ++pos;  // the delimiter; one after the last item opens an empty item
  }
  return items;
}

std::string WriteFormDelimitedText(const std::vector<std::string>& items, char delimiter) {
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += delimiter;
    const std::string& item = items[i];
    if (item.find(delimiter) == std::string::npos && item.find('"') == std::string::npos) {
      text += item;
      continue;
    }
    text += '"';
    for (const char c : item) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// TAtomicFieldOBXMap

TAtomicFieldOBXMap::TAtomicFieldOBXMap(std::string regex, std::string aOBX2, std::string aOBX3,
                                       std::string aOBX4, std::string aOBX5,
                                       TValueCaptureStrategy aOBX5Strategy, bool prunable,
                                       TValueMatchStrategy matchStrategy)
    : OBX2(std::move(aOBX2)),
      OBX3(std::move(aOBX3)),
      OBX4(std::move(aOBX4)),
      OBX5(std::move(aOBX5)),
      Prunable(prunable),
      MatchStrategy(matchStrategy),
      FRegexString(std::move(regex)),
      FOBX5Strategy(aOBX5Strategy) {
  Compile();
}

TAtomicFieldOBXMap::TAtomicFieldOBXMap(std::string_view serialised) {
  const std::vector<std::string> parts = ReadFormDelimitedText(serialised, kMapPartDelimiter);
  if (parts.size() < kMapRequiredParts)
    throw EListError("List index out of bounds (" + std::to_string(parts.size()) + ")");
  FRegexString = parts[0];
  OBX2 = parts[1];
  OBX3 = parts[2];
  OBX4 = parts[3];
  OBX5 = parts[4];
  FOBX5Strategy = ReadCaptureKey(Item(parts, 5), TValueCaptureStrategy::Literal);
  Prunable = BoolItem(parts, 6, true, nullptr);
  MatchStrategy = ReadMatchKey(Item(parts, 7));
  Compile();
}

std::string TAtomicFieldOBXMap::Serialise() const {
  return WriteFormDelimitedText({FRegexString, OBX2, OBX3, OBX4, OBX5, CaptureKey(FOBX5Strategy),
                                 BoolText(Prunable), MatchKey(MatchStrategy)},
                                kMapPartDelimiter);
}

void TAtomicFieldOBXMap::SetOBX5Strategy(TValueCaptureStrategy strategy) {
  FOBX5Strategy = strategy;
  Compile();
}

void TAtomicFieldOBXMap::SetRegexString(const std::string& regex) {
  FRegexString = regex;
  Compile();
}

void TAtomicFieldOBXMap::Compile() {
  // Sub-IDs sort and number the observations: one that is no dotted number could only fail
  // once a page is read.
  CheckDottedSubID(OBX4);
  FRegex.reset();
  if (FRegexString.empty()) return;
  FRegex = CompileFormRegex(FRegexString, false,
                            FOBX5Strategy == TValueCaptureStrategy::MultilineRegexReplacement);
}

TAtomicFieldOBXMapList ParseAtomicFieldOBXMapList(std::string_view text) {
  TAtomicFieldOBXMapList list;
  for (const std::string& item : ReadFormDelimitedText(text, kMapListDelimiter))
    list.emplace_back(item);
  std::stable_sort(list.begin(), list.end(),
                   [](const TAtomicFieldOBXMap& a, const TAtomicFieldOBXMap& b) {
                     return CompareDottedSubIDs(a.OBX4, b.OBX4) < 0;
                   });
  return list;
}

std::string SerialiseAtomicFieldOBXMapList(const TAtomicFieldOBXMapList& list) {
  std::vector<std::size_t> order(list.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&list](std::size_t a, std::size_t b) {
    return CompareDottedSubIDs(list[a].OBX4, list[b].OBX4) < 0;
  });
  std::vector<std::string> items;
  items.reserve(order.size());
  for (const std::size_t index : order) items.push_back(list[index].Serialise());
  return WriteFormDelimitedText(items, kMapListDelimiter);
}

// ---------------------------------------------------------------------------------------------
// TFieldSelection

TFieldSelection::TFieldSelection(
    std::string fieldName, const TRect& selection, TFieldType fieldType, bool enclosed,
    bool featureRequired, const std::string& featureRegex, bool featureExactPointMatch,
    const TPoint& featureExactPointCoord, const std::string& regexAtomicTranslationMap,
    TMultilineInputStratagy multilineInputStrategy, const TPoint& featureExactPointPixelTollerance,
    bool enclosedTopLeft, std::string matchFontHeight, bool matchYModulus, int matchYModulusDivisor,
    int matchYModulusRemainder, int pageNo)
    : Selection(selection),
      FieldName(std::move(fieldName)),
      FieldType(fieldType),
      Enclosed(enclosed),
      EnclosedTopLeft(enclosedTopLeft),
      FeatureRequired(featureRequired),
      FeatureExactPointMatch(featureExactPointMatch),
      FeatureExactPointCoord(featureExactPointCoord),
      FeatureExactPointPixelTollerance(featureExactPointPixelTollerance),
      MatchFontHeight(std::move(matchFontHeight)),
      MatchYModulus(matchYModulus),
      MatchYModulusDivisor(matchYModulusDivisor),
      MatchYModulusRemainder(matchYModulusRemainder),
      MultiLineInputStrategy(multilineInputStrategy),
      PageNo(pageNo) {
  SetFeatureRegexString(featureRegex);
  SetRegexAtomicTranslationMap(regexAtomicTranslationMap);
}

TFieldSelection::TFieldSelection(std::string_view serialisedFormat) {
  const std::vector<std::string> items = ReadFormDelimitedText(serialisedFormat, kFieldDelimiter);
  if (items.size() < kFieldRequiredItems)
    throw EQDException("Field selection serialisation invalid");
  FieldName = items[0];
  Selection = {StrToInt(items[1]), StrToInt(items[2]), StrToInt(items[3]), StrToInt(items[4])};
  Enclosed = BoolItem(items, 5, false, "Selection Enclosed parameter incorrect");
  FeatureRequired = BoolItem(items, 6, false, "Feature Required Point parameter incorrect");
  SetFeatureRegexString(Item(items, 7));
  FieldType = Item(items, 8) == "1" ? ftOutput : ftInput;
  FeatureExactPointMatch = BoolItem(items, 9, false, nullptr);
  FeatureExactPointCoord = {IntItem(items, 10, -1), IntItem(items, 11, -1)};
  SetRegexAtomicTranslationMap(Item(items, 12));
  MultiLineInputStrategy = Item(items, 13) == "1" ? misSpace : misLineBreak;
  FeatureExactPointPixelTollerance = {IntItem(items, 14, 0), IntItem(items, 15, 0)};
  FOutputValueStrategy = ReadCaptureKey(Item(items, 16), TValueCaptureStrategy::Captured);
  OutputValueReplacementString = Item(items, 17);
  FOutputValueString = Item(items, 18);
  CompileOutputValue();
  EnclosedTopLeft = BoolItem(items, 19, false, nullptr);
  MatchFontHeight = Item(items, 20);
  int divisor = 0;
  int remainder = 0;
  MatchYModulus = TryStrToInt(Item(items, 21), divisor) && TryStrToInt(Item(items, 22), remainder);
  MatchYModulusDivisor = MatchYModulus ? divisor : 0;
  MatchYModulusRemainder = MatchYModulus ? remainder : 0;
  PageNo = IntItem(items, 23, 1);
}

std::string TFieldSelection::Serialise() const {
  const std::vector<std::string> items = {
      FieldName,
      std::to_string(Selection.Left),
      std::to_string(Selection.Top),
      std::to_string(Selection.Right),
      std::to_string(Selection.Bottom),
      BoolText(Enclosed),
      BoolText(FeatureRequired),
      FFeatureRegexString,
      FieldType == ftOutput ? "1" : "0",
      BoolText(FeatureExactPointMatch),
      std::to_string(FeatureExactPointCoord.X),
      std::to_string(FeatureExactPointCoord.Y),
      FHasMapList ? SerialiseAtomicFieldOBXMapList(FMapList) : std::string(),
      MultiLineInputStrategy == misSpace ? "1" : "0",
      std::to_string(FeatureExactPointPixelTollerance.X),
      std::to_string(FeatureExactPointPixelTollerance.Y),
      CaptureKey(FOutputValueStrategy),
      OutputValueReplacementString,
      FOutputValueString,
      BoolText(EnclosedTopLeft),
      MatchFontHeight,
      MatchYModulus ? std::to_string(MatchYModulusDivisor) : std::string(),
      MatchYModulus ? std::to_string(MatchYModulusRemainder) : std::string(),
      std::to_string(PageNo),
  };
  static_assert(kFieldItemCount == 24);
  std::string line = WriteFormDelimitedText(items, kFieldDelimiter);
  // A definition is one line per field: a line break in a value could never be read back.
  if (line.find_first_of("\r\n") != std::string::npos)
    throw EQDException("Field \"%s\" holds a line break and cannot be written", {FieldName});
  return line;
}

std::string TFieldSelection::DisplayNameAndRegion() const {
  return Format("%s - [%d, %d]-[%d,%d]",
                {FieldName, Selection.Left, Selection.Top, Selection.Right, Selection.Bottom});
}

void TFieldSelection::SetFeatureRegexString(const std::string& regex) {
  FFeatureRegex.reset();
  FFeatureRegexString = regex;
  if (!regex.empty()) FFeatureRegex = CompileFormRegex(regex, true);
}

void TFieldSelection::SetOutputValueStrategy(TValueCaptureStrategy strategy) {
  FOutputValueStrategy = strategy;
  CompileOutputValue();
}

void TFieldSelection::SetOutputValueString(const std::string& value) {
  FOutputValueString = value;
  CompileOutputValue();
}

void TFieldSelection::CompileOutputValue() {
  FOutputValueRegex.reset();
  // A literal value is no pattern and need not compile as one.
  if (IsReplacement(FOutputValueStrategy))
    FOutputValueRegex = CompileFormRegex(FOutputValueString, true);
}

void TFieldSelection::SetRegexAtomicTranslationMap(const std::string& map) {
  TAtomicFieldOBXMapList list;
  if (!map.empty()) list = ParseAtomicFieldOBXMapList(map);
  FRegexAtomicTranslationMap = map;
  FMapList = std::move(list);
  FHasMapList = !map.empty();
}

bool TFieldSelection::FontHeightToMatch(int& height) const {
  return TryStrToInt(MatchFontHeight, height);
}

// ---------------------------------------------------------------------------------------------
// TFormFieldsDefinition

TFormFieldsDefinition::TFormFieldsDefinition(const TFormFieldsDefinition& other)
    : FieldSelectionList(other.FieldSelectionList),
      FPrintJobNameRegexString(other.FPrintJobNameRegexString),
      FPrintJobNameRegex(other.FPrintJobNameRegex) {}

const TFieldSelection& TFormFieldsDefinition::Items(int index) const {
  if (index < 0 || index >= Count()) throw EArgumentException("Argument out of range");
  return FieldSelectionList[static_cast<std::size_t>(index)];
}

TFieldSelection& TFormFieldsDefinition::Items(int index) {
  if (index < 0 || index >= Count()) throw EArgumentException("Argument out of range");
  return FieldSelectionList[static_cast<std::size_t>(index)];
}

void TFormFieldsDefinition::SetPrintJobNameRegexString(const std::string& regex) {
  FPrintJobNameRegex.reset();
  FPrintJobNameRegexString = regex;
  if (!regex.empty()) FPrintJobNameRegex = CompileFormRegex(regex, true);
}

void TFormFieldsDefinition::LoadFormDefinition(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFormDefinitionFromStream(stream);
}

void TFormFieldsDefinition::LoadFormDefinitionFromStream(TStream& stream) {
  const std::int64_t size = stream.Size() - stream.Position();
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  LoadFormDefinitionFromText(text);
}

void TFormFieldsDefinition::LoadFormDefinitionFromText(std::string_view text) {
  if (text.substr(0, 3) == kUtf8Bom) text.remove_prefix(3);
  LoadFormDefinitionFromStrings(SplitFormLines(text));
}

void TFormFieldsDefinition::LoadFormDefinitionFromStrings(const std::vector<std::string>& lines) {
  FieldSelectionList.clear();
  if (lines.empty()) throw EQDException("Invalid Form field defintion");
  const std::string& header = lines[0];
  const std::size_t equals = header.find('=');
  if (equals == std::string::npos || header.substr(0, equals) != kFormFieldDefinitionName)
    throw EQDException("Form field definition version not found");
  const std::string version = header.substr(equals + 1);
  if (version != kFormFieldDefinitionVersion)
    throw EQDException("Unknown field definition version \"%s\"", {version});
  for (std::size_t lineIndex = 1; lineIndex < lines.size(); ++lineIndex) {
    const std::string& line = lines[lineIndex];
    if (Trim(line).empty()) continue;
    try {
      TFieldSelection selection(line);
      // Field names key the processor's results: a second field of one name would only fail
      // once a page is read.
      for (const TFieldSelection& existing : FieldSelectionList)
        if (existing.FieldName == selection.FieldName)
          throw EQDException("Duplicate field name \"%s\"", {selection.FieldName});
      FieldSelectionList.push_back(std::move(selection));
    } catch (const Exception& e) {
      RaiseOuterException(EQDException("Form field definition line %d: %s",
                                       {static_cast<int>(lineIndex + 1), e.Message()}));
    }
  }
}

void TFormFieldsDefinition::SaveFieldDefinition(std::vector<std::string>& lines) const {
  lines.clear();
  lines.push_back(std::string(kFormFieldDefinitionName) + "=" + kFormFieldDefinitionVersion);
  for (const TFieldSelection& selection : FieldSelectionList)
    lines.push_back(selection.Serialise());
}

std::string TFormFieldsDefinition::SaveToText() const {
  std::vector<std::string> lines;
  SaveFieldDefinition(lines);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void TFormFieldsDefinition::SaveToFile(const std::string& fileName) const {
  WriteFileAtomically(fileName, kUtf8Bom + SaveToText());
}

void TFormFieldsDefinition::NoteMatchLimit(const std::string& pattern) const {
  if (FMatchLimitLogged.exchange(true)) return;
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(2,
                    "Print capture: a form pattern reached the match limit and counts as no "
                    "match",
                    pattern);
}

}  // namespace halyard
