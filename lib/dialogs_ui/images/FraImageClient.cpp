// The image-server client frame: filters, procedure list, thumbnails and the ticked images.
#include "dialogs_ui/images/FraImageClient.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ImageServerConfig.h"
#include "controls_ui/UebControlState.h"
#include "core/FailureKit.h"
#include "core/FormatSettings.h"
#include "core/FrameworkLog.h"
#include "core/UserMessages.h"
#include "core/ebLogIntf.h"
#include "dialogs_ui/images/ImageClientModel.h"
#include "dialogs_ui/images/ImageLoaderModel.h"
#include "dialogs_ui/images/fSetLIstViewColumns.h"
#include "hl7/types/HL7DateTime.h"
#include "htmlview_ui/HTMLView.h"
#include "ui/PlainText.h"
#include "ui/ebMainThreadDispatcher.h"
#include "ui/placement/BringForward.h"

namespace halyard {

namespace {

// Lets the user pick images from an image server. Filter choices run down a chain of requests
// (rooms, doctors, exam dates, procedures, procedure list), the current row's image identifiers
// become thumbnail HTML, and the viewer's requests for pictures start downloads whose results are
// kept by identifier. Two flags, FFilling and FLoadingProcedureList, keep widget signals from
// starting further requests while the code itself changes the widgets. Each new image list gets a
// fresh link and download queue. Host and port have to be set before init(), which loads the lists
// and the stored settings.
TRef<IImageClientConfig> ImageClientSettings() {
  return FrameworkConfig()->ImageClientConfig();
}

// Selects the item reading `text`, else the first; no item leaves no selection.
void SelectText(QComboBox* combo, const std::string& text) {
  const int found = combo->findText(QString::fromStdString(text));
  combo->setCurrentIndex(found >= 0 ? found : (combo->count() > 0 ? 0 : -1));
}

std::string ComboText(const QComboBox* combo) {
  return combo->currentIndex() >= 0 ? combo->currentText().toStdString() : std::string();
}

// A scoped fetch of the control state: fetching while it lives, also when the fetch raises.
class TImageClientFetch {
 public:
  // The end of the scope sets istNone outright instead of restoring the earlier state, so these
  // scopes have to follow one another and not nest. A null state is allowed and makes the scope do
  // nothing.
  explicit TImageClientFetch(TebControlState* state) : FState(state) {
    if (FState) FState->SetState(istFetching);
  }
  ~TImageClientFetch() {
    if (FState) FState->SetState(istNone);
  }
  // A copy would end the fetching state early, when the first of the two is destroyed.
  TImageClientFetch(const TImageClientFetch&) = delete;
  TImageClientFetch& operator=(const TImageClientFetch&) = delete;

