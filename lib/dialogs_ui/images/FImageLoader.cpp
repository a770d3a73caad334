// The "Load Image" window: toolbars, the image list, the view, caption and comment.
#include "dialogs_ui/images/FImageLoader.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ImageServerConfig.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/Exception.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "dialogs_ui/images/FImageCapture.h"
#include "editing/HL7EditingModel.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "images/ImageScanner.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// Lets the user gather, view, caption and turn images, with the controls acting as a thin layer
// over FModel, which holds the list and the selection. Commands change the model first and then
// call UpdateDisplay() to rebuild the rows, or ShowSelected() when the rows stay the same; both
// end in UpdateActions(). The static entry points attach a list, run the window modally and report
// whether it closed with OK. done() is where a cancelled session is undone and the scanner choices
// are stored. FShowing marks the time when controls are filled by code, so that this is not taken
// for typing.
constexpr int kMinimumLoaderWidth = 670;
// Where the state of the scanner switch is kept: the form's section, the control's key.
constexpr const char* kLoaderSettingsSection = "frmImageLoader";
constexpr const char* kScanningKey = "cbScanning";

// The folder where a file dialog opens: the bulk folder for Load Directory, the single image
// folder for Load File. It is read at each call, so no copy is kept in the window.
std::string ImportFolderSetting(bool bulk) {
  TRef<IImageImport> folders = FrameworkConfig()->ImageImportConfig();
  return bulk ? folders->GetBulkImageFolder() : folders->GetSingleImageFolder();
}

}  // namespace

// BuildForm() comes first because the later steps work on its controls, and FScanner is set before
// the scanner switch can turn on and read the sources.
TfrmImageLoader::TfrmImageLoader(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Load Image");
  setObjectName("frmImageLoader");
  setAcceptDrops(true);
  BuildForm();
  FScanner = InstalledImageScanner();
  for (const TImageSizeChoice& choice : FModel.SizeChoices())
    FQuality->addItem(QString::fromStdString(choice.Text));
  FQuality->setCurrentIndex(FModel.SizeIndex());
  // Connected after the list is filled: adding the first item to an empty combo box makes it
  // current and signals index 0, which would otherwise overwrite the model's size index.
  connect(FQuality, &QComboBox::currentIndexChanged, this,
          [this](int index) { FModel.SetSizeIndex(index); });
  SetScannerControls(false);
  try {
    // A missing value reads as -1 and leaves the switch off. Checking the box fires its toggled
    // handler, which enables the scanner controls and reads the sources.
    if (Framework()->UserStorage()->ReadInteger(kLoaderSettingsSection, kScanningKey, -1) == 1)
      FScanning->setChecked(true);
  } catch (const Exception&) {
    // Without stored settings the scanner controls start off.
  }
  UpdateActions();
}

TfrmImageLoader::~TfrmImageLoader() = default;

