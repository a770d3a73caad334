// How often a cADL object may occur (occurrences, also used for cardinality) and what value it
// may take (the match constraints): their ADL text, their HL7 text, the ZDE match fields and the
// content of the archetype XML form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archetype/adl/ADLUtils.h"

namespace halyard {
class IZDE;
class TStringBuffer;
class TXMLNode;
}  // namespace halyard

// The ADL object model has a namespace of its own: its match kinds share names with the
// framework's log message types.
namespace halyard::adl {

class TdADL;

// The fixed form: one exact number.
class TOccurrences : public TADLAggregated {
 public:
  TOccurrences(IArchetype* controller, std::int32_t fixedRange);

  TcADLListTypes ListType() const { return FListType; }
  void SetListType(TcADLListTypes value) { FListType = value; }
  virtual bool Accepts(std::int32_t count) const { return count == FRangeLow; }
  // Empty for the default 1, else the number.
  virtual std::string asString() const;
  std::int32_t RangeLow() const { return FRangeLow; }
  // The number itself for the fixed form, the largest member for a list.
  virtual std::int32_t RangeHigh() const { return FRangeLow; }
  // Nothing for an empty asString; else " <prefix> matches {<text>[; ordered][; unique]}".
  void asADL(std::string_view prefix, TcADLListTypes listTypes, TStringBuffer& sb) const;
  // As asADL, and the default 1 written as "1" too.
  void asWrittenADL(std::string_view prefix, TcADLListTypes listTypes, TStringBuffer& sb) const;
  TOccurrences* asObject() { return this; }
  // The keyword ("occurrences", "existence", "cardinality") and the text between the braces,
  // list types included, that the constraint was read with; both empty for one the parser
  // supplied as a default or one made in code.
  void SetReadAs(std::string_view keyword, std::string_view text);
  const std::string& ReadKeyword() const { return FReadKeyword; }
  const std::string& ReadText() const { return FReadText; }
  // " <keyword> matches {<text>}" as read; nothing when it was not read.
  void asReadADL(TStringBuffer& sb) const;

 protected:
  TcADLListTypes FListType = 0;
  std::int32_t FRangeLow;

 private:
  std::string FReadKeyword;
  std::string FReadText;
};

class TRangeOccurrences : public TOccurrences {
 public:
  TRangeOccurrences(IArchetype* controller, std::int32_t rangeLow, std::int32_t rangeHigh);
  bool Accepts(std::int32_t count) const override;
  std::string asString() const override;
  std::int32_t RangeHigh() const override { return FRangeHigh; }

 private:
  std::int32_t FRangeHigh;
};

class TListOccurences : public TOccurrences {
 public:
  TListOccurences(IArchetype* controller, std::unique_ptr<std::vector<std::int32_t>> list);
  bool Accepts(std::int32_t count) const override;
  std::string asString() const override;
  std::int32_t RangeHigh() const override;

 private:
  std::unique_ptr<std::vector<std::int32_t>> FList;
};

// The base of the match constraints, and the match of kind mtAny.
class TMatch : public TADLAggregated {
 public:
  TMatch(IArchetype* controller, std::string_view matchValue);