 private:
  TebControlState* FState;
};

}  // namespace

// ClearImageList() writes to the viewer and the text page, so the form has to exist first. It also
// creates the first link and queue.
TebImageClientFrame::TebImageClientFrame(QWidget* parent) : QWidget(parent) {
  BuildForm();
  ClearImageList();
}

// The link goes down before the queue is cancelled, so a download finishing in between no longer
// calls into the frame. The settings are read from child widgets, which still exist here because
// QWidget deletes them only after this body. An exception leaving a destructor would end the
// program, hence the wrapper.
TebImageClientFrame::~TebImageClientFrame() {
  if (FLink) FLink->FormGoingDown();
  if (FQueue) FQueue->Cancel();
  RunWithoutRaising("TebImageClientFrame", [&] { SaveSettings(); });
}

void TebImageClientFrame::BuildForm() {
  auto* layout = new QVBoxLayout(this);
  auto* filters = new QHBoxLayout;
  auto combo = [&](const char* name, const char* label) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    // Sizing by a fixed ten characters keeps a long entry from the server from widening the whole
    // filter bar.
    box->setMinimumContentsLength(10);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    filters->addWidget(NewPlainLabel(label, this));
    filters->addWidget(box, 1);
    return box;
  };
  FReported = combo("cbxReported", "Status");
  FReported->addItems({"Unreported", "Reported", "ALL"});
  FReported->setCurrentIndex(0);
  FRooms = combo("cbxRooms", "Room");
  FDoctors = combo("cbxDoctor", "Doctor");
  FExamDates = combo("cbxExamDate", "Exam date");
  FProcedures = combo("cbxMedicalProcedure", "Procedure");
  auto* refresh = new QPushButton("&Refresh (F5)", this);
  filters->addWidget(refresh);
  auto* config = new QToolButton(this);
  config->setText("Config");
  config->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(config);
  QMenu* server = menu->addMenu("Server");
  connect(server->addAction("Reconnect"), &QAction::triggered, this,
          [this] { ConnectToServer(ctReset); });
  connect(server->addAction("Select Another Server"), &QAction::triggered, this,
          [this] { ConnectToServer(ctChoose); });
  connect(menu->addAction("Reset Columns"), &QAction::triggered, this, [this] {
    for (int column = 0; column < FModel->columnCount(); ++column) FList->showColumn(column);
  });
  connect(menu->addAction("Columns"), &QAction::triggered, this, [this] { ShowColumns(); });
  FPreviewImage = menu->addAction("Preview Image");
  FPreviewImage->setCheckable(true);
  FPreviewImage->setChecked(true);
  QAction* refreshAll = menu->addAction("Refresh ");
  refreshAll->setShortcut(Qt::Key_F5);
  // The frame holds the action as well as the menu, so F5 works without the menu being opened.
  addAction(refreshAll);
  connect(refreshAll, &QAction::triggered, this, [this] { Guarded([this] { RefreshRooms(); }); });
  FTextView = menu->addAction("Text View");
  FTextView->setCheckable(true);
  // The page numbers follow the order of the addWidget calls on FPages below: 0 is the viewer, 1
  // the text.
  connect(FTextView, &QAction::toggled, this,
          [this](bool on) { FPages->setCurrentIndex(on ? 1 : 0); });
  config->setMenu(menu);
  filters->addWidget(config);
  layout->addLayout(filters);

  auto* split = new QSplitter(Qt::Vertical, this);
  FList = new QTableView(split);
  FList->setObjectName("lstProcedures");
  // The column order comes from ProcedureListColumns(); the cells appended in
  // RefreshProcedureList() have to keep the same order, with the key in column 0.
  FModel = new QStandardItemModel(0, static_cast<int>(ProcedureListColumns().size()), FList);
  for (std::size_t column = 0; column < ProcedureListColumns().size(); ++column)
    FModel->setHorizontalHeaderItem(
        static_cast<int>(column),
        new QStandardItem(QString::fromStdString(ProcedureListColumns()[column])));
  FSorted = new QSortFilterProxyModel(FList);
  FSorted->setSourceModel(FModel);
  FList->setModel(FSorted);
  FList->setSelectionBehavior(QAbstractItemView::SelectRows);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FList->verticalHeader()->hide();
  // setModel() gives the view a new selection model, so this connection has to come after it.
  connect(FList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { Guarded([this] { ShowCurrentProcedure(); }); });

