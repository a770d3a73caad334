// "Load Image": the window in which the user gathers the images of an order or referral from
// files, a folder, DICOM files, the clipboard, drops, scanners and cameras and the image server,
// captions, comments, turns and deletes them. The behaviour is TImageLoaderModel's.
#pragma once

#include <QDialog>
#include <string>

#include "dialogs_ui/images/ImageLoaderModel.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;

namespace halyard {

class IImageScanner;
class THL7Combo;
class THL7EditingModel;
class TebButtons;

class TfrmImageLoader : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmImageLoader(QWidget* parent = nullptr);
  ~TfrmImageLoader() override;

  // The model's image list; on Cancel the list is put back as it was.
  static bool AcquireImage(THL7EditingModel& model, bool captureImageOnClipboard);
  // A new list, written into the combo's message as OBX segments on OK.
  static bool AcquireImage(THL7Combo& combo, bool captureImageOnClipboard);
  static bool InsertImage(THL7EditingModel& model, const std::string& fileName);
  static bool AcquireImageFromScanner(THL7EditingModel& model);
  // Nothing is undone on Cancel.
  static bool EditImageList(const TRef<IHL7ImageList>& list);
  static void CaptureImageOnClipboard(THL7EditingModel& model);
  // The selected image as its OBX segments (caption, image, comment) with sub-ID `subID`.
  static void WriteToCombo(TImageLoaderModel& model, THL7Combo& combo, std::int32_t subID);

  TImageLoaderModel& Model() { return FModel; }
  void SetHL7ImageList(const TRef<IHL7ImageList>& list, bool undoOnCancel);
  void SetScanOnShow(bool value) { FScanOnShow = value; }
  // Selects `index` (when below the count) and shows it.
  void UpdateDisplay(int selectedIndex);
  void RefactorImage(TImageProcess process);
  void OpenDroppedFiles(const std::vector<std::string>& fileNames);
  void PasteImage();
  void ScanImage();
  void ReadTwainSettings();

  QLineEdit* CaptionEdit() const { return FCaption; }
  QPlainTextEdit* CommentEdit() const { return FComment; }
  QListWidget* ImageListBox() const { return FImages; }
  QComboBox* QualityCombo() const { return FQuality; }
  QAction* OKAction() const { return FActOK; }

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildForm();
  void ShowSelected();
  void ShowPicture();
  void UpdateActions();
  void LoadFiles();
  void LoadDirectory();
  void LoadDICOM();
  void Capture();
  void Delete();
  void SetScannerControls(bool on);

  TImageLoaderModel FModel;
  IImageScanner* FScanner = nullptr;
  std::vector<std::string> FSources;
  bool FScanOnShow = false;
  bool FShowing = false;
  QImage FPicture;

  QAction* FActFile = nullptr;
  QAction* FActCapture = nullptr;
  QAction* FActLoadAll = nullptr;
  QAction* FActDICOM = nullptr;
  QAction* FActDelete = nullptr;
  QAction* FActPaste = nullptr;
  QAction* FActFlip = nullptr;
  QAction* FActRotate = nullptr;
  QAction* FActTwainSource = nullptr;
  QAction* FActScan = nullptr;
  QAction* FActOK = nullptr;
  QAction* FActCancel = nullptr;
  QCheckBox* FScanning = nullptr;
  QComboBox* FQuality = nullptr;
  QComboBox* FSource = nullptr;
  QLineEdit* FCaption = nullptr;
  QListWidget* FImages = nullptr;
  QLabel* FView = nullptr;
  QLabel* FDropLabel = nullptr;
  QLabel* FImageParams = nullptr;
  QPlainTextEdit* FComment = nullptr;
  QProgressBar* FProgress = nullptr;
  QLabel* FStatus = nullptr;
  TebButtons* FButtons = nullptr;
};

}  // namespace halyard
