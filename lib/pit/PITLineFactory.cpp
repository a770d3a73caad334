// The result lines of a PIT report block and the value converters behind them.
#include "pit/PITLineFactory.h"

#include <algorithm>

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/util/HL7UtilValues.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "html/obx/ebhtmlOBXSection.h"
#include "html/seams/SpecificFormattingIntf.h"
#include "pit/HL7ToPITConfig.h"
#include "pit/PathUtil.h"
#include "util/ebStringBuffer.h"
#include "util/ebWordwrapText.h"

namespace halyard {

namespace {

// The LOINC comment codes: 8251-1 to 8270-1, 15412-0 to 15431-0, and two more.
constexpr const char* kCommentCodes[] = {
    "8251-1",  "8252-9",  "8253-7",  "8254-5",  "8255-2",  "8256-0",  "8257-8",
    "8258-6",  "8259-4",  "8260-2",  "8261-0",  "8262-8",  "8263-6",  "8264-4",
    "8265-1",  "8266-9",  "8267-7",  "8268-5",  "8269-3",  "8270-1",  "15412-0",
    "15413-8", "15414-6", "15415-3", "15416-1", "15417-9", "15418-7", "15419-5",
    "15420-3", "15421-1", "15422-9", "15423-7", "15424-5", "15425-2", "15426-0",
    "15427-8", "15428-6", "15429-4", "15430-2", "15431-0", "70949-3", "73983-9"};

// The prefix of a report text line. Written alone it makes a blank line. PIT text that arrives
// with its own line codes is passed on without it.
constexpr const char* kPITLine = "301 ";
// The one archetype whose coded stop does not hide observations in ConvertOBXtoPIT.
constexpr const char* kGastroTract = "CEN-GASTROTRACT.v3";
// The limit given to IsShortInlineOBXValue; an FT value that passes is laid out by the ST
// converter instead.
constexpr int kInlineFTLength = 80;
// Columns shared by name, value and tail of an ST line, not counting the "301 " prefix.
constexpr int kSTLineWidth = 76;
// Keeps the wrap width usable when a long name and tail leave little or even negative room.
constexpr int kSTMinimumWidth = 20;

// Column widths are measured with Utf8Length and not in bytes, because a non-ASCII letter takes
// several bytes and would throw the padding off.
std::int32_t TextLength(const std::string& text) {
  return static_cast<std::int32_t>(Utf8Length(text));
}

// Pads but never cuts: "Hb" at width 10 gets eight blanks, while a text of 12 comes back whole and
// pushes the later columns right.
std::string PadRight(const std::string& text, std::int32_t width) {
  const std::int32_t length = TextLength(text);
  return length >= width ? text : text + std::string(width - length, ' ');
}

// Only the first repetition of the abnormal flags counts; without one the flag is empty, which
// isAbnormal reads as not abnormal.
std::string Flag(const TRef<IOBX>& obx) {
  return obx->GetAbnormal_Flags_Count() > 0 ? obx->GetAbnormal_Flags(0) : std::string();
}

std::string UnitsID(const TRef<IOBX>& obx) {
  const TRef<IHL7CE> units = obx->GetUnits();
  return units ? units->GetIdentifier() : std::string();
}

// OBX-2 as written: the segment model reads TX as FT, but TX has a converter of its own.
std::string ValueType(const TRef<IOBX>& obx) {
  return obx->GetImmutable_Value_Type();
}

// Takes the place of the value in the report, so an unreadable result leaves a visible line that
// names its value type.
std::string CouldNotConvert(const TRef<IOBX>& obx) {
  return kCouldNotConvertValue + ValueType(obx);
}

// Asks the first repetition for the interface I. Null means the value is of another kind, which
// the converters turn into the error text or a fallback width.
template <class I>
TRef<I> FirstValue(const TRef<IOBX>& obx) {
  return Supports<I>(obx->GetObservation_Value(0));
}

// The first value through the simple view; false when the value has none.
bool SimpleValue(const TRef<IOBX>& obx, bool wrapped, std::string& value) {
  const TRef<IHL7SimpleTypes> simple = FirstValue<IHL7SimpleTypes>(obx);
  if (!simple) return false;
  value = simple->GetSimpleTypeValue(wrapped);
  return true;
}

std::string SimpleValueOrError(const TRef<IOBX>& obx, bool wrapped = false) {
  std::string value;
  return SimpleValue(obx, wrapped, value) ? value : CouldNotConvert(obx);
}

// Either the identifier or its coding system may say RTF, in any case. ED and FT values marked
// this way are written as plain lines without name or columns.
bool IsRTFObservation(const TRef<IOBX>& obx) {
  const TRef<IHL7CE> id = obx->GetObservation_Identifier();
  return id &&
         (SameText(id->GetIdentifier(), "RTF") || SameText(id->GetNameOfCodingSystem(), "RTF"));
}

// The lines of a text as a string list splits it: CR LF, CR or LF end a line, and a final
// break adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  TStringList list;
  list.SetText(text);
  std::vector<std::string> lines;
  lines.reserve(list.Count());
  for (int index = 0; index < list.Count(); ++index) lines.push_back(list[index]);
  return lines;
}

std::string RemoveBoldMarkers(std::string text) {
  for (const char* marker : {kMarkerStartBold, kMarkerEndBold}) {
    // The search resumes at the same position because erasing moves the following text there, so
    // two markers in a row are both found. Six bytes go per hit, so each marker must be six bytes
    // long.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
      text.erase(at, 6);
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// The converters

class THL7NMConverter : public TOBXConverter {
 public:
  using TOBXConverter::TOBXConverter;
  // The appended text is the percentage held back from the observation before, such as " (45 %)".
  // It follows a readable value only, never the error text.
  void ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output,
                  const std::string& appendedText) override {
    std::string value;
    value = SimpleValue(obx, false, value) ? value + appendedText : CouldNotConvert(obx);
    AddStandardLine(obx, value, output);
  }
  // Measures value, blank and flag, then adds 6: "13.5" with flag "H" gives 6 + 6 = 12, which just
  // fits the starting column width in AnalyseMessage.
  std::int32_t ValueLength(const TRef<IOBX>& obx) override {
    std::string value;
    if (!SimpleValue(obx, false, value)) return 4;
    return TextLength(value + " " + Flag(obx)) + 6;
  }
};

class THL7SNConverter : public TOBXConverter {
 public:
  using TOBXConverter::TOBXConverter;
  static bool Value(const TRef<IOBX>& obx, std::string& value) {
    const TRef<IHL7SN> sn = FirstValue<IHL7SN>(obx);
    if (!sn) return false;
    // The four parts are joined without blanks: ">" and "100" give ">100", while "1", ":" and
    // "128" give "1:128". Absent parts add nothing.
    value = sn->GetComparator() + sn->GetNum1() + sn->GetSeparator() + sn->GetNum2();
    return true;
  }
  void ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output,
                  const std::string& appendedText) override {
    std::string value;
    value = Value(obx, value) ? value + appendedText : CouldNotConvert(obx);
    AddStandardLine(obx, value, output);
  }
  std::int32_t ValueLength(const TRef<IOBX>& obx) override {
    std::string value;
    if (!Value(obx, value)) return 4;
    return TextLength(value + " " + Flag(obx)) + 6;
  }
};

class THL7CEConverter : public TOBXConverter {
 public:
  using TOBXConverter::TOBXConverter;
  static bool Value(const TRef<IOBX>& obx, std::string& value) {
    const TRef<IHL7CE> ce = FirstValue<IHL7CE>(obx);
    if (!ce) return false;
    value = ControlCharsToMarkers(CEToDisplayText(ce, false, false));
    return true;
  }
  void ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output, const std::string&) override {
    std::string value;
    if (!Value(obx, value)) value = CouldNotConvert(obx);
    // TestName is empty only for a comment, since other names are padded to at least ten columns.
    // A coded comment is therefore printed alone in bold, without units or range.
    if (!TestName(obx).empty()) {
      AddStandardLine(obx, value, output);
    } else {
      AddHighlightedLine(obx, kMarkerStartBold + value + kMarkerEndBold, output);
    }
  }
  std::int32_t ValueLength(const TRef<IOBX>& obx) override {
    std::string value;
    if (!Value(obx, value)) return 4;
    return TextLength(value + " " + Flag(obx));
  }
};