  auto* thumbs = new QWidget(split);
  auto* thumbLayout = new QVBoxLayout(thumbs);
  thumbLayout->setContentsMargins(0, 0, 0, 0);
  auto* thumbBar = new QHBoxLayout;
  auto* checkAll = new QPushButton("Check All", thumbs);
  checkAll->setObjectName("btnCheckImages");
  auto* uncheckAll = new QPushButton("Uncheck All", thumbs);
  uncheckAll->setObjectName("btnUncheckImages");
  connect(checkAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
  connect(uncheckAll, &QPushButton::clicked, this, [this] { CheckAll(false); });
  FImageWidth = new QSlider(Qt::Horizontal, thumbs);
  FImageWidth->setObjectName("tbrImageWidth");
  FImageWidth->setRange(70, 800);
  FImageWidth->setTickInterval(10);
  FImageWidth->setTickPosition(QSlider::TicksBelow);
  FImageWidth->setValue(250);
  // Connected after the initial value is set: SetImageSize() rebuilds the thumbnails and needs
  // FViewer, which is created further down.
  connect(FImageWidth, &QSlider::valueChanged, this, [this](int value) { SetImageSize(value); });
  thumbBar->addWidget(checkAll);
  thumbBar->addWidget(uncheckAll);
  thumbBar->addWidget(NewPlainLabel("Size", thumbs));
  thumbBar->addWidget(FImageWidth, 1);
  thumbLayout->addLayout(thumbBar);
  FPages = new QStackedWidget(thumbs);
  FViewer = new THTMLView(FPages);
  FViewer->SetDefaultFontFamily("Tahoma");
  // Called by the viewer for each picture it wants. Received images are answered from FImages;
  // otherwise the download is started and nullopt returned, and the picture follows through
  // ImageArrived().
  FViewer->SetImageProvider([this](const std::string& name) -> std::optional<QByteArray> {
    // The identifier is the part after the first '=': "x=42" gives "42". Without a '=', npos + 1
    // wraps to 0 and the whole name is used.
    const std::string id = name.substr(name.find('=') + 1);
    const auto found = FImages.find(id);
    if (found != FImages.end()) return QByteArray::fromStdString(found->second);
    // Every rebuild makes the viewer ask again, so FRequested lets each name start one download
    // per list. ClearImageList() empties it.
    if (FQueue && FRequested.insert(name).second) FQueue->Start(id, name);
    return std::nullopt;
  });
  // The rest of the link after the preview prefix is the image identifier. Links without that
  // prefix do nothing here.
  FViewer->SetLinkHandler([this](const std::string& link) {
    if (link.rfind(kThumbnailPreviewLink, 0) == 0)
      Preview(link.substr(std::string(kThumbnailPreviewLink).size()));
  });
  FText = new QPlainTextEdit(FPages);
  FText->setReadOnly(true);
  FPages->addWidget(FViewer);
  FPages->addWidget(FText);
  thumbLayout->addWidget(FPages, 1);
  split->addWidget(FList);
  split->addWidget(thumbs);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);

  auto* bottom = new QHBoxLayout;
  FProgress = new QProgressBar(this);
  FProgress->setTextVisible(false);
  FOK = new QPushButton("OK", this);
  FCancel = new QPushButton("Cancel", this);
  connect(FOK, &QPushButton::clicked, this, [this] { PressOK(); });
  connect(FCancel, &QPushButton::clicked, this, [this] { PressCancel(); });
  bottom->addWidget(FProgress, 1);
  bottom->addWidget(FOK);
  bottom->addWidget(FCancel);
  layout->addLayout(bottom);
  FStatusBar = new QStatusBar(this);
  FStatusBar->setSizeGripEnabled(false);
  layout->addWidget(FStatusBar);

  // The filter signals are connected last, so filling and selecting the status entries above
  // starts no request. The FFilling test matters later: FillCombo() and LoadSettings() change the
  // selection themselves, and without it each such change would start its own chain.
  connect(FRooms, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling) Guarded([this] { RefreshDoctors(); });
  });
  connect(FDoctors, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling) Guarded([this] { RefreshExamDates(); });
  });
  connect(FExamDates, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling) Guarded([this] { RefreshProcedures(); });
  });
  connect(FProcedures, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling) Guarded([this] { RefreshProcedureList(); });
  });
  connect(FReported, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling)
      Guarded([this] {
        // The list follows the new status first; the chain from RefreshRooms() then renews the
        // filters and ends by loading the list again. If the first request raises, the chain isn't
        // started.
        RefreshProcedureList();
        RefreshRooms();
      });
  });
  connect(refresh, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      FViewer->SetHTML("");
      RefreshProcedureList();
    });
  });
}

void TebImageClientFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The rows hold as many thumbnails as the new width takes.
  if (!FIDs.empty()) RebuildThumbnails();
}

// Slots go through here because Qt doesn't support exceptions leaving a handler into its event
// loop. Callers continue after a reported failure, so steps that depend on success belong inside
// the call.
void TebImageClientFrame::Guarded(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& e) {
    ShowMessageBox(TMsgDlgType::mtError, e.Message());
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
}

// The state isn't owned and is used by every fetch, so it has to outlive them or be replaced by
// null. Each call with a state appends the controls again.
void TebImageClientFrame::SetebControlState(TebControlState* state) {
  FControlState = state;
  if (!state) return;
  for (QWidget* control : std::initializer_list<QWidget*>{FRooms, FDoctors, FExamDates, FProcedures,
                                                          FReported, FOK, FCancel})
    state->Controls().emplace_back(control);
}

