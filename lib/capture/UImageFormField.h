// Order-form definitions: the field selections of one printed form, each a rectangle with the
// rules that pick, test and turn its text into values and observations, and their line text
// ("FFD=1", one comma-separated line per field).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Graphics.h"

namespace halyard {

class TFormFieldRegex;
class TStream;

enum TFieldType { ftInput, ftOutput };
enum TMultilineInputStratagy { misLineBreak, misSpace };
// Keys in the text: "L", "C", "R", "M".
enum class TValueCaptureStrategy { Literal, Captured, RegexReplacement, MultilineRegexReplacement };
// Keys in the text: "C", "A".
enum class TValueMatchStrategy { ConcatenatedLines, AnyLine };

inline constexpr const char* kFormFieldDefinitionName = "FFD";
inline constexpr const char* kFormFieldDefinitionVersion = "1";

// A delimited list as definitions write it: an item holding the delimiter or a double quote is
// quoted with inner quotes doubled; one empty item is written as two double quotes. Reading
// keeps blanks and raises EQDException for an unterminated quote or text after a closing one.
std::vector<std::string> ReadFormDelimitedText(std::string_view text, char delimiter);
std::string WriteFormDelimitedText(const std::vector<std::string>& items, char delimiter);

// One rule turning field text into an atomic observation.
class TAtomicFieldOBXMap {
 public:
  TAtomicFieldOBXMap(std::string regex, std::string aOBX2, std::string aOBX3, std::string aOBX4,
                     std::string aOBX5, TValueCaptureStrategy aOBX5Strategy, bool prunable,
                     TValueMatchStrategy matchStrategy);
  // From the vertical-bar separated part of a mapping list.
  explicit TAtomicFieldOBXMap(std::string_view serialised);
  std::string Serialise() const;

  std::string OBX2, OBX3, OBX4;
  // The literal value, or the replacement text of the replacement strategies.
  std::string OBX5;
  bool Prunable = true;
  TValueMatchStrategy MatchStrategy = TValueMatchStrategy::ConcatenatedLines;

  TValueCaptureStrategy OBX5Strategy() const { return FOBX5Strategy; }
  void SetOBX5Strategy(TValueCaptureStrategy strategy);
  const std::string& RegexString() const { return FRegexString; }
  void SetRegexString(const std::string& regex);
  // Null without a pattern. Multi-line for MultilineRegexReplacement; empty matches count.
  const TFormFieldRegex* Regex() const { return FRegex.get(); }

 private:
  void Compile();

  std::string FRegexString;
  TValueCaptureStrategy FOBX5Strategy = TValueCaptureStrategy::Literal;
  std::shared_ptr<const TFormFieldRegex> FRegex;
};

// Kept in sub-ID order.
using TAtomicFieldOBXMapList = std::vector<TAtomicFieldOBXMap>;

// Parses a mapping list (semicolon separated) and sorts it; raises for a bad mapping.
TAtomicFieldOBXMapList ParseAtomicFieldOBXMapList(std::string_view text);
std::string SerialiseAtomicFieldOBXMapList(const TAtomicFieldOBXMapList& list);

// One field of a form.
class TFieldSelection {
 public:
  TFieldSelection(std::string fieldName, const TRect& selection, TFieldType fieldType,
                  bool enclosed, bool featureRequired, const std::string& featureRegex,
                  bool featureExactPointMatch, const TPoint& featureExactPointCoord,
                  const std::string& regexAtomicTranslationMap,
                  TMultilineInputStratagy multilineInputStrategy,
                  const TPoint& featureExactPointPixelTollerance, bool enclosedTopLeft,
                  std::string matchFontHeight, bool matchYModulus, int matchYModulusDivisor,
                  int matchYModulusRemainder, int pageNo);
  // From one line of a definition; raises for a bad line.
  explicit TFieldSelection(std::string_view serialisedFormat);
  std::string Serialise() const;

  // "%s - [%d, %d]-[%d,%d]": name, left, top, right, bottom.
  std::string DisplayNameAndRegion() const;