// The date and time kinds: the simple value through a formatter, or the kind's own text when
// the formatter fails.
class TDateTimeValueConverter : public TOBXConverter {
 public:
  using TFormatter = std::string (*)(const std::string& value);
  // The formatter is a plain function pointer, so the lambdas passed by the derived classes must
  // not capture anything. The invalid text is kept as a pointer and must outlive the converter, as
  // a string literal does.
  TDateTimeValueConverter(TPITLineFactory& factory, TFormatter formatter, const char* invalid,
                          bool withName, std::int32_t length)
      : TOBXConverter(factory),
        FFormatter(formatter),
        FInvalid(invalid),
        FWithName(withName),
        FLength(length) {}
  void ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output, const std::string&) override {
    std::string text;
    std::string value;
    if (!SimpleValue(obx, false, value)) {
      text = CouldNotConvert(obx);
    } else {
      // A value the formatter rejects must not stop the whole report: the raw value is printed
      // behind the kind's own text, for example "Invalid date: " followed by what was sent.
      try {
        text = FFormatter(value);
      } catch (const Exception&) {
        text = FInvalid + value;
      }
    }
    AddHighlightedLine(obx, FWithName ? TestName(obx) + " " + text : text, output);
  }
  // A fixed width, whatever the value. It still takes part in the maximum of AnalyseMessage, so a
  // single TS result widens the value column of the numeric rows from 12 to 20.
  std::int32_t ValueLength(const TRef<IOBX>&) override { return FLength; }

 private:
  TFormatter FFormatter;
  const char* FInvalid;
  bool FWithName;
  std::int32_t FLength;
};

