#include "dialogs_ui/lookups/DoctorLookup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "dialogs_ui/DialogActions.h"
#include "dialogs_ui/lookups/ThreadedExchange.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IERRGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

constexpr const char* kDoctorFormName = "frmDoctorLKU";
constexpr const char* kDoctorEditHint =
    "Type in 'Surname' , a space and 'Firstname' then press Enter to lookup doctor";
constexpr const char* kDoctorListHint =
    "Results of Search are shown here, press enter to select,  ESC to abort - Press Right Arrow "
    "for details";

}  // namespace

void DoctorQueryParams(const std::string& searchText, TStringList& params) {
  const auto blank = searchText.find(' ');
  const std::string surname = Trim(searchText.substr(0, blank));
  const std::string firstName =
      blank == std::string::npos ? std::string() : Trim(searchText.substr(blank + 1));
  if (!surname.empty()) params.Add("SURNAME=" + surname);
  if (!firstName.empty()) params.Add("FIRSTNAME=" + firstName);
}

bool VisitDoctorReply(THL7MsgTranslator& reply,
                      const std::function<void(const std::string& caption,
                                               const std::string& providerNumber)>& addRow) {
  bool sawRDT = false;
  for (std::int32_t index = 0; index < reply.GetCount(); ++index) {
    const std::string name = reply.GetSegmentName(index);
    if (name == "RDT") {
      sawRDT = true;
      const TRef<IRDT> rdt = Supports<IRDT>(reply.GetSegment(index));
      auto column = [&rdt](int number) {
        return number < rdt->GetField_Count() ? rdt->GetField_Value(number) : std::string();
      };
      addRow(column(dcSurname) + ", " + column(dcFirstName), column(dcProviderNumber));
    } else if (name == "ERR") {
      const TRef<IERR> err = Supports<IERR>(reply.GetSegment(index));
      throw Exception(err->GetError_Code(0)->GetCodeIdentifyingError()->GetText());
    }
  }
  return sawRDT;
}

