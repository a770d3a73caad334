// RTF letters into HL7 formatted text: paragraphs as CR LF lines, alignment and tab stops as
// blanks, tables as fixed-width text, bold between the characters 2 and 3 (none when the letter
// has a table); fonts, pictures, headers, hidden text and document information left out. The
// document properties and the segment texts embedded in annotations are kept as parameters.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert/RTF2HL7.h"
#include "convert/RTFFields.h"
#include "convert/RTFSections.h"

namespace halyard {
class IPID;
}

namespace halyard::rtf2hl7 {

enum TRTFParamState {
  psNone,
  psExpectingParamName,
  psExpectingValue,
  psExpectingType,
  psExpectingWPparams,
  psInField
};

// One letter per converter: make it, Convert, read what it collected, free it.
class TRTF2QD final : public TebRTFReader {
 public:
  TRTF2QD();
  // `lineWidth`: the formatted-text line width (the settings' when made without it).
  TRTF2QD(const TRTFReaderSettings& settings, int lineWidth,
          const TDataTableSettings& tableSettings = {});
  ~TRTF2QD() override;

  // The formatted text of the letter. Raises EConvertError for a "\u" or "\bin" parameter that
  // is not an integer and EAssertionFailed for "\row" outside a table.
  std::string Convert(std::string_view ARTF);

  // Paragraphs squeezed and wrapped to the line width; off, they are written as one line each.
  bool WordWrapParagraphs() const { return FWordWrapParagraphs; }
  void SetWordWrapParagraphs(bool value) { FWordWrapParagraphs = value; }
  TAlignment Align() const { return FAlign; }

  // A document property ("title", "author", a user property's name) or an embedded segment
  // ("M_PID", "M_PID_1"...); names compared without regard to case, empty when absent.
  std::string GetParam(const std::string& ParamName) const;
  // The letter's tables as data tables; valid after Convert.
  int TableCount() { return FRTFSectionList.TableCount(); }
  // Null outside the list.
  TRef<IDataTable> GetTable(int index) { return FRTFSectionList.GetTable(index); }
  // The first table titled exactly `name`, or null.
  TRef<IDataTable> GetTablebyName(const std::string& name) {
    return FRTFSectionList.GetTableByName(name);
  }
  // `list` cleared and filled with the table titles.
  void TableList(TStringList& list) { FRTFSectionList.TableList(list); }

  // The letter's fields in document order; valid after Convert.
  int FieldCount() const { return static_cast<int>(FFieldList.size()); }
  TRef<IRTFField> GetField(int index) const;
  // The value of the first field named `AFieldname` (upper-cased); empty when there is none.
  std::string Fieldvalue(const std::string& AFieldname) const;
  // One of the merge fields of kRTFFieldMapping is in the letter.
  bool HasKnownFields() const;
  // The first patient name, the date of birth and the first address from the merge fields; a
  // missing field empties its component.
  void BuildPIDFromFields(const TRef<IPID>& APID) const;
  // Answers drop-down fields instead of the framework's pick list (for fields made after it).
  void SetFieldPopup(TRef<IebPopup> popup) { FFieldPopup = std::move(popup); }

 protected:
  // The reader's own order (BeforeOutput, then the destination's or the document's output) with
  // the calls made directly: most of a letter comes this way.
  void BufferOutput(std::string_view AText) override;
  void BeforeOutput(const std::string& AText, TOutputType AOutputType) override;
  bool HandleControl(std::string_view AControl, std::string_view AControlParam) override;
  void CharStateChanged(const TebRTFCharState& AOldState,
                        const TebRTFCharState& ANewState) override;
  void DocumentOutput(const std::string& AText, TOutputType AOutputType) override;
  void DestinationOutput(const std::string& AText) override;
  void DestinationControl(std::string_view AControl, std::string_view AControlParam) override;
  void DestinationChanged(bool AEntered) override;
  void GroupLevelChanged(int ALevel) override;
  // Outside fields and property values, the content of a skipped group changes nothing.
  bool SkipsIgnoredGroups() const override { return !FCurrentField && FParamState == psNone; }
  std::span<const std::string_view> DestinationWords() const override;

 private:
  int ParagraphLineLength() const;
  bool HasTableSections() const;
  std::unique_ptr<TRTFSectionItem> NewParagraphSection();
  void NewParagraph();
  void SetCurrentSection(std::unique_ptr<TRTFSectionItem> section, bool isTable);
  // DocumentOutput for any text; inlined where the reader's runs arrive.
  [[gnu::always_inline]] inline void DocumentText(std::string_view AText,
                                                  TOutputType AOutputType);
  void AddCurrentSection();
  void SetSectionAlign(TAlignment align);
  void UnicodeCharacter(std::string_view AControlParam);
  void FlushPendingSurrogate();
  void AddWPParam(const std::string& AText);
  void SetParam(const std::string& name, const std::string& value);
  // The trimmed names of the fields, in order.
  std::vector<std::string> TrimmedFieldNames() const;
  std::string MappedFieldValue(const std::vector<std::string>& names, const char* path) const;

  int FLineWidth;
  TRTFSectionList FRTFSectionList;
  std::unique_ptr<TRTFSectionItem> FCurrentSection;
  bool FCurrentIsTable = false;  // FCurrentSection is a table
  TAlignment FAlign = alLeft;
  TRef<IRTFField> FCurrentField;
  std::vector<TRef<IRTFField>> FFieldList;
  TRef<IebPopup> FFieldPopup;
  TRef<ITabManager> FCurrentTabs;
  bool FInTable = false;
  std::map<std::string, std::pair<std::string, std::string>> FParams;  // lower-case name
  std::string FLastParamName;
  TRTFParamState FParamState = psNone;
  std::string FLastWPParam;
  int FlastWPParamCounter = 0;
  bool FWordWrapParagraphs = false;
  char32_t FPendingHighSurrogate = 0;
};

// A character of the basic plane given as "\u": its UTF-8, or with `substitutions` typographic
// blanks, dashes and quotation marks as plain characters.
std::string RTFUnicodeCharacterText(char32_t character, bool substitutions);

// Converts one letter with a converter made for it.
std::string RTFToHL7FT(std::string_view rtf, bool wordWrap);

}  // namespace halyard::rtf2hl7