class THL7DTConverter : public TDateTimeValueConverter {
 public:
  // The only one of the three date and time kinds that prints the observation name in front of its
  // value.
  explicit THL7DTConverter(TPITLineFactory& factory)
      : TDateTimeValueConverter(
            factory, [](const std::string& value) { return FormatHL7Date(value, "d?m?yyyy"); },
            "Invalid date: ", true, 10) {}
};

class THL7TSConverter : public TDateTimeValueConverter {
 public:
  explicit THL7TSConverter(TPITLineFactory& factory)
      : TDateTimeValueConverter(
            factory,
            [](const std::string& value) { return FormatHL7TSSafe(value, "d.m.yyyy hh:nn"); },
            "Invalid date time: ", false, 20) {}
};

class THL7TMConverter : public TDateTimeValueConverter {
 public:
  explicit THL7TMConverter(TPITLineFactory& factory)
      : TDateTimeValueConverter(
            factory, [](const std::string& value) { return HL7TMToDurationText(value); },
            "Invalid Time: ", false, 15) {}
};

class THL7DRConverter : public TOBXConverter {
 public:
  using TOBXConverter::TOBXConverter;
  void ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output, const std::string&) override {
    std::string text;
    const TRef<IHL7DR> range = FirstValue<IHL7DR>(obx);
    if (!range) {
      text = CouldNotConvert(obx);
    } else {
      try {
        text = DRToDisplayText(range);
      } catch (const Exception&) {
        // Unlike the single dates, a range that fails to format shows no raw value.
        text = "Invalid date range ";
      }
    }
    AddHighlightedLine(obx, TestName(obx) + " " + text, output);
  }
  std::int32_t ValueLength(const TRef<IOBX>&) override { return 25; }
};

class THL7RPConverter : public TOBXConverter {
 public:
  using TOBXConverter::TOBXConverter;
  void ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output, const std::string&) override {
    // An observation that only names the archetype prints nothing; ConvertOBXtoPIT has already
    // taken the archetype identifier from it.
    if (IsArchetypeObservation(obx)) return;
    const TRef<IHL7RP> pointer = FirstValue<IHL7RP>(obx);
    // The error text is the starting value and stays when the observation holds no pointer.
    std::string text = CouldNotConvert(obx);
    if (pointer) {
      const TRef<IHL7HD> application = pointer->GetApplicationID();
      text = ControlCharsToMarkers((application ? application->GetNameSpaceID() : std::string()) +
                                   ":" + pointer->GetPointer());
    }
    // AddHighlightedLine is not used here because a pointer that is not abnormal is printed in
    // bold instead of plain.
    if (isAbnormal(obx)) {
      AddPITLine(output, kPITLine + std::string(kMarkerHighlight) + text + kMarkerNormalColour);
    } else {
      AddPITLine(output, kPITLine + std::string(kMarkerStartBold) + text + kMarkerEndBold);
    }
  }
  std::int32_t ValueLength(const TRef<IOBX>& obx) override {
    const TRef<IHL7RP> pointer = FirstValue<IHL7RP>(obx);
    if (!pointer) return 4;
    const TRef<IHL7CE> id = obx->GetObservation_Identifier();
    // An ENTRY pointer asks for no room in the value column. This comparison is exact, so "entry"
    // does not count.
    if (id && (id->GetIdentifier() == "ENTRY" || id->GetAlternateIdentifier() == "ENTRY")) return 0;
    const TRef<IHL7HD> application = pointer->GetApplicationID();
    const std::string nameSpace = application ? application->GetNameSpaceID() : std::string();
    // Only the application name and the flag are measured, not the pointer itself, and the width
    // is capped at 25 so that a long name cannot stretch the column for every result.
    return std::min<std::int32_t>(25,
                                  TextLength(ControlCharsToMarkers(nameSpace) + " " + Flag(obx)));
  }
};

