// The program's HTML viewer: a scroll area over one engine document that paints the bands in
// view, reports links by their text, selects by word boxes, and puts the host's widgets where
// the document's panels stand.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "html/pages/UHTMLControlAdaptor.h"
#include "htmlview_ui/HTMLEngine.h"

namespace halyard {

// A form sent from the viewer: what its `form` element says and the fields as name=value lines.
struct THTMLFormSubmission {
  std::string Action;
  std::string Target;
  std::string EncType;
  std::string Method;
  TStringList FormVars;
};

class THTMLView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // The widget for a panel (`name` "wptools", "pdfview", "xfdfview", "htmlfull"), or null for
  // none; the view owns it from then on.
  using TPanelFactory = std::function<QWidget*(const THTMLPanelBox& panel, QWidget* parent)>;
  // The hint for a link, or empty for none.
  using THintProvider = std::function<std::string(const std::string& link)>;

  explicit THTMLView(QWidget* parent = nullptr);
  ~THTMLView() override;

  void SetHTML(const std::string& html);
  void LoadFromString(const std::string& html) { SetHTML(html); }
  // The shown document as the engine read it (after the gate), in the form asked.
  std::string SaveToString(TWebBrowserSaveStyle style) const;
  // The engine runs no script: nothing is run and the answer is false.
  bool ExecuteJavaScript(const std::string& code);
  void SetImageProvider(THTMLEngineDocument::TImageProvider provider);
  // An image the host now has; lays the document out again when it was waiting for it.
  void ImageArrived(const std::string& name, const QByteArray& bytes);
  void SetPanelFactory(TPanelFactory factory) { FPanelFactory = std::move(factory); }
  void SetHintProvider(THintProvider provider) { FHintProvider = std::move(provider); }
  void SetLinkHandler(std::function<void(const std::string& link)> handler) {
    FLinkHandler = std::move(handler);
  }
  void SetFormHandler(std::function<void(const THTMLFormSubmission& form)> handler) {
    FFormHandler = std::move(handler);
  }

  // The ground under the document (white unless set) and the family of text without a font of
  // its own; both take effect with the next document shown.
  void SetDefaultBackground(QColor color) { FBackground = color; }
  QColor DefaultBackground() const { return FBackground; }
  void SetDefaultFontFamily(std::string family) {
    FDocument.SetDefaultFontFamily(std::move(family));
  }

  // Zoom in percent (10–500).
  void SetZoom(int percent);
  int Zoom() const { return FZoom; }

  const THTMLEngineDocument& Document() const { return FDocument; }
  // The selected text, empty without a selection.
  std::string SelectedText() const;
  // The whole text, as "copy all" puts it on the clipboard.
  std::string AllText() const;
  void SelectAll();
  void ClearSelection();
  // Puts the selection, or everything when nothing is selected, on the clipboard.
  void CopyToClipboard() const;
  // The current state of form control `index`.
  const THTMLFormControl& ControlState(std::size_t index) const { return FControls[index]; }
  // The widget standing in panel `index`, or null.
  QWidget* PanelWidget(std::size_t index) const;
  // The document point under a viewport point.
  QPoint DocumentPoint(QPoint viewportPoint) const;
  // The form fields control `submit` sends with its form.
  THTMLFormSubmission BuildSubmission(std::size_t submit) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // Lays the document out for the viewport (again when `always`) and places what depends on it.
  void Relayout(bool always = false);
  void UpdateScrollBars();
  void PlacePanels();
  void ResetControls();
  int WordAt(QPoint documentPoint, bool nearest) const;
  int ControlAt(QPoint documentPoint) const;
  void ActivateControl(std::size_t index);
  void PaintControl(QPainter& painter, int index, const QRect& box) const;

  THTMLEngineDocument FDocument;
  std::vector<THTMLFormControl> FControls;
  std::vector<QPointer<QWidget>> FPanelWidgets;
  TPanelFactory FPanelFactory;
  THintProvider FHintProvider;
  std::function<void(const std::string&)> FLinkHandler;
  std::function<void(const THTMLFormSubmission&)> FFormHandler;
  QColor FBackground = Qt::white;
  int FZoom = 100;
  int FSelectionAnchor = -1;
  int FSelectionEnd = -1;
  bool FDragging = false;
  bool FDragged = false;
  QPoint FPressPoint;
  std::string FHoverLink;
};

}  // namespace halyard