  virtual bool Accepts(std::string_view value) const;
  // The text between the braces of " matches {...}".
  virtual std::string asString() const;
  virtual TcADLMatchType MatchType() const { return mtAny; }
  // Continues the statement's line: " matches {<asString>[; ordered][; unique]}" and CR LF.
  virtual void asADL(TStringBuffer& sb, int indentLevel, TcADLListTypes listTypes) const;
  virtual std::string asHL7Match() const { return Temp; }
  virtual bool isLeaf() const { return true; }
  // Match_Value and Match_Type of the segment.
  virtual void WriteToHL7(IZDE& zde) const;
  // The content written into the element of a data type of the archetype XML form.
  virtual void WriteToXML(TXMLNode&) const {}
  TMatch* asObject() { return this; }
  int IndentLevel() const { return FIndentLevel; }
  void SetIndentLevel(int value) { FIndentLevel = value; }
  // The value assumed when the data leaves it out ("0", "\"text\"", "|1.0|", "[local::at0005]"),
  // as written after the constraint's ";"; empty for none.
  const std::string& AssumedValue() const { return FAssumedValue; }
  void SetAssumedValue(std::string_view value) { FAssumedValue = value; }
  // The constraint's text as it was read, for an interval or comparison whose form the match
  // does not keep ("|0..<100|", "|100.0|"); empty when it was not read or keeps its form.
  const std::string& WrittenForm() const { return FWrittenForm; }
  void SetWrittenForm(std::string_view value) { FWrittenForm = value; }
  // The text between the braces: asString, or the form read when `asRead` (the dialect it was
  // read in) and there is one, then the assumed value after "; ".
  virtual std::string ConstraintText(bool asRead) const;

 protected:
  std::int32_t FIndentLevel = 0;
  std::string Temp;

 private:
  std::string FAssumedValue;
  std::string FWrittenForm;
};

class TBooleanMatch : public TMatch {
 public:
  TBooleanMatch(IArchetype* controller, std::string_view matchValue);
  bool Accepts(std::string_view value) const override;
  std::string asString() const override { return FBooleanValue; }
  TcADLMatchType MatchType() const override { return mtBoolean; }
  std::string asHL7Match() const override;

 private:
  std::string FBooleanValue;
};

class TCharacter : public TMatch {
 public:
  TCharacter(IArchetype* controller, std::string_view matchValue);
  bool Accepts(std::string_view value) const override;
  // The characters in single quotes, as ADL writes a character constraint.
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtCharacter; }
  std::string asHL7Match() const override { return FCharacters; }
  void WriteToXML(TXMLNode& root) const override;

 private:
  std::string FCharacters;
};

class TDuration : public TMatch {
 public:
  TDuration(IArchetype* controller, std::string_view matchValue);
  std::string asString() const override { return FDuration; }
  TcADLMatchType MatchType() const override { return mtDuration; }
  std::string asHL7Match() const override { return FDuration; }
  void WriteToXML(TXMLNode& root) const override;

 private:
  std::string FDuration;
};

// A date or date-time pattern. The value names the pattern for HL7 (ADL 1.1 names some
// patterns alike, "NOSEC" for a time and a date-time); the pattern, when the parser gave one,
// is the ADL text it was read from.
class TDateMatch : public TMatch {
 public:
  TDateMatch(IArchetype* controller, std::string_view matchValue, std::string_view pattern = "")
      : TMatch(controller, matchValue), FPattern(pattern) {}
  // The ADL date pattern that the parser read, or the class name for a value of another form.
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtDate; }
  void WriteToXML(TXMLNode& root) const override;

 private:
  std::string FPattern;
};

class TDateTimeMatch : public TMatch {
 public:
  TDateTimeMatch(IArchetype* controller, std::string_view matchValue,
                 std::string_view pattern = "")
      : TMatch(controller, matchValue), FPattern(pattern) {}
  // The ADL time or date-time pattern that the parser read, or the class name for another value.
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtDateTime; }
  void WriteToXML(TXMLNode& root) const override;

 private:
  std::string FPattern;
};

class TIntegerRange : public TMatch {
 public:
  TIntegerRange(IArchetype* controller, std::int32_t low, std::int32_t high);
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtIntegerRange; }
  std::string asHL7Match() const override;
  void WriteToXML(TXMLNode& root) const override;

 private:
  std::int32_t Flow;
  std::int32_t FHigh;
};