class THL7EDConverter : public TOBXConverter {
 public:
  using TOBXConverter::TOBXConverter;
  void ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output, const std::string&) override {
    const TRef<IHL7ED> data = FirstValue<IHL7ED>(obx);
    // Only data marked as RTF is written as text. Other encapsulated data gets the error text in
    // the normal columns, so the reader still sees that a result exists.
    if (IsRTFObservation(obx) && data) {
      AddTextAsPITLines(data->LoadDataString(), output);
      return;
    }
    AddStandardLine(obx, CouldNotConvert(obx), output);
  }
  std::int32_t ValueLength(const TRef<IOBX>&) override { return 40; }
};

class THL7TXConverter : public THL7TextConverter {
 public:
  using THL7TextConverter::THL7TextConverter;
  void ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output, const std::string&) override {
    // ProcessPIT reflects the first observation of the message only, so PIT text that turns up
    // later in an ordinary message is left out.
    if (IsPITCode(obx->GetObservation_Identifier()) && !FFactory.ProcessPIT()) return;
    // A TX value object reads every repetition of OBX-5, one line each; the segment model
    // refuses the later repetitions on their own.
    const TRef<IHL7SimpleTypes> value = FirstValue<IHL7SimpleTypes>(obx);
    const std::string text =
        (value ? value->GetSimpleTypeValue(true) : CouldNotConvert(obx)) + "\r\n";
    for (const std::string& line : ReplaceChars(text)) AddPITLine(output, kPITLine + line);
    // Closes the text with an empty line that has one blank more than the usual prefix.
    AddPITLine(output, "301  ");
  }
  std::int32_t ValueLength(const TRef<IOBX>&) override { return 4; }
};

class THL7FTConverter : public THL7TextConverter {
 public:
  using THL7TextConverter::THL7TextConverter;
  // Has three ways out: PIT text keeps its own line codes, RTF is written line by line, and other
  // text gets the "301 " prefix. The PIT check comes first, so unwanted PIT text is dropped even
  // when it is marked as RTF.
  void ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output, const std::string&) override {
    const TRef<IHL7CE> id = obx->GetObservation_Identifier();
    const bool pitText = IsPITCode(id);
    if (pitText && !FFactory.ProcessPIT()) return;
    if (IsRTFObservation(obx)) {
      std::string value;
      // An unreadable RTF value writes nothing at all, not even the error text.
      if (SimpleValue(obx, false, value)) AddTextAsPITLines(value, output);
      return;
    }
    // Bold markers are removed before ReplaceChars runs, so only those already in the value are
    // lost, not those made from control characters.
    const std::vector<std::string> lines =
        ReplaceChars(RemoveBoldMarkers(SimpleValueOrError(obx, true)));
    if (FFactory.IsComment(id)) AddPITLine(output, kPITLine);
    for (const std::string& line : lines) {
      if (!pitText) {
        AddPITLine(output, kPITLine + line);
      } else if (line.compare(0, 4, "301 ") == 0 || line.compare(0, 4, "309 ") == 0) {
        AddPITLine(output, line);
      }
    }
  }
  std::int32_t ValueLength(const TRef<IOBX>&) override { return 4; }
};

