// Mail merge of rich-text letters and report templates over the editing model: merge fields
// (runs carrying a "MERGEFIELD <reference>" instruction) filled with the model's values by
// their HL7 data type, shown by name again, "[PHX]" turned into the past-history field, and the
// past-history table written inline, as a list or as a table; the page-range helpers and the
// preview geometry.
#pragma once

#include <QRect>
#include <QStringList>
#include <QTextFormat>
#include <functional>
#include <optional>
#include <string>

#include "config/ConfigEnumsGen.h"
#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"

class QTextCursor;
class QTextDocument;


namespace halyard {

class ITextTable;
class THL7EditingModel;

// The reference of the past-history field "[PHX]" becomes.
inline constexpr const char* kPastHistoryFieldReference =
    "ZFD|SIMPLE^^L|sPID|dtTextTable|Past_History";
inline constexpr const char* kPastHistoryPlaceholder = "[PHX]";
// Text merged into a document: the editor leaves characters carrying it unchanged.
inline constexpr int kMergeProtectedProperty = QTextFormat::UserProperty + 0x4D50;
inline constexpr const char* kGraphicsExtentionList = "Jpeg Files (*.jpg)|*.jpg;*.jpeg";

// Where a header or footer shows.
enum class TWPPagePropertyRange {
  wpraOnAllPages,
  wpraOnOddPages,
  wpraOnEvenPages,
  wpraOnlyOnFirstPage,
  wpraOnlyOnLastPage,
  wpraNotOnFirstAndLastPages,
  wpraNotOnLastPage,
  wpraNotOnFirstPage,
};

// What the merge reads values from: the editing model, or a test's small model.
struct TMergeValueSource {
  std::function<TRef<IInterface>(THL7SegmentType, THL7DataTypes, const std::string&)> FieldValue;
  std::function<std::string(const std::string& archetypeID, const std::string& path)>
      ArchetypeText;
  // The separator "?" of "d?m?yyyy" becomes.
  char DateSeparator = '/';
};

// What a merge field becomes.
struct TMergeFieldResult {
  enum TKind { mfKeep, mfText, mfRTF, mfTextTable };
  TKind Kind = mfKeep;
  std::string Text;  // mfText: the text; mfRTF: an RTF document
  TRef<ITextTable> Table;
};

// The value of the merge field named `reference`, formatted by its data type.
TMergeFieldResult MergeFieldValue(const TMergeValueSource& source, const std::string& reference);

// The field's instruction ("MERGEFIELD <reference> \* MERGEFORMAT") to its reference; empty for
// another field.
std::string MergeFieldReference(const QString& instruction);

// Writes the past-history table at `cursor`: nothing for the heading alone.
void WriteTextTableToDocument(const TRef<ITextTable>& table, QTextCursor& cursor,
                              TPastHistoryStyle style);

// 1 to 6 the range of that ordinal, 7 not on the first page, anything else all pages.
TWPPagePropertyRange IntToWPPagePropertyRange(int itemIndex);
// The names of the ranges by item index.
void PagePropertyRangeToStrings(QStringList& strings);
// The box a preview paints the first page into: 10 pixels from the top, an A-series page
// proportion, centred.
QRect DocPreviewPageRect(const QRect& area);

class TWPToolsHelper {
 public:
  explicit TWPToolsHelper(THL7EditingModel* model);
  // Over any source of values.
  explicit TWPToolsHelper(TMergeValueSource source);

  // Fills every merge field of the document with its value; fields without one keep their text.
  void AutoMergeAll(QTextDocument& document);
  // Fills only the past-history field.
  void DoMerge(QTextDocument& document);
  // Shows every merge field by its name again ("Display DOB").
  void DeMergeAll(QTextDocument& document);
  // The first "[PHX]" becomes the past-history field; whether there was one.
  bool ReplaceStringsWithFields(QTextDocument& document);
  static std::string GetGraphicsExtentionList() { return kGraphicsExtentionList; }

  TPastHistoryStyle PastHistoryStyle() const { return FStyle; }
  void SetPastHistoryStyle(TPastHistoryStyle style) { FStyle = style; }

 private:
  void MergeFields(QTextDocument& document, const std::function<bool(const std::string&)>& which);

  TMergeValueSource FSource;
  TPastHistoryStyle FStyle = TPastHistoryStyle::phInline;
};

}  // namespace halyard