void TfrmImageLoader::BuildForm() {
  setMinimumWidth(kMinimumLoaderWidth);
  auto* layout = new QVBoxLayout(this);
  auto* tools = new QToolBar(this);
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Adds a text button and connects it to the given slot. With no hint the tooltip is left to Qt,
  // which derives it from the caption.
  auto action = [&](const char* caption, const char* hint, auto slot) {
    QAction* a = tools->addAction(caption);
    if (hint) a->setToolTip(AsPlainText(hint));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  FActFile = action("Load File", nullptr, [this] { LoadFiles(); });
  FActCapture = action("Capture", "Import Images from Image server", [this] { Capture(); });
  FActLoadAll =
      action("Load Directory", "Load all images in a directory", [this] { LoadDirectory(); });
  FActDICOM = action("Dicom", "Load Dicom Images", [this] { LoadDICOM(); });
  FActDelete = action("Delete", "Delete Single Image", [this] { Delete(); });
  FActPaste = action("Paste Image", nullptr, [this] { PasteImage(); });
  FActFlip = action("Flip Image", "Flip Image ( Rotate image 180 degrees )",
                    [this] { RefactorImage(imFlip); });
  FActRotate = action("Rotate Image", "Rotate current Image by 90 degrees",
                      [this] { RefactorImage(imRotateLeft); });
  layout->addWidget(tools);

  auto* scanBar = new QToolBar(this);
  scanBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  FScanning = new QCheckBox("Enable Scanner Controls", scanBar);
  FScanning->setObjectName("cbScanning");
  FScanning->setToolTip("Enable/Disable Scanner");
  scanBar->addWidget(FScanning);
  connect(FScanning, &QCheckBox::toggled, this, [this](bool on) {
    SetScannerControls(on);
    if (on) ReadTwainSettings();
  });
  FActTwainSource = scanBar->addAction("Select Twain Source");
  // The sources are read again before the list drops down, so it shows what the scanner reports at
  // that moment.
  connect(FActTwainSource, &QAction::triggered, this, [this] {
    ReadTwainSettings();
    FSource->showPopup();
  });
  FActScan = scanBar->addAction("Scan Image");
  connect(FActScan, &QAction::triggered, this, [this] { ScanImage(); });
  FQuality = new QComboBox(scanBar);
  FQuality->setToolTip("Set Scan Quality (May not work on some scanners)");
  scanBar->addWidget(FQuality);
  FSource = new QComboBox(scanBar);
  FSource->setToolTip("List of TWAIN sources on this computer. Select Scanner from this list");
  FSource->setMinimumContentsLength(18);
  scanBar->addWidget(FSource);
  layout->addWidget(scanBar);

  auto* captionRow = new QHBoxLayout;
  auto* captionLabel = NewPlainLabel("Ima&ge caption", this);
  FCaption = new QLineEdit(this);
  FCaption->setToolTip("Type the caption for this image here");
  captionLabel->setBuddy(FCaption);
  captionRow->addWidget(captionLabel);
  captionRow->addWidget(FCaption, 1);
  layout->addLayout(captionRow);
  // textEdited fires for typing but not for setText(), so showing another image does not write its
  // caption back. The model returns the caption it accepted; if that differs from the typed text,
  // the field is corrected and the caret put back, since setText() moves it to the end.
  connect(FCaption, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int caret = FCaption->cursorPosition();
    const std::string caption = FModel.SetCaption(text.toStdString());
    if (caption != text.toStdString()) {
      FCaption->setText(QString::fromStdString(caption));
      FCaption->setCursorPosition(caret);
    }
  });

  auto* middle = new QSplitter(Qt::Horizontal, this);
  FImages = new QListWidget(middle);
  FImages->setMinimumWidth(110);
  FImages->setMaximumWidth(160);
  // ShowSelected() sets the current row itself. The comparison stops that signal from selecting
  // and drawing the same image a second time.
  connect(FImages, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row != FModel.Selected()) {
      FModel.Select(row);
      ShowSelected();
    }
  });
  auto* viewPane = new QWidget(middle);
  auto* viewLayout = new QVBoxLayout(viewPane);
  viewLayout->setContentsMargins(0, 0, 0, 0);
  FView = NewPlainLabel(viewPane);
  FView->setAlignment(Qt::AlignCenter);
  FView->setMinimumSize(320, 240);
  FView->setStyleSheet("background: #808080;");
  // This label lies on top of the view and belongs to no layout, so resizeEvent() has to give it
  // its size.
  FDropLabel = NewPlainLabel("Drop Images Here \r(or browse for images above)", FView);
  FDropLabel->setText("Drop Images Here \n(or browse for images above)");
  FDropLabel->setAlignment(Qt::AlignCenter);
  FDropLabel->setStyleSheet("color: white; font-size: 14pt; background: transparent;");
  viewLayout->addWidget(FView, 1);
  FImageParams = NewPlainLabel(viewPane);
  FImageParams->hide();
  middle->addWidget(FImages);
  middle->addWidget(viewPane);
  middle->setStretchFactor(1, 1);
  middle->setSizes({140, 600});
  layout->addWidget(middle, 1);

  auto* commentLabel = NewPlainLabel("Co&mment", this);
  FComment = new QPlainTextEdit(this);
  FComment->setToolTip("Type detailed comment about the image here");
  FComment->setMaximumHeight(90);
  commentLabel->setBuddy(FComment);
  layout->addWidget(commentLabel);
  layout->addWidget(FComment);
  // QPlainTextEdit also signals changes made by code. Without the FShowing check, filling the
  // field would be stored as if the user had typed it.
  connect(FComment, &QPlainTextEdit::textChanged, this, [this] {
    if (!FShowing) FModel.SetComment(FComment->toPlainText().toStdString());
  });

  auto* bottom = new QHBoxLayout;
  FProgress = new QProgressBar(this);
  FProgress->setRange(0, 100);
  FProgress->hide();
  FStatus = NewPlainLabel(this);
  FStatus->setTextFormat(Qt::PlainText);
  FStatus->hide();
  FButtons = new TebButtons(this);
  FActOK = new QAction("&OK", this);
  FActCancel = new QAction("&Cancel", this);
  connect(FActOK, &QAction::triggered, this, [this] { accept(); });
  connect(FActCancel, &QAction::triggered, this, [this] { reject(); });
  FButtons->SetButtonAction(TebButtons::biOK, FActOK);
  FButtons->SetButtonAction(TebButtons::biCancel, FActCancel);
  FButtons->SetOKButton(true);
  FButtons->SetCancelButton(true);
  FButtons->SetDefaultButton(true);
  // The panel's OK follows its action: enabled while the list holds an image.
  connect(FActOK, &QAction::changed, FButtons,
          [this] { FButtons->btnOKButton()->setEnabled(FActOK->isEnabled()); });
  bottom->addWidget(FProgress);
  bottom->addWidget(FStatus, 1);
  bottom->addWidget(FButtons);
  layout->addLayout(bottom);
  resize(760, 620);
}

