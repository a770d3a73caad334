// The writer window's side of the drug information panels: the pack pictures, the full-size
// picture, the viewers' pictures and hints, the help window, CMI and the authority selection.
#include "prescribing_ui/writer/FPrescriptionWriterDrugInfo.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "htmlview_ui/HTMLView.h"
#include "medication/UMIMSIntegration.h"
#include "medication_ui/UCMIDisplayManager.h"
#include "medication_ui/ebHelpForm.h"
#include "prescribing_ui/writer/FPrescriptionWriter.h"
#include "ui/PlainText.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// The border is added on all four sides, outside the label's fixed height: a PanelHeight of 100
// makes a white panel 110 pixels high.
constexpr int kWriterPictureBorder = 5;
constexpr int kWriterPictureSpacer = 6;

QWidget* WriterWhitePanel(QWidget* parent) {
  auto* panel = new QFrame(parent);
  // A child widget does not paint its palette's window colour by itself; without this the white
  // would not show.
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, Qt::white);
  panel->setPalette(palette);
  return panel;
}

// The picture's window closes on a click on the picture.
class TWriterFullSizePicture : public QLabel {
 public:
  // The window is both the Qt parent, which deletes the label, and the dialog to close, so FWindow
  // stays valid as long as the label lives.
  TWriterFullSizePicture(const QPixmap& picture, QDialog* window)
      : QLabel(window), FWindow(window) {
    setPixmap(picture);
    setAlignment(Qt::AlignCenter);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Accepting ends the exec() loop in WriterShowFullSizePicture.
    if (event->button() == Qt::LeftButton) FWindow->accept();
  }

 private:
  QDialog* FWindow;
};

}  // namespace

TWriterPictureLabel::TWriterPictureLabel(QPixmap picture, QWidget* parent)
    : QLabel(parent), FPicture(std::move(picture)) {
  setAlignment(Qt::AlignCenter);
  // A label otherwise asks for at least the size of its pixmap, which would keep the layout from
  // making it smaller than the picture last set.
  setMinimumSize(1, 1);
  setCursor(Qt::PointingHandCursor);
  Rescale();
}

void TWriterPictureLabel::mousePressEvent(QMouseEvent* event) {
  // Other buttons, and a label without a picture, keep the normal label behaviour.
  if (event->button() != Qt::LeftButton || FPicture.isNull()) return QLabel::mousePressEvent(event);
  WriterShowFullSizePicture(FPicture, window());
}

void TWriterPictureLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  // The size known in the constructor is not yet the one the layout gives, so the picture is
  // fitted again on each resize.
  Rescale();
}

void TWriterPictureLabel::Rescale() {
  if (FPicture.isNull()) return;
  // Limiting the room to the picture's own size means it is shrunk but never enlarged. A 400x300
  // picture in a 200x100 label becomes 133x100, while an 80x60 one stays 80x60. Scaling starts
  // from FPicture and not from the shown pixmap, so repeated resizing loses no quality.
  const QSize room = size().boundedTo(FPicture.size());
  setPixmap(FPicture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void WriterFillProductImages(QScrollArea& box, const std::vector<TWriterProductImage>& images) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  int shown = 0;
  for (const TWriterProductImage& image : images) {
    QPixmap picture;
    // fromRawData does not copy the bytes; they belong to `images` and are needed only during this
    // call. Data that cannot be decoded drops the entry together with its caption.
    if (!picture.loadFromData(QByteArray::fromRawData(
            image.Bytes.data(), static_cast<qsizetype>(image.Bytes.size())))) {
      continue;
    }
    // Counts the pictures really shown, so a dropped entry leaves no gap: of three with the middle
    // one unreadable, two remain with one spacer between them.
    if (shown++ > 0) column->addSpacing(kWriterPictureSpacer);
    QWidget* panel = WriterWhitePanel(content);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(kWriterPictureBorder, kWriterPictureBorder, kWriterPictureBorder,
                              kWriterPictureBorder);
    auto* label = new TWriterPictureLabel(picture, panel);
    label->setObjectName(QStringLiteral("imgProduct"));
    // Only the height is fixed. The width follows the box, and the label's resize handling fits
    // the picture to it.
    label->setFixedHeight(image.PanelHeight);
    inner->addWidget(label);
    column->addWidget(panel);
    auto* caption = NewPlainLabel(QString::fromStdString(image.Description), content);
    // The description is shown literally, so characters such as < in it are not read as markup.
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true);
    column->addWidget(caption);
  }
  // Also reached when there were entries but none could be decoded. The message takes all the
  // stretch and so sits in the middle of the box; with pictures, the stretch goes below them and
  // keeps them at the top.
  if (shown == 0) {
    auto* none = NewPlainLabel(QString::fromUtf8(kWriterNoImageAvailable), content);
    none->setObjectName(QStringLiteral("lblNoImage"));
    none->setAlignment(Qt::AlignCenter);
    column->addWidget(none, 1);
  } else {
    column->addStretch(1);
  }
  // Lets the content follow the width of the box, which is what makes the pictures rescale with
  // it.
  box.setWidgetResizable(true);
  // setWidget frees the previous content with everything in it.
  box.setWidget(content);
}