// Built anew for each use, so a changed host or port applies from the next request on, while a
// client already copied into a download queue keeps the old server.
TImageServerClient TebImageClientFrame::Client() const {
  return TImageServerClient(FHost, FPort, ImageClientUsesHTTPS());
}

std::string TebImageClientFrame::Query() const {
  // The values are positional and not in screen order: room, doctor, procedure, status, exam date.
  const TImageQueryFilters filters{ComboText(FRooms), ComboText(FDoctors), ComboText(FProcedures),
                                   ComboText(FReported), ComboText(FExamDates)};
  const std::string query = BuildImageQuery(filters, FormatSettings());
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(4, "PARAMS", query);
  return query;
}

void TebImageClientFrame::FillCombo(QComboBox* combo, const std::string& requestName) {
  TImageClientFetch fetch(FControlState);
  const std::string remembered = ComboText(combo);
  // The request and the date conversion come before the combo is touched, so a failure leaves the
  // old items in place and FFilling false. The query is also built from the combo's own current
  // text, which clear() would lose.
  std::vector<std::string> items = Client().List(requestName, Query());
  if (combo == FExamDates) items = ExamDatesForDisplay(items, FormatSettings());
  FFilling = true;
  combo->clear();
  for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
  // The earlier choice survives a refresh if the server still lists it: with "B" chosen and "A",
  // "B" returned, index 1 is selected; if "B" is gone, index 0.
  SelectText(combo, remembered);
  FFilling = false;
}

// Each step of the chain fills one combo and calls the next, so a later query already carries the
// selections made before it. An exception stops the chain, leaving the lower combos as they were.
void TebImageClientFrame::RefreshRooms() {
  FillCombo(FRooms, "rooms");
  RefreshDoctors();
}

void TebImageClientFrame::RefreshDoctors() {
  FillCombo(FDoctors, "doctors");
  RefreshExamDates();
}

void TebImageClientFrame::RefreshExamDates() {
  FillCombo(FExamDates, "examdates");
  RefreshProcedures();
}

void TebImageClientFrame::RefreshProcedures() {
  FillCombo(FProcedures, "medicalprocedures");
  RefreshProcedureList();
}

void TebImageClientFrame::RefreshProcedureList() {
  // Removing and adding rows can move the current row, and its signal would make
  // ShowCurrentProcedure() fetch images for a half-built table. Both ways out of the block reset
  // the flag, since a stuck one would block every later image list.
  FLoadingProcedureList = true;
  try {
    TImageClientFetch fetch(FControlState);
    // Fetched before anything is removed, so a failed request leaves the old rows and thumbnails
    // standing.
    const std::vector<TImageProcedure> procedures = Client().ProcedureList(Query());
    FModel->removeRows(0, FModel->rowCount());
    ClearImageList();
    FProcedureRows = procedures;
    for (const TImageProcedure& procedure : procedures) {
      QList<QStandardItem*> row;
      auto text = [&row](const std::string& value) {
        row.append(new QStandardItem(QString::fromStdString(value)));
      };
      auto* key = new QStandardItem;
      // The key keeps its own type in the model instead of being stored as text; CurrentKey()
      // converts it when reading.
      key->setData(procedure.Key, Qt::DisplayRole);
      row.append(key);
      text(procedure.Room);
      text(procedure.Clinic);
      text(procedure.Doctor);
      // The exam date in the locale's form; one that is no date is shown as sent.
      const std::vector<std::string> shown = [&] {
        try {
          return ExamDatesForDisplay({procedure.ExamDate}, FormatSettings());
        } catch (const Exception&) {
          return std::vector<std::string>{"", procedure.ExamDate};
        }
      }();
      // The date is read from the end of the list, where the fallback puts it too, after an empty
      // entry.
      text(shown.back());
      text(procedure.ExamTime);
      text(procedure.Procedure);
      text(procedure.PatientName);
      text(procedure.PatientDOB);
      text(procedure.Patient());
      FModel->appendRow(row);
    }
    // Forgetting the last URL makes the next ShowCurrentProcedure() fetch again even if the same
    // procedure becomes current.
    FLastListCommand.clear();
  } catch (...) {
    FLoadingProcedureList = false;
    throw;
  }
  FLoadingProcedureList = false;
  // The last row becomes current: with 5 rows, row 4. This has to follow the reset of the flag, or
  // the signal it sends would be ignored.
  if (FSorted->rowCount() > 0) FList->setCurrentIndex(FSorted->index(FSorted->rowCount() - 1, 0));
  // Usually the signal has already loaded the images and the URL comparison ends this call at
  // once. It is needed for an empty table, where no row becomes current and the thumbnails are
  // cleared instead.
  ShowCurrentProcedure();
}