// The picture is scaled to the view, so a new window size needs a new scaling.
void TfrmImageLoader::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FDropLabel->resize(FView->size());
  ShowPicture();
}

// Shows the first image, or nothing (-1) for an empty list.
void TfrmImageLoader::SetHL7ImageList(const TRef<IHL7ImageList>& list, bool undoOnCancel) {
  FModel.SetHL7ImageList(list, undoOnCancel);
  UpdateDisplay(FModel.Count() > 0 ? 0 : -1);
}

// Rows are named by position, so the whole list is rebuilt and the numbers close up after a
// deletion. An index at or above the count selects nothing: with 3 images, 2 selects "Image 3" and
// 3 becomes -1.
void TfrmImageLoader::UpdateDisplay(int selectedIndex) {
  FShowing = true;
  FImages->clear();
  for (int row = 0; row < FModel.Count(); ++row) FImages->addItem(QString("Image %1").arg(row + 1));
  FShowing = false;
  FModel.Select(selectedIndex < FModel.Count() ? selectedIndex : -1);
  ShowSelected();
}

// Copies the model's selection into the controls; with no image selected the caption and comment
// are emptied.
void TfrmImageLoader::ShowSelected() {
  FShowing = true;
  FImages->setCurrentRow(FModel.Selected());
  TRef<IHL7Image> image = FModel.SelectedImage();
  FCaption->setText(image ? QString::fromStdString(image->GetTitle()) : QString());
  FComment->setPlainText(image ? QString::fromStdString(image->GetComment()) : QString());
  FShowing = false;
  // Cleared before loading, so a picture that cannot be read leaves an empty view instead of the
  // previous image.
  FPicture = QImage();
  if (image) {
    try {
      FPicture = FModel.SelectedPicture();
    } catch (const Exception& e) {
      // A DICOM image is stored, never shown.
      ShowMessageBox(TMsgDlgType::mtError, e.Message());
    }
  }
  if (!FPicture.isNull())
    FImageParams->setText(QString("Width:%1 : Height:%2 : Size:%3")
                              .arg(FPicture.width())
                              .arg(FPicture.height())
                              .arg(image ? image->GetImage().size() : 0));
  ShowPicture();
  // Puts the caret at the end of the caption without marking the text, ready for typing. This is
  // skipped while the window is still hidden, as when a list is attached before exec().
  if (isVisible() && image) {
    FCaption->setFocus();
    FCaption->end(false);
  }
  UpdateActions();
}