void WriterShowFullSizePicture(const QPixmap& picture, QWidget* parent) {
  if (picture.isNull()) return;
  // Lives on the stack: exec() blocks until the window closes, and the layout and label go with it
  // as its children.
  QDialog window(parent, Qt::Tool);
  window.setAutoFillBackground(true);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::white);
  window.setPalette(palette);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new TWriterFullSizePicture(picture, &window));
  // With no layout margins the window is exactly as large as the picture. The size is set before
  // centring, which depends on it.
  window.setFixedSize(picture.size());
  // Uses the parent's screen, or the primary one without a parent; if there is none, the window is
  // not centred.
  if (const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen())
    CentreWithinScreen(window, screen->availableGeometry().center());
  BelongToWindow(window, ShownOwnerWindow(parent));
  window.exec();
}

// ---------------------------------------------------------------------------------------------
// The window's view operations

void TfrmPrescriptionWriter::BindDrugInformationViews() {
  if (auto* logo = qobject_cast<QLabel*>(Widget("imgMIMS"))) {
    // The logo is read from the start of the stream's memory over its full size, so the stream's
    // current position does not matter.
    TMemoryStream& gif = MIMSIntegration()->GetImageStream();
    QPixmap picture;
    if (picture.loadFromData(reinterpret_cast<const uchar*>(gif.Memory()),
                             static_cast<uint>(gif.Size())))
      logo->setPixmap(picture);
  }
  if (auto* abbreviated = qobject_cast<THTMLView*>(Widget("htmlAbbreviatedData"))) {
    // The provider runs later, whenever the viewer wants a picture, so the presenter is tested on
    // each call. The bytes are copied into the QByteArray because the local string ends with the
    // call.
    abbreviated->SetImageProvider([this](const std::string& name) -> std::optional<QByteArray> {
      std::string bytes;
      if (!FPresenter || !FPresenter->HTMLViewerImageRequest(name, bytes)) return std::nullopt;
      return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    });
    abbreviated->SetHintProvider([this](const std::string& link) {
      return FPresenter ? FPresenter->HTMLViewerHotSpotCovered(link) : std::string();
    });
  }
  if (auto* information = qobject_cast<THTMLView*>(Widget("htmlInformation"))) {
    // This viewer gets hints from a presenter method of its own, and no image provider is set for
    // it here.
    information->SetHintProvider([this](const std::string& link) {
      return FPresenter ? FPresenter->HTMLViewerAddInfoHotSpotCovered(link) : std::string();
    });
  }
}

void TfrmPrescriptionWriter::ShowProductImages(const std::vector<TWriterProductImage>& images) {
  if (auto* box = qobject_cast<QScrollArea*>(Widget("sbImages")))
    WriterFillProductImages(*box, images);
}

void TfrmPrescriptionWriter::AbbreviatedImageArrived(const std::string& name,
                                                     const std::string& bytes) {
  if (auto* abbreviated = qobject_cast<THTMLView*>(Widget("htmlAbbreviatedData")))
    abbreviated->ImageArrived(name, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void TfrmPrescriptionWriter::ShowBusyCursor(bool busy) {
  // Qt stacks override cursors, so each call with true needs one with false: after two with true,
  // a single false still leaves the wait cursor.
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TfrmPrescriptionWriter::ShowHTMLWindow(const std::string& html, const std::string& title,
                                            int height, int width) {
  // The helper takes the title last, after height and width, unlike this method.
  THelpForm::ShowDisplayHTML(html, height, width, title);
}

void TfrmPrescriptionWriter::ShowMessage(const std::string& text) {
  ShowPlainMessageBox(QMessageBox::Information, this, windowTitle(), QString::fromStdString(text),
                      QMessageBox::Ok);
}

void TfrmPrescriptionWriter::ShowCMI(const std::string& prodCode, const std::string& formCode) {
  MakeRef<TCMIDisplayManager>(this, prodCode, formCode)->Execute();
}

std::string TfrmPrescriptionWriter::AuthoritySelection() {
  auto* authority = qobject_cast<THTMLView*>(Widget("webAuthority"));
  // Without a viewer for the authority page the answer is an empty string.
  return authority ? authority->SelectedText() : std::string();
}

}  // namespace halyard