  TRect Selection;
  std::string FieldName;
  TFieldType FieldType = ftInput;
  bool Enclosed = false;
  bool EnclosedTopLeft = false;
  bool FeatureRequired = false;
  bool FeatureExactPointMatch = false;
  TPoint FeatureExactPointCoord = {-1, -1};
  TPoint FeatureExactPointPixelTollerance = {0, 0};
  // An integer font height a text must have; empty or not an integer: any.
  std::string MatchFontHeight;
  bool MatchYModulus = false;
  int MatchYModulusDivisor = 0;
  int MatchYModulusRemainder = 0;
  TMultilineInputStratagy MultiLineInputStrategy = misLineBreak;
  std::string OutputValueReplacementString;
  int PageNo = 1;

  const std::string& FeatureRegexString() const { return FFeatureRegexString; }
  void SetFeatureRegexString(const std::string& regex);
  // Null without a pattern; empty matches do not count.
  const TFormFieldRegex* FeatureRegex() const { return FFeatureRegex.get(); }

  TValueCaptureStrategy OutputValueStrategy() const { return FOutputValueStrategy; }
  void SetOutputValueStrategy(TValueCaptureStrategy strategy);
  // The literal value for Literal, the pattern for the replacement strategies.
  const std::string& OutputValueString() const { return FOutputValueString; }
  void SetOutputValueString(const std::string& value);
  // The compiled pattern of the replacement strategies (empty matches do not count); null for
  // the others.
  const TFormFieldRegex* OutputValueRegex() const { return FOutputValueRegex.get(); }

  const std::string& RegexAtomicTranslationMap() const { return FRegexAtomicTranslationMap; }
  void SetRegexAtomicTranslationMap(const std::string& map);
  // Null when the map text is empty.
  const TAtomicFieldOBXMapList* RegexAtomicOBXMapList() const {
    return FHasMapList ? &FMapList : nullptr;
  }

  // MatchFontHeight as an integer, when it is one.
  bool FontHeightToMatch(int& height) const;

 private:
  void CompileOutputValue();

  std::string FFeatureRegexString;
  std::shared_ptr<const TFormFieldRegex> FFeatureRegex;
  TValueCaptureStrategy FOutputValueStrategy = TValueCaptureStrategy::Captured;
  std::string FOutputValueString;
  std::shared_ptr<const TFormFieldRegex> FOutputValueRegex;
  std::string FRegexAtomicTranslationMap;
  TAtomicFieldOBXMapList FMapList;
  bool FHasMapList = false;
};

// One form: its field selections in order.
class TFormFieldsDefinition {
 public:
  TFormFieldsDefinition() = default;
  TFormFieldsDefinition(const TFormFieldsDefinition& other);
  TFormFieldsDefinition& operator=(const TFormFieldsDefinition&) = delete;

  std::vector<TFieldSelection> FieldSelectionList;
  int Count() const { return static_cast<int>(FieldSelectionList.size()); }
  // Raises EArgumentException "Argument out of range" outside the list.
  const TFieldSelection& Items(int index) const;
  TFieldSelection& Items(int index);

  const std::string& PrintJobNameRegexString() const { return FPrintJobNameRegexString; }
  void SetPrintJobNameRegexString(const std::string& regex);
  const TFormFieldRegex* PrintJobNameRegex() const { return FPrintJobNameRegex.get(); }

  // UTF-8 text (a byte-order mark is skipped). A line that fails names its number; the fields
  // before it stay loaded.
  void LoadFormDefinition(const std::string& fileName);
  void LoadFormDefinitionFromStream(TStream& stream);
  void LoadFormDefinitionFromText(std::string_view text);
  void LoadFormDefinitionFromStrings(const std::vector<std::string>& lines);
  void SaveFieldDefinition(std::vector<std::string>& lines) const;
  // The lines ended by CR LF, without a byte-order mark.
  std::string SaveToText() const;
  // UTF-8 with a byte-order mark, lines ended by CR LF, replaced whole.
  void SaveToFile(const std::string& fileName) const;

  // Logs a pattern that hit the match limit, once per definition.
  void NoteMatchLimit(const std::string& pattern) const;

 private:
  std::string FPrintJobNameRegexString;
  std::shared_ptr<const TFormFieldRegex> FPrintJobNameRegex;
  mutable std::atomic<bool> FMatchLimitLogged{false};
};

}  // namespace halyard
