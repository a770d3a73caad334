// The "Message Preview" dialog: a composed result shown as its recipient will see it, message by
// message of the batch, in the display form the page's links choose; OK confirms the sending.
#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/ebInterface.h"
#include "html/pages/UDisplaySegment.h"

class QLabel;
class QToolButton;
class QWidget;

namespace halyard {

class THTMLView;

// One message of the batch, rendered: its display segments and what its first order holds.
struct TPreviewMessage {
  TRef<IDisplaySegmentList> Segments;
  // The RTF document of the order's RTF display observation, when it has one.
  std::string RTFDocument;
  bool HasRTF = false;
  bool HasPDF = false;
  // The observations of the order, and those of them that are free text (FT, TX) and no display
  // form: a letter sent with its RTF display is its text and that one RTF observation.
  int OBXCount = 0;
  int TextOBXCount = 0;
  // The pictures the renderings refer to, by the name their pages use.
  std::map<std::string, std::string> Images;
};

// The batch the dialog pages through.
class IMessagePreviewSource {
 public:
  virtual ~IMessagePreviewSource() = default;
  virtual int MessageCount() = 0;
  virtual TPreviewMessage RenderMessage(int index) = 0;
};

// The HTML of a message's display segments by their kind; other kinds are not kept.
struct TPreviewTexts {
  std::string Atomic;
  std::string HTML;
  std::string HTMLFull;
  std::string PDF;
  std::string RTF;
};

inline constexpr const char* kPreviewNoContent = "Unable to render report content";

TPreviewTexts CollectPreviewTexts(IDisplaySegmentList* segments);
// What a message opens on: the RTF form where the order is that one RTF observation, or a letter
// (free text) with its RTF display, or there are no atomic results; then likewise the PDF form,
// then atomic, HTML, full HTML, then the notice. The RTF form keeps the letter's own formatting
// (italics, underlining), which its free text cannot carry.
std::string InitialPreviewHTML(const TPreviewMessage& message, const TPreviewTexts& texts);
// What the window shows once it is first on screen (a letter with its RTF display stays on the
// RTF form), or nothing to keep what was loaded.
std::optional<std::string> FirstShownPreviewHTML(const TPreviewMessage& message,
                                                 const TPreviewTexts& texts);
// The form a "CHANGE_DISPLAY_TYPE" link asks for, or nothing for any other link.
std::optional<std::string> PreviewLinkHTML(const std::string& link, const TPreviewTexts& texts);

// The dialog's state, apart from its widgets.
class TMessagePreviewPresenter {
 public:
  explicit TMessagePreviewPresenter(IMessagePreviewSource& source);

  int Index() const { return FIndex; }
  int Count() const { return FCount; }
  bool PagingShown() const { return FCount >= 2; }
  std::string CounterText() const;
  bool CanPrevious() const { return FIndex > 0; }
  bool CanNext() const { return FIndex < FCount - 1; }
  void Previous();
  void Next();
  void FirstShown();
  // True when the link changed what is shown.
  bool LinkClicked(const std::string& link);

  const std::string& ShownHTML() const { return FShownHTML; }
  const TPreviewMessage& Message() const { return FMessage; }
  const TPreviewTexts& Texts() const { return FTexts; }

 private:
  void Render();

  IMessagePreviewSource& FSource;
  int FCount = 0;
  int FIndex = 0;
  TPreviewMessage FMessage;
  TPreviewTexts FTexts;
  std::string FShownHTML;
};

class TMessagePreviewDialog : public QDialog {
  Q_OBJECT

 public:
  TMessagePreviewDialog(IMessagePreviewSource& source, QWidget* parent = nullptr);
  ~TMessagePreviewDialog() override;

  // Shows the dialog modally; true when it closed with OK.
  static bool Execute(QWidget* owner, IMessagePreviewSource& source);
  // The same over the messages of an ER7 text or batch (TER7MessagePreviewSource).
  static bool Execute(QWidget* owner, const std::string& er7);

  TMessagePreviewPresenter& Presenter() { return FPresenter; }
  THTMLView& View() const { return *FView; }
  QLabel& Counter() const { return *FCounter; }
  QToolButton& PreviousButton() const { return *FPrevious; }
  QToolButton& NextButton() const { return *FNext; }
  QWidget& PagingPanel() const { return *FPaging; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowPresenter();

  TMessagePreviewPresenter FPresenter;
  THTMLView* FView = nullptr;
  QWidget* FPaging = nullptr;
  QLabel* FCounter = nullptr;
  QToolButton* FPrevious = nullptr;
  QToolButton* FNext = nullptr;
  bool FShownOnce = false;
};

}  // namespace halyard
