// Mail merge of rich-text letters and report templates over the editing model: merge fields
// (runs carrying a "MERGEFIELD <reference>" instruction) filled with the model's values by
// their HL7 data type, shown by name again, "[PHX]" turned into the past-history field, and the
// past-history table written inline, as a list or as a table; the page-range helpers and the
// preview geometry.
#pragma once

#include <QRect>
#include <QStringList>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>
#include <string>

#include "config/ConfigEnumsGen.h"
#include "controls_ui/WPHL7RichEdit.h"
#include "core/ebInterface.h"
#include "core/ebInterfaceBase.h"
#include "editing/EHRObjectIntf.h"
#include "hl7/HL7EnumsGen.h"
#include "rtf_ui/RTFPagedDocument.h"

class QPainter;
class QTextCursor;

namespace halyard {

class IReportTemplates;
class ITextTable;
class IZHF;
class IZRT;
class THL7EditingModel;

// Load formats of ImportFromFile.
enum class TWPImportFormat { RTF, HTML, Text };

// The reference of the past-history field "[PHX]" becomes.
inline constexpr const char* kPastHistoryFieldReference =
    "ZFD|SIMPLE^^L|sPID|dtTextTable|Past_History";
inline constexpr const char* kPastHistoryPlaceholder = "[PHX]";
// Text merged into a document: the editor leaves characters carrying it unchanged.
inline constexpr int kMergeProtectedProperty = TWPHL7RichEdit::kProtectedTextProperty;
// A field's own text is drawn in the code colour; its value is not.
inline constexpr int kMergeFieldCodeColourProperty = QTextFormat::UserProperty + 0x4D51;
inline constexpr const char* kGraphicsExtentionList = "Jpeg Files (*.jpg)|*.jpg;*.jpeg";

// Where a header or footer shows (the paged document's ranges, in the same order).
using TWPPagePropertyRange = TRTFPageRange;

// What the merge reads values from: the editing model, or a test's small model.
struct TMergeValueSource {
  std::function<TRef<IInterface>(THL7SegmentType, THL7DataTypes, const std::string&)> FieldValue;
  std::function<std::string(const std::string& archetypeID, const std::string& path)> ArchetypeText;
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

// Sets left and right indents of the paragraph at `cursor` and every later one of its document
// to `indentTwips`; a table also gets them as its margins.
void SetIndents(QTextCursor cursor, int indentTwips);

// The mail merge and page helpers of the letter editor, as the editors and the EHR data's merge
// renderer (EHRMergeRenderer) use them.
class IWPToolsHelper : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{CC8179F6-7398-45DD-BBB1-ADA6059ECCD4}";

  // ---- Merge fields
  // The first "[PHX]" becomes the past-history field; whether there was one.
  virtual bool ReplaceStringsWithFields(QTextDocument& document) = 0;
  // Fills every merge field of the document with its value; fields without one keep their text.
  virtual void AutoMergeAll(QTextDocument& document) = 0;
  // Fills only the past-history field.
  virtual void DoMerge(QTextDocument& document) = 0;
  // Shows every merge field by its name again ("Display DOB").
  virtual void DeMergeAll(QTextDocument& document) = 0;
  // What the merge field named `reference` becomes (the merge's text for one field).
  virtual TMergeFieldResult WPRichTextMailMergeGetText(const std::string& reference) = 0;
  // The name a de-merged field shows.
  virtual std::string WPRichTextDeMerge(const std::string& reference) = 0;
  // The past-history table at `cursor` in the helper's layout; nothing for the heading alone.
  virtual void WriteTextTableToForm(const TRef<ITextTable>& table, QTextCursor& cursor) = 0;
  virtual std::string GetGraphicsExtentionList() = 0;