// Scales from the full FPicture each time, so repeated resizing costs no quality. The proportions
// are kept: in a 600 by 400 view the box is 596 by 396, and a 1200 by 600 picture is drawn at 596
// by 298.
void TfrmImageLoader::ShowPicture() {
  FDropLabel->setVisible(FModel.Count() == 0);
  if (FPicture.isNull()) {
    FView->setPixmap(QPixmap());
    return;
  }
  FView->setPixmap(QPixmap::fromImage(
      FPicture.scaled(FView->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// OK depends on the list and not on the selection, so it goes off once the last image is deleted.
// The button panel follows through the action's changed signal.
void TfrmImageLoader::UpdateActions() {
  const bool selected = static_cast<bool>(FModel.SelectedImage());
  FActDelete->setEnabled(selected);
  FActOK->setEnabled(FModel.Count() > 0);
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  FActPaste->setEnabled(clipboard && clipboard->hasImage());
}

void TfrmImageLoader::SetScannerControls(bool on) {
  FActTwainSource->setEnabled(on);
  FActScan->setEnabled(on);
  FSource->setEnabled(on);
}

// FSource and FSources are filled in the same order, because ScanImage() and done() use the combo
// row as an index into FSources. A default index of -1 leaves no source chosen.
void TfrmImageLoader::ReadTwainSettings() {
  int defaultIndex = -1;
  FSources = FModel.ReadSources(FScanner, defaultIndex);
  FSource->clear();
  for (const std::string& source : FSources) FSource->addItem(QString::fromStdString(source));
  FSource->setCurrentIndex(defaultIndex);
}

// With no valid row the scanner is given an empty source name.
void TfrmImageLoader::ScanImage() {
  const int row = FSource->currentIndex();
  const std::string source = row >= 0 && static_cast<std::size_t>(row) < FSources.size()
                                 ? FSources[static_cast<std::size_t>(row)]
                                 : std::string();
  FStatus->show();
  const int before = FModel.Count();
  FModel.Scan(FScanner, source, [this](const std::string& text) {
    FStatus->setText(QString::fromStdString(text));
    // Scan() runs inside this call, so events are processed here to let the status text appear
    // while it works.
    QApplication::processEvents();
  });
  FStatus->hide();
  // The count tells whether the scan brought anything. If so, the last image is selected; if not,
  // the display stays as it was.
  if (FModel.Count() > before) UpdateDisplay(FModel.Count() - 1);
}

// Turns the selected image and does nothing without one. The window is disabled meanwhile, so
// clicks cannot change the list or selection during the work. After a reported error the cursor
// and window are restored in the same way, and ShowSelected() then reads the picture again.
void TfrmImageLoader::RefactorImage(TImageProcess process) {
  if (!FModel.SelectedImage()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FProgress->setValue(0);
  FProgress->show();
  setEnabled(false);
  try {
    FModel.RefactorImage(process);
  } catch (const Exception& e) {
    ShowMessageBox(TMsgDlgType::mtError, e.Message());
  }
  QApplication::restoreOverrideCursor();
  FProgress->hide();
  setEnabled(true);
  ShowSelected();
}

void TfrmImageLoader::OpenDroppedFiles(const std::vector<std::string>& fileNames) {
  // Selects whatever the model has selected after the import and leaves the display alone when no
  // file was taken.
  if (FModel.OpenDroppedFiles(fileNames) > 0) UpdateDisplay(FModel.Selected());
}

void TfrmImageLoader::PasteImage() {
  if (FModel.ImportClipboard(QApplication::clipboard()->image())) UpdateDisplay(FModel.Count() - 1);
}

void TfrmImageLoader::LoadFiles() {
  const QStringList files = QFileDialog::getOpenFileNames(
      this, "Open Image", QString::fromStdString(ImportFolderSetting(false)));
  for (const QString& file : files) {
    // DICOM files are passed over here, whatever the case of the extension; LoadDICOM() takes
    // them.
    if (file.endsWith(".dcm", Qt::CaseInsensitive)) continue;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool added = FModel.ImportFile(file.toStdString());
    QApplication::restoreOverrideCursor();
    if (added) UpdateDisplay(FModel.Selected());
  }
}

// The user picks one file to point at the directory, and its path goes to ImportFolder(). A
// cancelled dialog gives an empty name.
void TfrmImageLoader::LoadDirectory() {
  const QString file = QFileDialog::getOpenFileName(
      this, "Open Image", QString::fromStdString(ImportFolderSetting(true)));
  if (file.isEmpty()) return;
  if (FModel.ImportFolder(file.toStdString()) > 0) UpdateDisplay(FModel.Count() - 1);
}

void TfrmImageLoader::LoadDICOM() {
  const QStringList files =
      QFileDialog::getOpenFileNames(this, "Dicom", QString(), "Dicom (*.dcm);;All Files (*.*)");
  for (const QString& file : files)
    if (FModel.ImportDICOM(file.toStdString())) UpdateDisplay(FModel.Count() - 1);
}

// The images arrive in a separate list, so a cancelled capture leaves the window's own list
// untouched. The old count is the index of the first new image: with 3 present and 2 added, index
// 3 is selected, shown as "Image 4".
void TfrmImageLoader::Capture() {
  TRef<IHL7ImageList> picked = MakeRef<THL7ImageList>();
  if (!TfrmQDImageClient::Execute(picked)) return;
  const int first = FModel.Count();
  FModel.AppendImages(picked);
  if (FModel.Count() > first) UpdateDisplay(first);
}

void TfrmImageLoader::Delete() {
  FModel.DeleteSelected();
  // The model settles the selection after the deletion; the rebuild then renumbers the rows.
  UpdateDisplay(FModel.Selected());
}

void TfrmImageLoader::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FScanOnShow) {
    // Cleared before scanning, because a window can be shown more than once and ScanImage()
    // processes events; the request must start one scan. Checking the switch first makes its
    // handler read the sources, unless it was already on and they were read in the constructor.
    FScanOnShow = false;
    FScanning->setChecked(true);
    ScanImage();
  }
}

void TfrmImageLoader::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers a drop only if the drag was accepted on entry.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfrmImageLoader::dropEvent(QDropEvent* event) {
  std::vector<std::string> files;
  // Web addresses and other URLs without a local path are left out.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  OpenDroppedFiles(files);
  event->acceptProposedAction();
}

// OK, Cancel and the close box all end here. The base call comes last because it closes the window
// and ends exec(), so the work on the model and settings is finished by then.
void TfrmImageLoader::done(int result) {
  if (result == QDialog::Accepted) {
    FModel.StoreSizeIndex(true);
  } else {
    FModel.RestoreOnCancel();
    FModel.StoreSizeIndex(false);
  }
  try {
    Framework()->UserStorage()->WriteInteger(kLoaderSettingsSection, kScanningKey,
                                             FScanning->isChecked() ? 1 : 0);
  } catch (const Exception&) {
    // The switch is a convenience; nothing else is lost.
  }
  const int row = FSource->currentIndex();
  // With the switch off and no source chosen nothing is written, so the stored default source
  // survives a session that did not use the scanner. With the switch on and no row, an empty name
  // is stored.
  if (FScanning->isChecked() || row >= 0)
    FModel.SaveDefaultSource(row >= 0 && static_cast<std::size_t>(row) < FSources.size()
                                 ? FSources[static_cast<std::size_t>(row)]
                                 : std::string());
  QDialog::done(result);
}

// Works directly on the model's own list, creating it if needed, so nothing has to be copied back
// on OK. The clipboard image is added after the list is attached, so Cancel undoes it too.
bool TfrmImageLoader::AcquireImage(THL7EditingModel& model, bool captureImageOnClipboard) {
  if (!model.HL7ImageList()) model.SetHL7ImageList(MakeRef<THL7ImageList>());
  TfrmImageLoader dialog(QApplication::activeWindow());
  dialog.SetHL7ImageList(model.HL7ImageList(), true);
  if (captureImageOnClipboard) dialog.PasteImage();
  BelongToWindow(dialog, DialogOwnerWindow());
  return dialog.exec() == QDialog::Accepted;
}

bool TfrmImageLoader::AcquireImage(THL7Combo& combo, bool) {
  TfrmImageLoader dialog(QApplication::activeWindow());
  TRef<IHL7ImageList> list = MakeRef<THL7ImageList>();
  // No undo is asked for: the list is new, and on Cancel it is dropped without being written to
  // the message.
  dialog.SetHL7ImageList(list, false);
  BelongToWindow(dialog, DialogOwnerWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  // Both counters start at 1 for this fresh list.
  std::int32_t obxID = 1, subID = 1;
  dialog.Model().HL7ImageList()->WriteToHL7(obxID, subID, combo.HL7Decoder());
  return true;
}

bool TfrmImageLoader::InsertImage(THL7EditingModel& model, const std::string& fileName) {
  if (!model.HL7ImageList()) model.SetHL7ImageList(MakeRef<THL7ImageList>());
  TfrmImageLoader dialog(QApplication::activeWindow());
  dialog.SetHL7ImageList(model.HL7ImageList(), true);
  // The file is imported before the window opens. If that fails, the window still opens with the
  // images already in the list.
  if (dialog.Model().ImportFile(fileName)) dialog.UpdateDisplay(dialog.Model().Count() - 1);
  BelongToWindow(dialog, DialogOwnerWindow());
  return dialog.exec() == QDialog::Accepted;
}

bool TfrmImageLoader::AcquireImageFromScanner(THL7EditingModel& model) {
  if (!model.HL7ImageList()) model.SetHL7ImageList(MakeRef<THL7ImageList>());
  TfrmImageLoader dialog(QApplication::activeWindow());
  dialog.SetHL7ImageList(model.HL7ImageList(), true);
  // The scan waits for showEvent(), so it starts with the window on screen.
  dialog.SetScanOnShow(true);
  BelongToWindow(dialog, DialogOwnerWindow());
  return dialog.exec() == QDialog::Accepted;
}

bool TfrmImageLoader::EditImageList(const TRef<IHL7ImageList>& list) {
  TfrmImageLoader dialog(QApplication::activeWindow());
  // Edits go straight into the caller's list, so a false result does not mean that it is
  // unchanged.
  dialog.SetHL7ImageList(list, false);
  BelongToWindow(dialog, DialogOwnerWindow());
  return dialog.exec() == QDialog::Accepted;
}

// The image is wrapped in a list of its own, because WriteToHL7() writes a whole list. An image
// must be selected, or the assertion fails. OBX numbering starts at 1, and subID is a local copy,
// so the caller's value does not change.
void TfrmImageLoader::WriteToCombo(TImageLoaderModel& model, THL7Combo& combo, std::int32_t subID) {
  TRef<IHL7Image> image = model.SelectedImage();
  HALYARD_ASSERT(static_cast<bool>(image), "No image selected to write");
  TRef<IHL7ImageList> one = MakeRef<THL7ImageList>();
  one->AddImage(image);
  std::int32_t obxID = 1;
  one->WriteToHL7(obxID, subID, combo.HL7Decoder());
}

// Takes the clipboard image without opening a window, using a temporary loader model on the
// editing model's list. No undo is requested, as there is no Cancel here.
void TfrmImageLoader::CaptureImageOnClipboard(THL7EditingModel& model) {
  if (!model.HL7ImageList()) model.SetHL7ImageList(MakeRef<THL7ImageList>());
  TImageLoaderModel loader;
  loader.SetHL7ImageList(model.HL7ImageList(), false);
  loader.ImportClipboard(QApplication::clipboard()->image());
}

}  // namespace halyard