class THL7STConverter : public THL7TextConverter {
 public:
  using THL7TextConverter::THL7TextConverter;
  // Lays a string out in one of two ways: a value that fits on one line goes into the shared
  // columns, a longer one is wrapped between the name and the flag, units and range.
  void ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output,
                  const std::string& appendedText) override {
    (void)appendedText;
    const std::string name = TestName(obx);
    const bool abnormal = isAbnormal(obx);
    const std::string before = abnormal ? kMarkerHighlight : "";
    const std::string after = abnormal ? kMarkerNormalColour : "";
    const std::string flag = Flag(obx);
    const std::string units = UnitsID(obx);
    const std::string range = obx->GetReferences_Range();
    std::string tail;
    // With units, range and flag all empty the tail stays empty too, which leaves the whole width
    // for the value.
    if (!units.empty() || !range.empty() || !flag.empty())
      tail = " " + flag + " " + TestUnits(units) + " " + ReferencesRangeFormatted(range);
    const std::string value = SimpleValueOrError(obx);
    // A name of 10 and a tail of 16 leave 76 - 10 - 16 = 50 columns. A name of 40 with a tail of
    // 30 would leave 6, so the minimum of 20 applies and the line runs past 76.
    const std::int32_t width =
        std::max(kSTMinimumWidth, kSTLineWidth - TextLength(name) - TextLength(tail));
    TStringList wrapped;
    CreateWordwrapper(value, MakeCharSet("\x02\x03"), width)->Execute(wrapped, false);
    const std::vector<std::string> lines = ReplaceChars(wrapped.Text());
    if (lines.empty()) {
      // An empty value can yield no lines; a prefix line is still written so that the result does
      // not vanish.
      AddPITLine(output, kPITLine + value);
    } else if (lines.size() == 1) {
      if (FFactory.IsComment(obx->GetObservation_Identifier())) {
        // A comment has no name column, so two blanks set it off and no units or range follow.
        AddPITLine(output, kPITLine + before + "  " + lines[0] + after);
      } else {
        AddPITLine(output, kPITLine + before + name + " " + Testvalue(lines[0] + " " + flag) + " " +
                               TestUnits(units) + " " + ReferencesRangeFormatted(range) + after);
      }
    } else {
      // Padding the first line to the wrap width puts the tail at the right edge: 10 + 50 + 16 =
      // 76.
      AddPITLine(output, kPITLine + before + name + PadRight(lines[0], width) + tail + after);
      const std::string indent(Utf8Length(name), ' ');
      // Continuation lines are indented by the width of the name, so the value reads as one block.
      // Each carries its own highlight markers, as no colour runs on from line to line.
      for (std::size_t index = 1; index < lines.size(); ++index)
        AddPITLine(output, kPITLine + before + indent + lines[index] + after);
    }
  }
  std::int32_t ValueLength(const TRef<IOBX>& obx) override {
    if (FFactory.IsComment(obx->GetObservation_Identifier())) return 4;
    std::string value;
    if (!SimpleValue(obx, false, value)) return 4;
    const std::int32_t length = TextLength(value + " " + Flag(obx));
    // Keeps the width between 4 and 25: "pos" without a flag measures 4 and stays 4, "negative"
    // with "H" gives 10, and a text of 60 gives 25 because ConvertOBX can wrap it.
    if (length < 5) return 4;
    return std::min<std::int32_t>(length, 25);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TOBXConverter

void TOBXConverter::ConvertOBX(const TRef<IOBX>& obx, TStringBuffer& output, const std::string&) {
  // The base class doubles as the converter for value types the factory does not know. It names
  // the type but prints no observation name.
  AddPITLine(output, kUnableToConvertData + ValueType(obx));
}

std::int32_t TOBXConverter::ValueLength(const TRef<IOBX>&) {
  return 45;
}

// Gives an empty text for a comment, blanks of full width for a suppressed name, so the columns
// still line up, and otherwise the padded name. A missing identifier also gives blanks.
std::string TOBXConverter::TestName(const TRef<IOBX>& obx) {
  const TRef<IHL7CE> id = obx->GetObservation_Identifier();
  if (FFactory.IsComment(id)) return {};
  if (FFactory.IsObservationIDDisplaySuppressed(id))
    return std::string(FFactory.MaxNameLength(), ' ');
  return PadRight(id ? id->GetText() : std::string(), FFactory.MaxNameLength());
}

std::string TOBXConverter::Testvalue(const std::string& value) {
  return PadRight(value, FFactory.MaxTestLength());
}

std::string TOBXConverter::TestUnits(const std::string& units) {
  return PadRight(units, FFactory.MaxUnitsLength());
}

std::string TOBXConverter::ReferencesRangeFormatted(const std::string& range) {
  return range.empty() ? std::string() : "(" + range + ")";
}

// Only the first character counts: an empty flag, or one starting with a capital N or S, is not
// highlighted, while "H" or "LL" is.
bool TOBXConverter::isAbnormal(const TRef<IOBX>& obx) {
  const std::string flag = Flag(obx);
  return !flag.empty() && flag[0] != 'N' && flag[0] != 'S';
}

std::int32_t TOBXConverter::UnitsLength(const TRef<IOBX>& obx) {
  return TextLength(UnitsID(obx));
}

std::int32_t TOBXConverter::ReferenceRangeLength(const TRef<IOBX>& obx) {
  // The two extra columns are the parentheses added by ReferencesRangeFormatted, so an empty range
  // still measures 2.
  return TextLength(obx->GetReferences_Range()) + 2;
}

// Text goes out as it is split, without the control character conversion that ReplaceChars does.
void TOBXConverter::AddTextAsPITLines(const std::string& text, TStringBuffer& output) {
  for (const std::string& line : SplitLines(text)) AddPITLine(output, kPITLine + line);
}

// The row shared by several converters: name, value with flag, units and range, one blank apart.
// The widths come from AnalyseMessage, which must have run for this message first.
void TOBXConverter::AddStandardLine(const TRef<IOBX>& obx, const std::string& value,
                                    TStringBuffer& output) {
  AddHighlightedLine(obx,
                     TestName(obx) + " " + Testvalue(value + " " + Flag(obx)) + " " +
                         TestUnits(UnitsID(obx)) + " " +
                         ReferencesRangeFormatted(obx->GetReferences_Range()),
                     output);
}

void TOBXConverter::AddHighlightedLine(const TRef<IOBX>& obx, const std::string& body,
                                       TStringBuffer& output) {
  // The highlight is opened and closed within the same line, so the colour does not run into the
  // next one.
  if (isAbnormal(obx)) {
    AddPITLine(output, kPITLine + std::string(kMarkerHighlight) + body + kMarkerNormalColour);
  } else {
    AddPITLine(output, kPITLine + body);
  }
}

std::vector<std::string> THL7TextConverter::ReplaceChars(const std::string& s) {
  return SplitLines(ControlCharsToMarkers(s));
}

// ---------------------------------------------------------------------------------------------
// TPITLineFactory

TPITLineFactory::TPITLineFactory() {
  for (const char* code : kCommentCodes) FCommentList.insert(code);
  // Must stay the first entry, because Converter falls back to the front of the list for an
  // unknown value type.
  FOBXConverters.emplace_back("NULL", std::make_unique<TOBXConverter>(*this));
  FOBXConverters.emplace_back("FT", std::make_unique<THL7FTConverter>(*this));
  FOBXConverters.emplace_back("ST", std::make_unique<THL7STConverter>(*this));
  FOBXConverters.emplace_back("NM", std::make_unique<THL7NMConverter>(*this));
  FOBXConverters.emplace_back("SN", std::make_unique<THL7SNConverter>(*this));
  FOBXConverters.emplace_back("DT", std::make_unique<THL7DTConverter>(*this));
  FOBXConverters.emplace_back("TS", std::make_unique<THL7TSConverter>(*this));
  FOBXConverters.emplace_back("TX", std::make_unique<THL7TXConverter>(*this));
  FOBXConverters.emplace_back("TM", std::make_unique<THL7TMConverter>(*this));
  FOBXConverters.emplace_back("CE", std::make_unique<THL7CEConverter>(*this));
  FOBXConverters.emplace_back("ED", std::make_unique<THL7EDConverter>(*this));
  FOBXConverters.emplace_back("RP", std::make_unique<THL7RPConverter>(*this));
  FOBXConverters.emplace_back("DR", std::make_unique<THL7DRConverter>(*this));
}

TPITLineFactory::~TPITLineFactory() = default;

TOBXConverter& TPITLineFactory::Converter(const std::string& valueType) {
  // The list is searched in order and without regard to case, so "nm" finds the NM converter.
  for (auto& [key, converter] : FOBXConverters)
    if (SameText(key, valueType)) return *converter;
  return *FOBXConverters.front().second;
}

// A comment is known by its code, whatever the coding system says, or by the text "comment" in any
// case with blanks around it. A null identifier is no comment.
bool TPITLineFactory::IsComment(const TRef<IHL7CE>& observationID) const {
  if (!observationID) return false;
  return FCommentList.count(observationID->GetIdentifier()) != 0 ||
         UpperCase(Trim(observationID->GetText())) == "COMMENT";
}

bool TPITLineFactory::IsObservationIDDisplaySuppressed(const TRef<IHL7CE>& observationID) {
  // The answer depends on the archetype in force at the time of the call, which ConvertOBXtoPIT
  // updates as it walks through the observations.
  return SpecificFormatting()->SuppressObservationID(observationID, FArchetypeID);
}

// Takes the observations into a list by moving the message's current index, which is left on the
// last one. Code that needs the message on a certain observation has to set the index again.
void TPITLineFactory::ReadObservations(const TRef<IMESSAGE_ORX>& message) {
  const std::int32_t count = message->GetOBXCount();
  FObservations.clear();
  FObservations.reserve(count);
  for (std::int32_t index = 0; index < count; ++index) {
    message->SetOBXIndex(index);
    FObservations.push_back(message->GetOBX());
  }
}

// The first pass over a message: it finds the column widths that the converters pad to, so every
// row can line up before any is written.
void TPITLineFactory::AnalyseMessage(const TRef<IMESSAGE_ORX>& message) {
  ReadObservations(message);
  // The widths start again from their minimum for each message, so a wide one does not affect the
  // next.
  FMaxNameLength = 10;
  FMaxTestLength = 12;
  FMaxUnitsLength = 1;
  FMaxReferenceRangeLength = 1;
  FProcessPIT = false;
  const std::int32_t count = static_cast<std::int32_t>(FObservations.size());
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IOBX>& obx = FObservations[index];
    const TRef<IHL7CE> id = obx->GetObservation_Identifier();
    // The first observation alone decides whether the message is treated as PIT text.
    if (index == 0) FProcessPIT = IsPITCode(id);
    // Comments print no name, so their text must not widen the name column.
    if (!IsComment(id)) FMaxNameLength = std::max(FMaxNameLength, TextLength(id->GetText()));
    TOBXConverter& converter = Converter(ValueType(obx));
    FMaxTestLength = std::max(FMaxTestLength, converter.ValueLength(obx));
    FMaxUnitsLength = std::max(FMaxUnitsLength, TOBXConverter::UnitsLength(obx));
    FMaxReferenceRangeLength =
        std::max(FMaxReferenceRangeLength, TOBXConverter::ReferenceRangeLength(obx));
    // The stop observation itself is still measured, but what follows it no longer widens the
    // columns.
    if (IsOBXCodedStop(obx)) break;
  }
}

