#include "html_ui/MessagePreview.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Exception.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "html/style/UDisplayImages.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "html_ui/HTMLPanelWidgets.h"
#include "htmlview_ui/HTMLView.h"
#include "ui/PlainText.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

constexpr const char* kPreviewCaption = "Message Preview";
// The settings section the placement of the dialog is kept in.
constexpr const char* kPreviewFormName = "FrmORUPreview";
constexpr const char* kPreviewChangeDisplayType = "CHANGE_DISPLAY_TYPE";

bool PreviewSingleOrNoAtomic(const TPreviewMessage& message, const TPreviewTexts& texts) {
  return message.OBXCount == 1 || texts.Atomic.empty();
}

// A letter sent as its free text and its RTF display: the RTF form is the letter as written.
bool PreviewLetterWithRTF(const TPreviewMessage& message, const TPreviewTexts& texts) {
  return message.HasRTF && !texts.RTF.empty() && message.OBXCount - message.TextOBXCount == 1;
}

}  // namespace

TPreviewTexts CollectPreviewTexts(IDisplaySegmentList* segments) {
  TPreviewTexts texts;
  for (std::int32_t index = 0; segments && index < segments->GetCount(); ++index) {
    TRef<IDisplaySegment> segment = segments->GetDisplaySegment(index);
    switch (segment->GetDisplaySegmentType()) {
      case TDisplaySegmentType::dstAtomic: texts.Atomic = segment->GetHTML(); break;
      case TDisplaySegmentType::dstHTML: texts.HTML = segment->GetHTML(); break;
      case TDisplaySegmentType::dstHTMLFull: texts.HTMLFull = segment->GetHTML(); break;
      case TDisplaySegmentType::dstPDF: texts.PDF = segment->GetHTML(); break;
      case TDisplaySegmentType::dstRTF: texts.RTF = segment->GetHTML(); break;
      default: break;
    }
  }
  return texts;
}

std::string InitialPreviewHTML(const TPreviewMessage& message, const TPreviewTexts& texts) {
  if (message.HasRTF && PreviewSingleOrNoAtomic(message, texts)) return texts.RTF;
  if (PreviewLetterWithRTF(message, texts)) return texts.RTF;
  if (message.HasPDF && PreviewSingleOrNoAtomic(message, texts)) return texts.PDF;
  for (const std::string* text : {&texts.Atomic, &texts.HTML, &texts.HTMLFull})
    if (!text->empty()) return *text;
  return kPreviewNoContent;
}

std::optional<std::string> FirstShownPreviewHTML(const TPreviewMessage& message,
                                                 const TPreviewTexts& texts) {
  if (PreviewLetterWithRTF(message, texts)) return texts.RTF;
  const std::int32_t count = message.Segments ? message.Segments->GetCount() : 0;
  if (count != 1 && !texts.Atomic.empty()) return texts.Atomic;
  if (count == 0) return std::nullopt;
  switch (message.Segments->GetDisplaySegment(0)->GetDisplaySegmentType()) {
    case TDisplaySegmentType::dstAtomic: return texts.Atomic;
    case TDisplaySegmentType::dstPDF: return texts.PDF;
    case TDisplaySegmentType::dstRTF: return texts.RTF;
    case TDisplaySegmentType::dstHTML: return texts.HTML;
    case TDisplaySegmentType::dstHTMLFull: return texts.HTMLFull;
    default: return std::nullopt;
  }
}

std::optional<std::string> PreviewLinkHTML(const std::string& link, const TPreviewTexts& texts) {
  if (GetLinkParameter(link, "action", "") != kPreviewChangeDisplayType) return std::nullopt;
  int messageIndex = 0;
  int segmentIndex = 0;
  if (!TryStrToInt(GetLinkParameter(link, "active_message_index", ""), messageIndex) ||
      !TryStrToInt(GetLinkParameter(link, "display_segment_index", ""), segmentIndex))
    return std::nullopt;
  if (messageIndex > 0) return texts.RTF;
  const std::string kind = GetLinkParameter(link, "display_segment_type", "");
  if (kind == "RTF") return texts.RTF;
  if (kind == "PDF") return texts.PDF;
  if (kind == "HTML_FULL") return texts.HTMLFull;
  if (kind == "HTML") return texts.HTML;
  if (kind == "ATOMIC") return texts.Atomic;
  return std::nullopt;
}

TMessagePreviewPresenter::TMessagePreviewPresenter(IMessagePreviewSource& source)
    : FSource(source), FCount(source.MessageCount()) {
  Render();
}

std::string TMessagePreviewPresenter::CounterText() const {
  return "Message " + std::to_string(FIndex + 1) + " of " + std::to_string(FCount);
}

void TMessagePreviewPresenter::Previous() {
  if (!CanPrevious()) return;
  --FIndex;
  Render();
}

void TMessagePreviewPresenter::Next() {
  if (!CanNext()) return;
  ++FIndex;
  Render();
}

void TMessagePreviewPresenter::FirstShown() {
  FTexts = CollectPreviewTexts(FMessage.Segments.get());
  if (std::optional<std::string> html = FirstShownPreviewHTML(FMessage, FTexts))
    FShownHTML = *html;
}