class TIntegerMatchList : public TMatch {
 public:
  TIntegerMatchList(IArchetype* controller, std::unique_ptr<std::vector<std::int32_t>> list);
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtIntegerList; }
  std::string asHL7Match() const override { return asString(); }
  // The numbers separated by blanks, as the native list constraint reads its "values".
  void WriteToXML(TXMLNode& root) const override;

 private:
  std::unique_ptr<std::vector<std::int32_t>> FIntegerList;
};

class TExtendedRange : public TMatch {
 public:
  TExtendedRange(IArchetype* controller, double low, double high);
  // Both ends written as reals, so that the range reads back as a real range.
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtExtendedrange; }
  std::string asHL7Match() const override;
  // "rangeLowExt" and "rangeHighExt", as the native real range reads them.
  void WriteToXML(TXMLNode& root) const override;

 private:
  double Flow;
  double FHigh;
};

class TExtendedList : public TMatch {
 public:
  TExtendedList(IArchetype* controller, std::vector<double> values);
  // The numbers written as reals, so that the list reads back as a list of reals.
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtExtendedList; }
  std::string asHL7Match() const override;
  // The numbers separated by blanks, as the native list constraint reads its "values".
  void WriteToXML(TXMLNode& root) const override;

 private:
  std::vector<double> FEList;
};

class TNumericalComparison : public TMatch {
 public:
  TNumericalComparison(IArchetype* controller, TcADLComparator comparator, double value);
  // False for a value that is not a number.
  bool Accepts(std::string_view value) const override;
  std::string asString() const override { return "|" + asHL7Match() + "|"; }
  TcADLMatchType MatchType() const override { return mtNumericalComparator; }
  std::string asHL7Match() const override;
  void WriteToXML(TXMLNode& root) const override;
  TcADLComparator Comparator() const { return FComparator; }
  double Value() const { return Fvalue; }

 private:
  TcADLComparator FComparator;
  double Fvalue;
};

class TRegexMatch : public TMatch {
 public:
  TRegexMatch(IArchetype* controller, std::string_view matchValue,
              TcADLMatchType extendedMatchType);
  // The expression as read, with its delimiters and operator; one given without delimiters
  // gets slashes.
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return FExtendedMatchType; }
  // The expression without the slashes at its ends.
  std::string asHL7Match() const override;
  void WriteToXML(TXMLNode& root) const override;

 private:
  std::string FRegex;
  TcADLMatchType FExtendedMatchType;
};

class TStringListMatch : public TMatch {
 public:
  TStringListMatch(IArchetype* controller, std::vector<std::string> lines);
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtStringlist; }
  std::string asHL7Match() const override { return ADLJoin(FStringList, ", "); }
  void WriteToXML(TXMLNode& root) const override;
  const std::vector<std::string>& asStrings() const { return FStringList; }
  // One line in double quotes, its own double quotes doubled.
  static void CommaTextForLine(std::string_view line, TStringBuffer& sb);

 private:
  std::vector<std::string> FStringList;
};

// One ordinal choice: "terminology=code" and the ordinal attached to it.
struct TOrdinalChoiceEntry {
  std::string Line;
  std::int32_t Ordinal = 0;
  std::string Terminology() const;
  std::string Code() const;
};

class TOrdinalChoice : public TMatch {
 public:
  TOrdinalChoice(IArchetype* controller, std::vector<TOrdinalChoiceEntry> choices);
  // Per choice the ordinal, a bar and the code in brackets after its terminology.
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtOrdinalChoice; }
  // Per choice the ordinal, a bar, the terminology, "::" and the code.
  std::string asHL7Match() const override;
  // Match_Type and one coded element per choice.
  void WriteToHL7(IZDE& zde) const override;
  void WriteToXML(TXMLNode& root) const override;
  const std::vector<TOrdinalChoiceEntry>& Choices() const { return FChoiceList; }

 private:
  std::vector<TOrdinalChoiceEntry> FChoiceList;
};