// The second pass: measures the message, writes the optional title and column heads, then sends
// each observation that is not filtered out to the converter of its value type. The order of the
// checks in the loop matters, as each one works on what the earlier ones let through.
void TPITLineFactory::ConvertOBXtoPIT(const TRef<IMESSAGE_ORX>& message,
                                      TStringBuffer& outputBuffer,
                                      const TRef<IHL7ToPITConfig>& hl7ToPITConfig) {
  const TRef<ICumulativeSpecification> specification =
      hl7ToPITConfig ? hl7ToPITConfig->GetCumulativeSpecification() : nullptr;
  // Without a configuration or a specification the extra blank lines are kept.
  const bool removeExtraBlankLines = specification && specification->GetRemoveExtraBlankLines();
  AnalyseMessage(message);
  AddPITLine(outputBuffer, kPITLine);
  if (FAddTestTitleLine301) {
    const TRef<IOBR> obr = message->GetOBR();
    const TRef<IHL7CE> service = obr ? obr->GetUniversal_Service_ID() : nullptr;
    AddPITLine(outputBuffer, kPITLine + (service ? service->GetText() : std::string()));
    AddPITLine(outputBuffer, kPITLine);
  }
  // The column heads are written only when some units were found. The blanks in front stand for
  // the name and value columns, and the units column gets at least the five characters of its
  // title.
  if (FMaxUnitsLength > 1 && FMaxReferenceRangeLength > 1) {
    AddPITLine(outputBuffer, kPITLine + std::string(FMaxNameLength, ' ') + " " +
                                 std::string(FMaxTestLength, ' ') +
                                 PadRight("Units", std::max(FMaxUnitsLength, 5)) + " " +
                                 " Ref Range");
    AddPITLine(outputBuffer, kPITLine);
  }
  const std::int32_t count = static_cast<std::int32_t>(FObservations.size());
  // Stays -1 when no display segment is wanted or found; otherwise it is the index of the first
  // TXT observation of AUSPDI, and later ones are ignored.
  std::int32_t preferred = -1;
  if (hl7ToPITConfig && hl7ToPITConfig->GetPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT()) {
    for (std::int32_t index = 0; index < count && preferred < 0; ++index) {
      const TRef<IHL7CE> id = FObservations[index]->GetObservation_Identifier();
      if (SameText(id->GetIdentifier(), "TXT") && SameText(id->GetNameOfCodingSystem(), "AUSPDI"))
        preferred = index;
    }
  }
  const TRef<IMSH> msh = message->GetMSH();
  const TRef<IHL7HD> facility = msh ? msh->GetSending_Facility() : nullptr;
  std::string stopSubID;
  std::string appended;
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IOBX> next = index < count - 2 ? FObservations[index + 1] : TRef<IOBX>();
    // Puts the message itself on the observation being converted, since ReadObservations left it
    // on the last one.
    message->SetOBXIndex(index);
    const TRef<IOBX>& obx = FObservations[index];
    const TRef<IHL7CE> id = obx->GetObservation_Identifier();
    // Done before any filter, so an archetype observation that is itself skipped still sets the
    // layout rules for those after it.
    if (IsArchetypeObservation(obx)) FArchetypeID = GetOBXArchetypeID(obx);
    // Remembers the sub-identifier of a coded stop; without one there is nothing to match later
    // observations against, so the stop hides nothing.
    if (IsOBXCodedStop(obx) && !obx->GetObservation_SubID().empty() && FArchetypeID != kGastroTract)
      stopSubID = obx->GetObservation_SubID();
    // A lone observation is always kept, so the report is not left empty. Otherwise a preferred
    // display segment excludes all others, and without one the display observations give way to
    // the atomic results.
    if (count != 1 && index != preferred) {
      if (preferred != -1) continue;
      if (IsDisplayObservationCode(id, facility)) continue;
    }
    // Compares the beginning only: after a stop at "1.2" both "1.2" and "1.2.1" are skipped, and
    // so is the stop itself.
    if (!stopSubID.empty() &&
        obx->GetObservation_SubID().compare(0, stopSubID.size(), stopSubID) == 0)
      continue;
    if (!removeExtraBlankLines &&
        (IsComment(id) || SpecificFormatting()->AddBlankLineBeforeThis(id, FArchetypeID)))
      AddPITLine(outputBuffer, kPITLine);
    // A percentage followed by its count is not printed on its own. A value of 45 is held as " (45
    // %)" and handed to the next conversion, where the NM and SN converters put it behind their
    // value.
    if (next && IsPercentWithCount(obx, next)) {
      appended = " (" + SimpleValueOrError(obx) + " %)";
      continue;
    }
    const std::string valueType = ValueType(obx);
    // Short formatted text gets the ST layout, with name, units and range, instead of the bare
    // lines of the FT converter.
    if (SameText(valueType, "FT") && IsShortInlineOBXValue(obx, kInlineFTLength)) {
      Converter("ST").ConvertOBX(obx, outputBuffer, appended);
    } else {
      Converter(valueType).ConvertOBX(obx, outputBuffer, appended);
    }
    // Cleared after every conversion, so a percentage reaches one result at most.
    appended.clear();
  }
}