  // ---- Documents, letterheads and pages. "AWP" is a paged document: its body is what the
  // editor shows, its blocks the headers and footers.
  // The page view of the editor: A4 wide, the default side margins.
  virtual void ConfigureWP(TWPHL7RichEdit& editor) = 0;
  // `html` into the block of `kind` and `range` (emptied first): nothing is fetched for it.
  virtual void CreateHeaderFooterFromHTML(const std::string& html, TRTFPageBlockKind kind,
                                          TRTFPagedDocument& paged, int indentTwips,
                                          TWPPagePropertyRange range,
                                          bool suppressIndentation) = 0;
  virtual void CreateHeaderFooterFromHTMLcm(const std::string& html, TRTFPageBlockKind kind,
                                            TRTFPagedDocument& paged, double indentCm,
                                            TWPPagePropertyRange range) = 0;
  // Pictures of the body and the blocks: the colour at their top-left corner becomes
  // transparent.
  virtual void FormatImages(TRTFPagedDocument& paged) = 0;
  // Reads the file in `format` in place of the document; false with nothing changed when it
  // cannot be read.
  virtual bool ImportFromFile(TRTFPagedDocument& paged, const std::string& fileName,
                              TWPImportFormat format) = 0;
  // A header or footer for all pages that holds `rtf`, a header `linesRequired` lines high at
  // least.
  virtual void InsertInputBox(TRTFPagedDocument& paged, TRTFPageBlockKind kind,
                              const std::string& rtf, int linesRequired) = 0;
  virtual TWPPagePropertyRange IntToWPPagePropertyRange(int itemIndex) = 0;
  virtual bool IsValidDocument(const TRef<IInterface>& doc) = 0;
  virtual bool LoadDOCIntoWPRichEdit(TRTFPagedDocument& paged, const TRef<IInterface>& doc) = 0;
  // The letterhead's blocks (each with its range) into the document; a plain letterhead is the
  // first page's header and the footer of all pages.
  virtual void LoadZHFIntoWPRichEdit(TRTFPagedDocument& paged, const TRef<IZHF>& headerFooter) = 0;
  // The template's RTF (an ED of subtype "RTF") in place of the document.
  virtual void LoadZRTIntoWPRichEdit(const TRef<IZRT>& reportTemplate,
                                     TRTFPagedDocument& paged) = 0;
  virtual TRef<IZHF> NewHeaderFooterTemplateFromRTF(IReportTemplates& store,
                                                    const std::string& templateName,
                                                    const std::string& rtf, bool isDefault) = 0;
  virtual TRef<IZHF> NewZHF(const std::string& name) = 0;
  virtual void PagePropertyRangeToStrings(QStringList& strings) = 0;
  // The preview: grey for no document, else the document's first page.
  virtual void PaintDocPreview(QPainter& painter, const QRect& area,
                               const TRef<IZRT>& reportTemplate,
                               const TRef<IZHF>& headerFooter) = 0;
  virtual void PaintDocPreview(QPainter& painter, const QRect& area,
                               const TRTFPagedDocument& paged) = 0;
  virtual void SetFooterRange(TRTFPagedDocument& paged, TWPPagePropertyRange range) = 0;
  // The block of `kind` with the range of `oldItemIndex` gets that of `newItemIndex`.
  virtual int ChangeHeaderFooterRange(TRTFPagedDocument& paged, TRTFPageBlockKind kind,
                                      int oldItemIndex, int newItemIndex) = 0;
  virtual void SetHeaderRange(TRTFPagedDocument& paged, TWPPagePropertyRange range) = 0;
  virtual void SetIndents(QTextCursor cursor, int indentTwips) = 0;
  // The block the editor shows for the kind and range (made when missing).
  virtual QTextDocument& ShowHeaderFooter(TRTFPageBlockKind kind, TRTFPagedDocument& paged,
                                          TWPPagePropertyRange range) = 0;
  // Every block's kind and range and each paragraph's indents, for diagnosis.
  virtual std::string ProfileParagraphs(const TRTFPagedDocument& paged) = 0;
};

class TWPToolsHelper : public TebInterfacedObject, public virtual IWPToolsHelper {
 public:
  explicit TWPToolsHelper(THL7EditingModel* model);
  // Over any source of values.
  explicit TWPToolsHelper(TMergeValueSource source);

