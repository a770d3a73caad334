// The image-server client frame: the procedures an image server holds, filtered by status, room,
// doctor, exam date and procedure, the current procedure's images as ticked thumbnails, and the
// ticked ones handed back as an image list.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "images/HL7ImageList.h"
#include "images/ImageDownloads.h"
#include "images/ImageServerClient.h"
#include "images/uImageServerDiscoverer.h"

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSortFilterProxyModel;
class QStackedWidget;
class QStandardItemModel;
class QStatusBar;
class QTableView;

namespace halyard {

class TebControlState;
class TfrmImageViewer;
class THTMLView;

class TebImageClientFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TebImageClientFrame(QWidget* parent = nullptr);
  ~TebImageClientFrame() override;

  std::string Host() const { return FHost; }
  void SetHost(const std::string& value) { FHost = value; }
  int Port() const { return FPort; }
  void SetPort(int value) { FPort = value; }
  // Registers the filter combos and the OK and Cancel buttons, disabled while a list is fetched.
  void SetebControlState(TebControlState* state);
  void SetOnOK(std::function<void()> event) { FOnOK = std::move(event); }
  void SetOnCancel(std::function<void()> event) { FOnCancel = std::move(event); }
  int ImageSize() const { return FImageSize; }

  // Fills the lists and shows the server in use; a failure is shown as "INITIALIZATION PROBLEM".
  void init();
  // The ticked images, in identifier order, into the list set (a new one when none).
  TRef<IHL7ImageList> HL7ImageList();
  void SetHL7ImageList(const TRef<IHL7ImageList>& list) { FHL7ImageList = list; }

  // The actions of the frame's controls.
  void RefreshRooms();
  void RefreshProcedureList();
  void CheckAll(bool ticked);
  void SetImageSize(int size);
  void PressOK();
  void PressCancel();
  void ConnectToServer(TebImageServerDiscovererConnectType connectType);

  // What the window shows, for tests.
  QComboBox* Rooms() const { return FRooms; }
  QComboBox* Doctors() const { return FDoctors; }
  QComboBox* ExamDates() const { return FExamDates; }
  QComboBox* MedicalProcedures() const { return FProcedures; }
  QComboBox* Reported() const { return FReported; }
  QTableView* ProcedureList() const { return FList; }
  THTMLView* Viewer() const { return FViewer; }
  QStatusBar* StatusBar() const { return FStatusBar; }
  std::size_t ImagesReceived() const { return FImages.size(); }
  const std::vector<std::string>& ShownIdentifiers() const { return FIDs; }
  // The identifiers whose tick box is ticked.
  std::set<std::string> TickedIdentifiers() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildForm();
  TImageServerClient Client() const;
  std::string Query() const;
  void FillCombo(QComboBox* combo, const std::string& requestName);
  void RefreshDoctors();
  void RefreshExamDates();
  void RefreshProcedures();
  void ShowCurrentProcedure();
  void ShowImageList(const std::vector<std::string>& ids);
  void RebuildThumbnails();
  void ClearImageList();
  void ImageArrived(TImageDownload& download);
  void Preview(const std::string& id);
  void ShowStatus(int index, const std::string& text);
  void ShowColumns();
  void LoadSettings();
  void SaveSettings();
  std::string CurrentKey() const;
  // Runs `call`, showing its failure in the standard error box.
  void Guarded(const std::function<void()>& call);

  std::string FHost;
  int FPort = 0;
  TebControlState* FControlState = nullptr;
  std::function<void()> FOnOK;
  std::function<void()> FOnCancel;
  TRef<IHL7ImageList> FHL7ImageList;
  std::string FLastListCommand;
  std::vector<std::string> FIDs;
  std::set<std::string> FUnticked;
  std::map<std::string, std::string> FImages;
  std::set<std::string> FRequested;
  TRef<TNotifyObject> FLink;
  TRef<TImageDownloadQueue> FQueue;
  int FImageSize = 150;
  bool FLoadingProcedureList = false;
  bool FFilling = false;
  std::vector<TImageProcedure> FProcedureRows;

  QComboBox* FReported = nullptr;
  QComboBox* FRooms = nullptr;
  QComboBox* FDoctors = nullptr;
  QComboBox* FExamDates = nullptr;
  QComboBox* FProcedures = nullptr;
  QTableView* FList = nullptr;
  QStandardItemModel* FModel = nullptr;
  QSortFilterProxyModel* FSorted = nullptr;
  QSlider* FImageWidth = nullptr;
  QStackedWidget* FPages = nullptr;
  THTMLView* FViewer = nullptr;
  QPlainTextEdit* FText = nullptr;
  QProgressBar* FProgress = nullptr;
  QPushButton* FOK = nullptr;
  QPushButton* FCancel = nullptr;
  QStatusBar* FStatusBar = nullptr;
  std::vector<QLabel*> FStatusPanels;
  QAction* FPreviewImage = nullptr;
  QAction* FTextView = nullptr;
  TfrmImageViewer* FImageViewer = nullptr;
};

}  // namespace halyard