TfrmDoctorLKU::TfrmDoctorLKU(QWidget* parent)
    : QDialog(parent),
      FVQQGenerate(std::make_unique<TdmVQQ>()),
      FExchange(std::make_unique<TThreadedExchange>()) {
  setObjectName(kDoctorFormName);
  setWindowTitle(kDoctorLookupCaption);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  auto* label = NewPlainLabel("Surname <space> Firstname <Return>", this);
  FEdit1 = new QLineEdit(this);
  FEdit1->setObjectName("Edit1");
  FEdit1->setToolTip(AsPlainText(kDoctorEditHint));
  FbtnLookup = new QPushButton("Lookup", this);
  FbtnLookup->setToolTip("Search Doctor");
  FbtnLookup->setAutoDefault(false);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(FEdit1, 1);
  searchRow->addWidget(FbtnLookup);

  FlvDoctors = new QTreeView(this);
  FlvDoctors->setObjectName("lvDoctors");
  FlvDoctors->setToolTip(AsPlainText(kDoctorListHint));
  FModel = new QStandardItemModel(0, 2, this);
  FModel->setHorizontalHeaderLabels({"Name", "Provider Number"});
  FlvDoctors->setModel(FModel);
  FlvDoctors->setRootIsDecorated(false);
  FlvDoctors->setItemsExpandable(false);
  FlvDoctors->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FlvDoctors->setSelectionBehavior(QAbstractItemView::SelectRows);
  FlvDoctors->setSelectionMode(QAbstractItemView::SingleSelection);
  FlvDoctors->setColumnWidth(0, 300);
  FlvDoctors->setColumnWidth(1, 256);

  FButtons = new TebButtons(this);
  FButtons->SetOKButton(true);
  FButtons->SetCancelButton(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(label);
  layout->addLayout(searchRow);
  layout->addWidget(FlvDoctors, 1);
  layout->addWidget(FButtons);
  resize(580, 360);

  connect(FbtnLookup, &QPushButton::clicked, this,
          [this] { ReportedDialogAction([this] { LookupActionExecute(); }); });
  connect(FlvDoctors, &QTreeView::clicked, this, [this] { AcceptFormActionExecute(); });
  connect(FlvDoctors, &QTreeView::doubleClicked, this, [this] { AcceptFormActionExecute(); });
  FButtons->SetOnOKButtonClick([this](TebButtons*) { AcceptFormActionExecute(); });
  FButtons->SetOnCancelButtonClick([this](TebButtons*) { CancelActionExecute(); });
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  FGeometry = std::make_unique<TQtFormGeometry>(*this, kDoctorFormName);
  try {
    if (TRef<IebSettings> settings = Framework()->Settings())
      settings->RestoreForm(*FGeometry);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // Without settings: the default placement.
  }
  // A kept place stays on its screen (a second one too), within the screen's area.
  ResizeWithinScreen(*this, size());
  UpdateActions();
}

TfrmDoctorLKU::~TfrmDoctorLKU() {
  FExchange->Abandon();
  try {
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->SaveForm(*FGeometry);
  } catch (const std::exception&) {
    // The placement is a convenience.
  }
}

bool TfrmDoctorLKU::AcceptFormActionEnabled() const {
  return FHaveResults && !FIsSocketActive &&
         !FlvDoctors->selectionModel()->selectedRows().isEmpty();
}

void TfrmDoctorLKU::UpdateActions() {
  FbtnLookup->setEnabled(LookupActionEnabled());
  FButtons->btnOKButton()->setEnabled(AcceptFormActionEnabled());
}

void TfrmDoctorLKU::ClearList() {
  FModel->removeRows(0, FModel->rowCount());
  FHaveResults = false;
  UpdateActions();
}

void TfrmDoctorLKU::Clear() {
  FEdit1->clear();
  ClearList();
}

void TfrmDoctorLKU::LookupActionExecute() {
  if (FIsSocketActive) return;
  FHaveResults = false;
  const TRef<IInterface> wait = AutoWaitCursor();
  ClearList();
  TStringList params;
  DoctorQueryParams(FEdit1->text().toStdString(), params);
  FVQQGenerate->BuildProvidersQuery(&params);
  ProcessQuery();
}

void TfrmDoctorLKU::ProcessQuery() {
  FIsSocketActive = true;
  FHaveResults = false;
  UpdateActions();
  auto finish = [this] {
    if (FModel->rowCount() == 0) {
      FModel->appendRow(new QStandardItem(kDoctorNoMatches));
      FButtons->btnOKButton()->setDefault(false);
    } else {
      FlvDoctors->setFocus();
      FlvDoctors->selectionModel()->setCurrentIndex(
          FModel->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      FButtons->btnOKButton()->setDefault(true);
    }
    UpdateActions();
  };
  try {
    FExchange->Exchange(*FVQQGenerate, THL7MessageType::mtORU_W, "RDT");
    FResult = FVQQGenerate->AsString();
    FIsSocketActive = false;
    VisitDoctorReply(FVQQGenerate->HL7Decoder(), [this](const std::string& caption,
                                                        const std::string& providerNumber) {
      FHaveResults = true;
      FModel->appendRow({new QStandardItem(QString::fromStdString(caption)),
                         new QStandardItem(QString::fromStdString(providerNumber))});
    });
  } catch (...) {
    FIsSocketActive = false;
    if (FModel->rowCount() > 0) finish();
    UpdateActions();
    throw;
  }
  finish();
}

void TfrmDoctorLKU::AcceptFormActionExecute() {
  if (FHaveResults && !FlvDoctors->selectionModel()->selectedRows().isEmpty() && !FIsSocketActive)
    Acceptform();
}

void TfrmDoctorLKU::Acceptform() {
  const QModelIndexList rows = FlvDoctors->selectionModel()->selectedRows();
  if (!rows.isEmpty() && FHaveResults) {
    FPRAIndex = rows.first().row();
    accept();
  } else {
    reject();
  }
}

void TfrmDoctorLKU::CancelActionExecute() {
  if (FIsSocketActive) {
    FExchange->Abandon();
    FIsSocketActive = false;
    UpdateActions();
    return;
  }
  reject();
}

void TfrmDoctorLKU::done(int result) {
  FExchange->Abandon();
  QDialog::done(result);
}

TRef<IRDT> TfrmDoctorLKU::SelectedRDT() {
  if (FPRAIndex < 0) throw Exception(kNoDoctorSelected);
  THL7MsgTranslator& reply = FVQQGenerate->HL7Decoder();
  int row = 0;
  for (std::int32_t index = 0; index < reply.GetCount(); ++index) {
    if (reply.GetSegmentName(index) != "RDT") continue;
    if (row++ == FPRAIndex) return Supports<IRDT>(reply.GetSegment(index));
  }
  HALYARD_ASSERT(false, "The accepted row has no reply row");
  return nullptr;
}

bool TfrmDoctorLKU::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (watched == FEdit1) {
    if (enter) {
      if (!FEdit1->text().isEmpty() && LookupActionEnabled())
        ReportedDialogAction([this] { LookupActionExecute(); });
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      CancelActionExecute();
      return true;
    }
    return QDialog::eventFilter(watched, event);
  }
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
    return QDialog::eventFilter(watched, event);
  if (key->key() == Qt::Key_Backspace) {
    Clear();
    FEdit1->setFocus();
    return true;
  }
  if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
    AppendSearchLetter(*FEdit1, key->key());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool THL7DoctorLookup::Execute() {
  TfrmDoctorLKU dialog(QApplication::activeWindow());
  FProviderNo.clear();
  FSurname.clear();
  FFirstName.clear();
  if (OnDialogReady) OnDialogReady(dialog);
  BelongToWindow(dialog, DialogOwnerWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  const TRef<IRDT> rdt = dialog.SelectedRDT();
  HALYARD_ASSERT(rdt != nullptr, "No reply row for the chosen doctor");
  auto column = [&rdt](int number) {
    return number < rdt->GetField_Count() ? rdt->GetField_Value(number) : std::string();
  };
  FSurname = column(dcSurname);
  FFirstName = column(dcFirstName);
  FProviderNo = column(dcProviderNumber);
  FSecondName = column(dcSecondName);
  FPrefix = column(dcPrefix);
  FDegree = column(dcDegree);
  FSuffix = column(dcSuffix);
  return true;
}

TRef<IHL7XCN> THL7DoctorLookup::Result() {
  auto xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(FProviderNo);
  xcn->SetFamilyName(FSurname);
  xcn->SetGivenName(FFirstName);
  xcn->SetMiddleName(FSecondName);
  xcn->SetPrefix(FPrefix);
  xcn->SetSuffix(FSuffix);
  xcn->SetDegree(FDegree);
  return xcn;
}

}  // namespace halyard