  bool ReplaceStringsWithFields(QTextDocument& document) override;
  void AutoMergeAll(QTextDocument& document) override;
  void DoMerge(QTextDocument& document) override;
  void DeMergeAll(QTextDocument& document) override;
  TMergeFieldResult WPRichTextMailMergeGetText(const std::string& reference) override {
    return MergeFieldValue(FSource, reference);
  }
  std::string WPRichTextDeMerge(const std::string& reference) override;
  void WriteTextTableToForm(const TRef<ITextTable>& table, QTextCursor& cursor) override {
    WriteTextTableToDocument(table, cursor, FStyle);
  }
  std::string GetGraphicsExtentionList() override { return kGraphicsExtentionList; }

  void ConfigureWP(TWPHL7RichEdit& editor) override;
  void CreateHeaderFooterFromHTML(const std::string& html, TRTFPageBlockKind kind,
                                  TRTFPagedDocument& paged, int indentTwips,
                                  TWPPagePropertyRange range, bool suppressIndentation) override;
  void CreateHeaderFooterFromHTMLcm(const std::string& html, TRTFPageBlockKind kind,
                                    TRTFPagedDocument& paged, double indentCm,
                                    TWPPagePropertyRange range) override;
  void FormatImages(TRTFPagedDocument& paged) override;
  bool ImportFromFile(TRTFPagedDocument& paged, const std::string& fileName,
                      TWPImportFormat format) override;
  void InsertInputBox(TRTFPagedDocument& paged, TRTFPageBlockKind kind, const std::string& rtf,
                      int linesRequired) override;
  TWPPagePropertyRange IntToWPPagePropertyRange(int itemIndex) override {
    return halyard::IntToWPPagePropertyRange(itemIndex);
  }
  bool IsValidDocument(const TRef<IInterface>& doc) override;
  bool LoadDOCIntoWPRichEdit(TRTFPagedDocument& paged, const TRef<IInterface>& doc) override;
  void LoadZHFIntoWPRichEdit(TRTFPagedDocument& paged, const TRef<IZHF>& headerFooter) override;
  void LoadZRTIntoWPRichEdit(const TRef<IZRT>& reportTemplate, TRTFPagedDocument& paged) override;
  TRef<IZHF> NewHeaderFooterTemplateFromRTF(IReportTemplates& store,
                                            const std::string& templateName,
                                            const std::string& rtf, bool isDefault) override;
  TRef<IZHF> NewZHF(const std::string& name) override;
  void PagePropertyRangeToStrings(QStringList& strings) override {
    halyard::PagePropertyRangeToStrings(strings);
  }
  void PaintDocPreview(QPainter& painter, const QRect& area, const TRef<IZRT>& reportTemplate,
                       const TRef<IZHF>& headerFooter) override;
  void PaintDocPreview(QPainter& painter, const QRect& area,
                       const TRTFPagedDocument& paged) override;
  void SetFooterRange(TRTFPagedDocument& paged, TWPPagePropertyRange range) override;
  int ChangeHeaderFooterRange(TRTFPagedDocument& paged, TRTFPageBlockKind kind, int oldItemIndex,
                              int newItemIndex) override;
  void SetHeaderRange(TRTFPagedDocument& paged, TWPPagePropertyRange range) override;
  void SetIndents(QTextCursor cursor, int indentTwips) override {
    halyard::SetIndents(cursor, indentTwips);
  }
  QTextDocument& ShowHeaderFooter(TRTFPageBlockKind kind, TRTFPagedDocument& paged,
                                  TWPPagePropertyRange range) override;
  std::string ProfileParagraphs(const TRTFPagedDocument& paged) override;

  TPastHistoryStyle PastHistoryStyle() const { return FStyle; }
  void SetPastHistoryStyle(TPastHistoryStyle style) { FStyle = style; }

 private:
  void MergeFields(QTextDocument& document, const std::function<bool(const std::string&)>& which);

  TMergeValueSource FSource;
  TPastHistoryStyle FStyle = TPastHistoryStyle::phInline;
};

// The EHR data's merge renderer (TEHRMergeRenderer of editing/EHRObjectIntf.h) over a helper:
// a document holding the template field markers of the fields set (InsertTemplateFieldMarkers),
// every field merged by `helper`, written as RTF. The renderer keeps the helper.
TEHRMergeRenderer EHRMergeRenderer(const TRef<IWPToolsHelper>& helper);

}  // namespace halyard
