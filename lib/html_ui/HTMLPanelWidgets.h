// The host widgets that stand in a page's `panel` elements: a read-only RTF view ("wptools"), a
// PDF view over the document store ("pdfview") and a nested HTML viewer ("htmlfull").
#pragma once

#include <QBuffer>
#include <QPdfView>
#include <QTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "html/seams/PDFDocumentStoreIntf.h"
#include "htmlview_ui/HTMLView.h"

namespace halyard {

// A PDF document shown page under page at the width of the view. The view owns the document and
// lets go of it before its own parts go, so the document's last signals reach no dead view.
class TPDFPanelView : public QPdfView {
  Q_OBJECT

 public:
  TPDFPanelView(const std::vector<std::uint8_t>& bytes, QWidget* parent = nullptr);
  ~TPDFPanelView() override;

  // False when the bytes are no readable PDF document of at least one page.
  bool Loaded() const;

 private:
  QBuffer FBytes;
  std::unique_ptr<QPdfDocument> FDocument;
};

// An RTF document shown read-only as the page measured it: laid out at the widget's width less
// the page margins, without frame or scroll bars; text can still be selected and copied.
class TRTFPanelView : public QTextEdit {
  Q_OBJECT

 public:
  // Raises ERTFError for text that is no RTF document or that the RTF layer refuses.
  explicit TRTFPanelView(const std::string& rtf, QWidget* parent = nullptr);

  // As wide as the measurement's display width, as tall as the document at that width.
  QSize sizeHint() const override;

 private:
  std::string FRTF;
};

// What the panels of one page show.
struct THTMLPanelSources {
  // The RTF document of the "wptools" panels.
  std::string RTFText;
  // The folder where the pages of "htmlfull" panels were saved; a panel's `src` must be a plain
  // file name in it.
  std::string HTMLFolder;
  // Where "pdfview" panels find their documents by `src`; null is the installed store.
  TRef<IPDFDocumentStore> PDFStore;
};

// The widget for `panel`, or null for a kind the host shows nothing in. What cannot be shown (an
// RTF refused, a PDF the store does not hold or cannot be read, a page outside the folder or not
// there) is said in a label in the panel's place.
QWidget* CreateHTMLPanelWidget(const THTMLPanelBox& panel, const THTMLPanelSources& sources,
                               QWidget* parent);

}  // namespace halyard