bool TMessagePreviewPresenter::LinkClicked(const std::string& link) {
  std::optional<std::string> html = PreviewLinkHTML(link, FTexts);
  if (!html) return false;
  FShownHTML = *html;
  return true;
}

void TMessagePreviewPresenter::Render() {
  FMessage = TPreviewMessage();
  FTexts = TPreviewTexts();
  FShownHTML.clear();
  if (FCount > 0) FMessage = FSource.RenderMessage(FIndex);
  FTexts = CollectPreviewTexts(FMessage.Segments.get());
  FShownHTML = InitialPreviewHTML(FMessage, FTexts);
}

TMessagePreviewDialog::TMessagePreviewDialog(IMessagePreviewSource& source, QWidget* parent)
    : QDialog(parent), FPresenter(source) {
  setWindowTitle(kPreviewCaption);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  ResizeWithinScreen(*this, QSize(900, 700));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  FView = new THTMLView(this);
  FView->SetDefaultFontFamily("Times New Roman");
  layout->addWidget(FView, 1);
  FView->SetPanelFactory([this](const THTMLPanelBox& panel, QWidget* viewParent) -> QWidget* {
    if (panel.Name == "wptools") setWindowTitle(kPreviewCaption);
    THTMLPanelSources sources;
    sources.RTFText = FPresenter.Message().RTFDocument;
    return CreateHTMLPanelWidget(panel, sources, viewParent);
  });
  // The message's own pictures first, then the program's shared display images.
  FView->SetImageProvider([this](const std::string& name) -> std::optional<QByteArray> {
    const auto& images = FPresenter.Message().Images;
    if (auto found = images.find(name); found != images.end())
      return QByteArray::fromStdString(found->second);
    if (TMemoryStream* shared = DisplayImages()->ButtonImage(name))
      return QByteArray(shared->Memory(), static_cast<qsizetype>(shared->Size()));
    return std::nullopt;
  });
  FView->SetLinkHandler([this](const std::string& link) {
    if (FPresenter.LinkClicked(link)) FView->SetHTML(FPresenter.ShownHTML());
  });

  auto* bar = new QHBoxLayout;
  FPaging = new QWidget(this);
  auto* paging = new QHBoxLayout(FPaging);
  paging->setContentsMargins(0, 0, 0, 0);
  FCounter = NewPlainLabel(FPaging);
  FCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FCounter->setMargin(5);
  FPrevious = new QToolButton(FPaging);
  FPrevious->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  FPrevious->setToolTip("Previous message");
  FNext = new QToolButton(FPaging);
  FNext->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  FNext->setToolTip("Next message");
  paging->addWidget(FCounter);
  paging->addWidget(FPrevious);
  paging->addWidget(FNext);
  bar->addWidget(FPaging);
  bar->addStretch(1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  bar->addWidget(buttons);
  layout->addLayout(bar);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FPrevious, &QToolButton::clicked, this, [this] {
    FPresenter.Previous();
    ShowPresenter();
  });
  connect(FNext, &QToolButton::clicked, this, [this] {
    FPresenter.Next();
    ShowPresenter();
  });
  ShowPresenter();
}

TMessagePreviewDialog::~TMessagePreviewDialog() = default;

bool TMessagePreviewDialog::Execute(QWidget* owner, IMessagePreviewSource& source) {
  TMessagePreviewDialog dialog(source, owner);
  // The placement is kept in the user's settings under the form's name; a store that cannot
  // give or take it leaves the default placement and loses nothing else.
  TQtFormGeometry geometry(dialog, kPreviewFormName);
  TRef<IFramework> framework;
  try {
    framework = Framework();
    if (TRef<IebSettings> settings = framework->Settings()) settings->RestoreForm(geometry);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
  }
  BelongToWindow(dialog, ShownOwnerWindow(owner));
  const bool confirmed = dialog.exec() == QDialog::Accepted;
  if (!framework) return confirmed;
  try {
    if (TRef<IebSettings> settings = framework->Settings()) settings->SaveForm(geometry);
    if (TRef<IebStorage> user = framework->UserStorage()) user->UpdateFile();
  } catch (const std::exception&) {
    PassOnOutOfMemory();
  }
  return confirmed;
}

void TMessagePreviewDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FShownOnce) return;
  FShownOnce = true;
  FPresenter.FirstShown();
  FView->SetHTML(FPresenter.ShownHTML());
}

void TMessagePreviewDialog::ShowPresenter() {
  FView->SetHTML(FPresenter.ShownHTML());
  const bool paging = FPresenter.PagingShown();
  FCounter->setVisible(paging);
  FPrevious->setVisible(paging);
  FNext->setVisible(paging);
  FPaging->setEnabled(paging);
  if (paging) FCounter->setText(QString::fromStdString(FPresenter.CounterText()));
  FPrevious->setEnabled(FPresenter.CanPrevious());
  FNext->setEnabled(FPresenter.CanNext());
}

}  // namespace halyard