// Reads column 0 of the current row whichever cell is current. The view's rows belong to the
// sorting proxy, so the key is looked up there and not in FModel. Empty when no row is current.
std::string TebImageClientFrame::CurrentKey() const {
  const QModelIndex current = FList->currentIndex();
  if (!current.isValid()) return {};
  return FSorted->index(current.row(), 0).data().toString().toStdString();
}

void TebImageClientFrame::ShowCurrentProcedure() {
  if (FLoadingProcedureList) return;
  const std::string key = CurrentKey();
  if (key.empty()) {
    ClearImageList();
    return;
  }
  const TImageServerClient client = Client();
  const std::string url = client.ImageListURL(key);
  // The selection signal and the direct call from RefreshProcedureList() can both arrive for one
  // procedure; the second stops here and keeps the ticks and received images.
  if (url == FLastListCommand) return;
  ClearImageList();
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(4, "URL", url);
  TImageClientFetch fetch(FControlState);
  const std::vector<std::string> ids = client.ImageList(key);
  ShowImageList(ids);
  // Recorded last, so a request that raised doesn't count as shown and the same procedure can be
  // asked for again.
  FLastListCommand = url;
}

void TebImageClientFrame::ClearImageList() {
  // A new link for every list: downloads of the list shown before reach nothing.
  if (FLink) FLink->FormGoingDown();
  if (FQueue) FQueue->Cancel();
  FLink = MakeRef<TNotifyObject>([this](TImageDownload& download) { ImageArrived(download); });
  FQueue = MakeRef<TImageDownloadQueue>(
      FLink,
      [client = Client()](const std::string& name) {
        return client.FetchImage(client.BaseURL() + name);
      },
      std::make_unique<TQtMainThreadDispatcher>());
  FImages.clear();
  FRequested.clear();
  FIDs.clear();
  // With no identifier marked as unticked, a new list starts with all its images ticked.
  FUnticked.clear();
  FViewer->SetHTML("");
  FText->clear();
}

void TebImageClientFrame::ShowImageList(const std::vector<std::string>& ids) {
  FIDs = ids;
  // A range of 0 to 0 would turn the Qt progress bar into a busy indicator, so an empty list gets
  // a maximum of 1.
  FProgress->setRange(0, std::max<int>(1, static_cast<int>(ids.size())));
  FProgress->setValue(0);
  RebuildThumbnails();
}

void TebImageClientFrame::RebuildThumbnails() {
  // The boxes live in the document that SetHTML() is about to replace, so their state is read
  // first and carried over in FUnticked. With images 1, 2, 3 and box 2 cleared, the set becomes
  // {2} and the new page shows the same ticks.
  const std::set<std::string> ticked = TickedIdentifiers();
  // On the first build of a list the page has no boxes yet. Reading that as "nothing ticked" would
  // untick every image, so FUnticked is left as it is.
  if (!FViewer->Document().Controls().empty()) {
    FUnticked.clear();
    for (const std::string& id : FIDs)
      if (ticked.count(id) == 0) FUnticked.insert(id);
  }
  const std::string html =
      BuildThumbnailHTML(std::string(), FIDs, FImageSize, FViewer->viewport()->width(), FUnticked);
  FViewer->SetHTML(FIDs.empty() ? std::string() : html);
  FText->setPlainText(QString::fromStdString(html));
}

// Counts distinct images only, because emplace refuses an identifier already held. With three
// images the bar goes 1, 2 and then back to 0 once the third is in. A failed download is dropped,
// and its name stays in FRequested.
void TebImageClientFrame::ImageArrived(TImageDownload& download) {
  if (!download.Succeeded) return;
  if (FImages.emplace(download.ID, download.Image).second) {
    FProgress->setValue(static_cast<int>(FImages.size()));
    if (FImages.size() >= FIDs.size()) FProgress->setValue(0);
  }
  FViewer->ImageArrived(download.URL, QByteArray::fromStdString(download.Image));
}