// Sums up the message as "Y" for normal, "N" for not normal, or an empty text when that is
// unknown.
std::string TPITLineFactory::MessageNormal(const TRef<IMESSAGE_ORX>& message) {
  std::string indicator;
  bool allNormal = true;
  const TRef<IMSH> msh = message->GetMSH();
  const TRef<IHL7HD> facility = msh ? msh->GetSending_Facility() : nullptr;
  ReadObservations(message);
  for (const TRef<IOBX>& obx : FObservations) {
    const std::string flag = Flag(obx);
    // Every observation counts here, not just the display ones. An empty flag, "N" and the literal
    // text "null" leave the message normal.
    if (!flag.empty() && flag != "N" && flag != "null") allNormal = false;
    if (!IsDisplayObservationCode(obx->GetObservation_Identifier(), facility)) continue;
    // The last display observation decides the indicator. A flag other than "N" on it also makes
    // the message not normal, and that includes "null", which the test above lets pass.
    if (flag == "N") {
      indicator = "Y";
    } else if (!flag.empty()) {
      indicator = "N";
      allNormal = false;
    } else {
      indicator = "U";
    }
  }
  // The empty answer needs a last display observation without a flag and nothing abnormal
  // elsewhere. With flags "H" and then an empty display flag the result is "N"; with no display
  // observation and no abnormal flag it is "Y".
  if (!Trim(indicator).empty() && allNormal && indicator == "U") return {};
  return allNormal ? "Y" : "N";
}

}  // namespace halyard