class TReferenceSectionMatch : public TMatch {
 public:
  TReferenceSectionMatch(IArchetype* controller, std::unique_ptr<TReferenceList> referenceList);
  ~TReferenceSectionMatch() override;
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtReferenceSection; }
  std::string asHL7Match() const override { return asString(); }
  // With an assumed code: in the bracket after a ";" as read, else after the bracket in one of
  // its own ("[local::at0001, at0002]; [local::at0002]"), as the 1.2 form reads it.
  std::string ConstraintText(bool asRead) const override;
  void WriteToHL7(IZDE& zde) const override;
  void WriteToXML(TXMLNode& root) const override;
  TReferenceList* ReferenceSection() const { return FReferenceSection.get(); }

  void Adopt(IArchetype* controller) override;

 private:
  std::unique_ptr<TReferenceList> FReferenceSection;
};

class TUseNodeMatch : public TMatch {
 public:
  // Raises "Passed in TcADLNodeReference is nil" without a node reference.
  TUseNodeMatch(IArchetype* controller, std::unique_ptr<TcADLNodeReference> node);
  ~TUseNodeMatch() override;
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtUseNode; }
  std::string asHL7Match() const override { return asString(); }
  // The node reference's text and the end of the line.
  void asADL(TStringBuffer& sb, int indentLevel, TcADLListTypes listTypes) const override;
  void WriteToXML(TXMLNode& root) const override;
  std::string Path() const { return asString(); }
  // The path as it was read, without a "/" after its last node; asString without it when the
  // path was made in code.
  std::string PublishedPath() const;

  void Adopt(IArchetype* controller) override;

 private:
  std::unique_ptr<TcADLNodeReference> FNode;
};

class TArchetypeMatch : public TMatch {
 public:
  TArchetypeMatch(IArchetype* controller, std::unique_ptr<TcADLNodeReference> nodeReference);
  ~TArchetypeMatch() override;
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtArchetype; }
  std::string asHL7Match() const override { return asString(); }
  void WriteToXML(TXMLNode& root) const override;
  std::string Path() const { return asString(); }

  void Adopt(IArchetype* controller) override;

 private:
  std::unique_ptr<TcADLNodeReference> FNodeReference;
};

// The match of a statement that writes its own body.
class TObjectmatch : public TMatch {
 public:
  using TMatch::TMatch;
  std::string asString() const override { return {}; }
  TcADLMatchType MatchType() const override { return mtObject; }
  std::string asHL7Match() const override { return {}; }
  bool isLeaf() const override { return false; }
  void asADL(TStringBuffer&, int, TcADLListTypes) const override {}
};

// An embedded dADL body, written under the domain type it was read with ("C_DV_QUANTITY"), or
// as a C_QUANTITY.
class TdADLMatch : public TMatch {
 public:
  TdADLMatch(IArchetype* controller, std::unique_ptr<TdADL> body, std::string_view typeName = {});
  ~TdADLMatch() override;
  std::string asString() const override;
  TcADLMatchType MatchType() const override { return mtdADL; }
  std::string asHL7Match() const override { return {}; }
  void asADL(TStringBuffer& sb, int indentLevel, TcADLListTypes listTypes) const override;
  TdADL* asdADL() const { return FasdADL.get(); }
  const std::string& TypeName() const { return FTypeName; }

  void Adopt(IArchetype* controller) override;

 private:
  std::unique_ptr<TdADL> FasdADL;
  std::string FTypeName;
};

class TQuantityMatch : public TdADLMatch {
 public:
  using TdADLMatch::TdADLMatch;
  TcADLMatchType MatchType() const override { return mtQuantity; }
};

class TAllowArchetypeMatch : public TMatch {
 public:
  TAllowArchetypeMatch(IArchetype* controller, std::string_view matchValue);
  std::string asString() const override { return FRegex; }
  TcADLMatchType MatchType() const override { return mtAllowArchetype; }
  std::string asHL7Match() const override { return FRegex; }

 private:
  std::string FRegex;
};

}  // namespace halyard::adl