std::set<std::string> TebImageClientFrame::TickedIdentifiers() const {
  std::set<std::string> ticked;
  const auto& controls = FViewer->Document().Controls();
  for (std::size_t index = 0; index < controls.size(); ++index) {
    // The document supplies the number of controls, while the current tick comes from the viewer's
    // ControlState() under the same index.
    const THTMLFormControl& control = FViewer->ControlState(index);
    if (control.Type == THTMLFormControl::TType::CheckBox && control.Checked &&
        control.Name.rfind("chk", 0) == 0)
      ticked.insert(control.Name.substr(3));
  }
  return ticked;
}

// Builds the page directly. RebuildThumbnails() would first read the old boxes back into FUnticked
// and so undo the change made here.
void TebImageClientFrame::CheckAll(bool ticked) {
  FUnticked.clear();
  if (!ticked) FUnticked.insert(FIDs.begin(), FIDs.end());
  const std::string html =
      BuildThumbnailHTML(std::string(), FIDs, FImageSize, FViewer->viewport()->width(), FUnticked);
  FViewer->SetHTML(FIDs.empty() ? std::string() : html);
}

void TebImageClientFrame::SetImageSize(int size) {
  FImageSize = size;
  if (FImageWidth->value() != size) {
    // A size set from code moves the slider too; without the blocker its valueChanged would call
    // this method a second time. When the slider itself is the caller, the values already match.
    const QSignalBlocker blocker(FImageWidth);
    FImageWidth->setValue(size);
  }
  RebuildThumbnails();
}

TRef<IHL7ImageList> TebImageClientFrame::HL7ImageList() {
  // Ticks and images are taken as they stand at the call, so an image still downloading isn't in
  // FImages yet. The result is kept and passed in again next time.
  FHL7ImageList = TickedImages(FImages, TickedIdentifiers(), NowAsHL7TS(5, true), FHL7ImageList);
  return FHL7ImageList;
}

// A failed report is shown but doesn't stop the OK. Downloads are cut off before the handler runs,
// so no late image changes the frame under it, and the link stays down until the next
// ClearImageList(). The handler comes last, with nothing touching the frame after it.
void TebImageClientFrame::PressOK() {
  Guarded([this] { Client().ReportRecord(CurrentKey()); });
  if (FLink) FLink->FormGoingDown();
  if (FQueue) FQueue->Cancel();
  if (FOnOK) FOnOK();
}

// Ends the downloads in the same order as PressOK(), but reports nothing to the server.
void TebImageClientFrame::PressCancel() {
  if (FLink) FLink->FormGoingDown();
  if (FQueue) FQueue->Cancel();
  if (FOnCancel) FOnCancel();
}

void TebImageClientFrame::Preview(const std::string& id) {
  if (!FPreviewImage->isChecked()) return;
  const auto found = FImages.find(id);
  // A click on a thumbnail whose image hasn't arrived does nothing.
  if (found == FImages.end()) return;
  const bool first = FImageViewer == nullptr;
  // One preview window is created on first use, owned by the frame and reused for later images.
  if (first) FImageViewer = new TfrmImageViewer(this);
  FImageViewer->setWindowTitle(QString::fromStdString(Client().ImageURL(id)));
  FImageViewer->ShowImage(DecodePicture(found->second), first);
}

void TebImageClientFrame::ShowStatus(int index, const std::string& text) {
  // Adds panels until the index exists: index 2 on an empty bar creates 0, 1 and 2. The index must
  // not be negative.
  while (static_cast<int>(FStatusPanels.size()) <= index) {
    auto* panel = NewPlainLabel(FStatusBar);
    FStatusBar->addWidget(panel);
    FStatusPanels.push_back(panel);
  }
  FStatusPanels[static_cast<std::size_t>(index)]->setText(
      QString::fromStdString("  " + text + "   "));
}

void TebImageClientFrame::ShowColumns() {
  TfrmColumnAdjuster chooser(this);
  chooser.Execute(*FList->horizontalHeader());
}

// Selects among entries already present, so the combos have to be filled before this runs.
// FFilling mutes the five selections; the caller loads the list once afterwards.
void TebImageClientFrame::LoadSettings() {
  TRef<IImageClientConfig> settings = ImageClientSettings();
  FFilling = true;
  SelectText(FReported, settings->GetReported());
  SelectText(FRooms, settings->GetRoom());
  SelectText(FDoctors, settings->GetDoctors());
  SelectText(FExamDates, settings->GetExamDate());
  SelectText(FProcedures, settings->GetMedicalProcedure());
  FFilling = false;
  const std::size_t columns = ProcedureListColumns().size();
  const std::vector<bool> visible = ReadColumnVisibility(settings->GetColumnVisibility(), columns);
  const std::vector<int> widths = ReadColumnWidths(settings->GetColumnWidths(), columns);
  for (std::size_t column = 0; column < columns; ++column) {
    FList->setColumnHidden(static_cast<int>(column), !visible[column]);
    // The stored widths count characters.
    if (widths[column] > 0)
      FList->setColumnWidth(static_cast<int>(column),
                            widths[column] * FList->fontMetrics().averageCharWidth() + 8);
  }
  SetImageSize(settings->GetImageWidth());
}

void TebImageClientFrame::SaveSettings() {
  TRef<IImageClientConfig> settings = ImageClientSettings();
  settings->SetReported(ComboText(FReported));
  settings->SetRoom(ComboText(FRooms));
  settings->SetDoctors(ComboText(FDoctors));
  settings->SetExamDate(ComboText(FExamDates));
  settings->SetMedicalProcedure(ComboText(FProcedures));
  std::vector<bool> visible;
  std::vector<int> widths;
  // At least 1, because it is the divisor below.
  const int charWidth = std::max(1, FList->fontMetrics().averageCharWidth());
  for (int column = 0; column < FModel->columnCount(); ++column) {
    visible.push_back(!FList->isColumnHidden(column));
    widths.push_back(std::max(1, (FList->columnWidth(column) - 8) / charWidth));
  }
  settings->SetColumnVisibility(WriteColumnVisibility(visible));
  settings->SetColumnWidths(WriteColumnWidths(widths));
  settings->SetImageWidth(FImageWidth->value());
}

void TebImageClientFrame::init() {
  try {
    // The order matters: the combos need entries before the stored choices can be selected, and
    // the list is then loaded again because those choices were made without signals. An Exception
    // in any step skips the rest, including the status text.
    RefreshRooms();
    LoadSettings();
    RefreshProcedureList();
    // The server in use, as the discoverer describes it, shown before any image is taken.
    ShowStatus(0, kImageServerPrefix + Client().ServerName() + " (" + FHost + ":" +
                      std::to_string(FPort) + ")");
  } catch (const Exception& e) {
    ShowMessageBox(TMsgDlgType::mtError, std::string(kInitializationProblem) + "\r" + e.Message());
  }
}

void TebImageClientFrame::ConnectToServer(TebImageServerDiscovererConnectType connectType) {
  QWidget* form = window();
  const Qt::WindowFlags flags = form->windowFlags();
  const bool onTop = flags.testFlag(Qt::WindowStaysOnTopHint);
  // The discovery dialogs must be able to appear above the form, which stays where it is.
  if (onTop) SetStaysOnTop(*form, false);
  Guarded([&] {
    TRef<IImageServerDiscoverer> discoverer = ImageServerDiscoverer();
    discoverer->Execute(kImageServerDiscoveryPort, connectType);
    // Reached only if the discovery didn't raise; otherwise the former host and port stay in use.
    FHost = discoverer->Host();
    FPort = discoverer->Port();
    TRef<IImageClientConfig> settings = ImageClientSettings();
    settings->SetRememberServer(discoverer->RememberChoice());
    // The stored address is the discoverer's remembered one, which is read separately from the
    // host and port used now.
    settings->SetServerPort(discoverer->RememberedPort());
    settings->SetServerIP(discoverer->RememberedHost());
  });
  // Guarded() has already dealt with a reported failure, so the form gets its topmost flag back
  // then too, and init() reloads from whichever server is now set.
  if (onTop) SetStaysOnTop(*form, true);
  init();
}

}  // namespace halyard
