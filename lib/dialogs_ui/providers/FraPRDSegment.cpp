#include "dialogs_ui/providers/FraPRDSegment.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>

#include "controls_ui/HL7DateEdit.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/UserMessages.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

constexpr const char* kPRDDateMaximumMask = "YYYYMMDD";
constexpr const char* kPRDDateMinimumMask = "YYYYMM";

TRef<IPRD> NewFreePRD() {
  TRef<IPRD> prd = Supports<IPRD>(THL7ComboBase::SegmentHolder("PRD"));
  HALYARD_ASSERT(static_cast<bool>(prd), "No PRD segment class registered");
  return prd;
}

}  // namespace

const std::array<TPRDRole, 5>& PRDRoles() {
  static const std::array<TPRDRole, 5> roles{{{"Referring Provider", "RP"},
                                              {"Primary Care Provider", "PP"},
                                              {"Consulting Provider", "CP"},
                                              {"Referred to Provider", "RT"},
                                              {"Other", ""}}};
  return roles;
}

int RoleIndexOfCode(const std::string& code) {
  for (int index = 0; index < kPRDOtherRoleIndex; ++index)
    if (SameText(code, PRDRoles()[static_cast<std::size_t>(index)].Code)) return index;
  return kPRDOtherRoleIndex;
}

std::string RoleCodeOfIndex(int index) {
  if (index < 0 || index >= kPRDOtherRoleIndex) return {};
  return PRDRoles()[static_cast<std::size_t>(index)].Code;
}

// ---------------------------------------------------------------------------------------------
// The frame

TfrPRDSegment::TfrPRDSegment(QWidget* parent) : QFrame(parent) {
  setObjectName("frPRDSegment");
  lbProvider = NewPlainLabel("Provider Details:", this);
  lbPKIToken = NewPlainLabel("Provider Roles:", this);
  RzLabel1 = NewPlainLabel("Role Start:", this);
  RzLabel2 = NewPlainLabel("Role End:", this);
  edXCN = new TEditXCN(this);
  edXCN->setObjectName("edXCN");
  edXCN->setToolTip("Use alter button to change");
  edXCN->SetHL7Fieldname("Ordering_Provider");
  const int lines = edXCN->fontMetrics().lineSpacing();
  edXCN->setFixedHeight(2 * lines + 2 * edXCN->frameWidth() + 8);
  XCNEditButton1 = new TXCNEditButton(this);
  XCNEditButton1->SetHL7XCNEdit(edXCN);
  edRoleStart = new THL7DateEdit(this);
  edRoleEnd = new THL7DateEdit(this);
  edRoleStart->setObjectName("edRoleStart");
  edRoleEnd->setObjectName("edRoleEnd");
  for (THL7DateEdit* edit : {edRoleStart, edRoleEnd}) {
    edit->SetHL7MaximumMask(kPRDDateMaximumMask);
    edit->SetHL7MinimumMask(kPRDDateMinimumMask);
    edit->installEventFilter(this);
  }
  edRoles = new QListWidget(this);
  edRoles->setObjectName("edRoles");
  for (const TPRDRole& role : PRDRoles()) {
    auto* item = new QListWidgetItem(QString::fromUtf8(role.Caption), edRoles);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  edRoles->setFixedHeight(edRoles->sizeHintForRow(0) * edRoles->count() +
                          2 * edRoles->frameWidth() + 2);
  connect(edXCN, &QPlainTextEdit::textChanged, this, [this] { edXCNChange(); });
  edXCN->installEventFilter(this);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(lbProvider, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(edXCN, 0, 1, 1, 3);
  layout->addWidget(XCNEditButton1, 0, 4, Qt::AlignTop);
  layout->addWidget(lbPKIToken, 1, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(edRoles, 1, 1, 1, 4);
  layout->addWidget(RzLabel1, 2, 0);
  layout->addWidget(edRoleStart, 2, 1);
  layout->addWidget(RzLabel2, 2, 2, Qt::AlignRight);
  layout->addWidget(edRoleEnd, 2, 3);
  layout->setColumnStretch(1, 1);
  layout->setColumnStretch(3, 1);
}

TRef<IPRD> TfrPRDSegment::PRD() {
  FPRD = PRDAsShown();
  if (edXCN->isValidXCN()) HL7STFCache()->CompletePRD(FPRD);
  return FPRD;
}

TRef<IPRD> TfrPRDSegment::PRDAsShown() const {
  TRef<IPRD> prd = NewFreePRD();
  if (!edXCN->isValidXCN()) return prd;
  AssignXCN(edXCN->XCN(), Supports<IHL7XCN>(prd), THL7Version::hl7v2_3_1);
  WriteRoles(*prd);
  prd->setEffective_Start_Date_of_Role(edRoleStart->HL7DateTime());
  prd->setEffective_End_Date_of_Role(edRoleEnd->HL7DateTime());
  return prd;
}

void TfrPRDSegment::SetPRD(const TRef<IPRD>& value) {
  FPRD = NewFreePRD();
  if (value) AssignPRD(value, FPRD, false, THL7Version::hl7v2_3_1);
  ShowPRD();
}

bool TfrPRDSegment::PRDisValid() const {
  return edXCN->isValidXCN();
}

bool TfrPRDSegment::GetRoleEnabled(const std::string& roleCode) const {
  return edRoles->item(RoleIndexOfCode(roleCode))->checkState() == Qt::Checked;
}

void TfrPRDSegment::SetRoleEnabled(const std::string& roleCode, bool value) {
  edRoles->item(RoleIndexOfCode(roleCode))->setCheckState(value ? Qt::Checked : Qt::Unchecked);
}

void TfrPRDSegment::WriteRoles(IPRD& prd) const {
  const TRef<IHL7CEList> roles = prd.GetRole_List();
  for (std::int32_t index = roles->GetCount() - 1; index >= 0; --index) roles->Delete(index);
  std::int32_t next = 0;
  for (int index = 0; index < edRoles->count(); ++index) {
    if (edRoles->item(index)->checkState() != Qt::Checked) continue;
    const TRef<IHL7CE> role = prd.getRole(next++);
    role->SetIdentifier(RoleCodeOfIndex(index));
    role->SetText(PRDRoles()[static_cast<std::size_t>(index)].Caption);
    role->SetNameOfCodingSystem(kPRDRoleCodingSystem);
  }
}

void TfrPRDSegment::ShowPRD() {
  // The ticks show the PRD's roles only: a tick left from an earlier PRD would come back as a
  // role the PRD never had at the next read.
  for (int index = 0; index < edRoles->count(); ++index)
    edRoles->item(index)->setCheckState(Qt::Unchecked);
  const std::int32_t count = FPRD->Role_count();
  for (std::int32_t index = 0; index < count; ++index)
    edRoles->item(RoleIndexOfCode(FPRD->getRole(index)->GetIdentifier()))
        ->setCheckState(Qt::Checked);
  edXCN->SetXCN(Supports<IHL7XCN>(FPRD));
  const auto show = [](THL7DateEdit& edit, const std::string& value) {
    if (value.empty())
      edit.clear();
    else
      edit.SetHL7DateTime(value);
  };
  show(*edRoleStart, FPRD->getEffective_Start_Date_of_Role());
  show(*edRoleEnd, FPRD->getEffective_End_Date_of_Role());
}

void TfrPRDSegment::CheckDateOnExit(THL7DateEdit& edit) {
  if (edit.text().trimmed().isEmpty()) return;
  const std::string ts = edit.HL7DateTime();
  if (!ts.empty() && HL7DTToDateTime(ts) != kHL7NullDate) return;
  ShowMessageBox(TMsgDlgType::mtInformation, kInvalidDate);
  edit.clear();
}

void TfrPRDSegment::edRoleStartExit() {
  CheckDateOnExit(*edRoleStart);
}

void TfrPRDSegment::edRoleEndExit() {
  CheckDateOnExit(*edRoleEnd);
}

void TfrPRDSegment::edXCNChange() {
  // Clearing empties the text again; the guard keeps that from coming back here.
  if (FClearing || !edXCN->toPlainText().trimmed().isEmpty()) return;
  FClearing = true;
  try {
    edXCN->Clear();
  } catch (...) {
    FClearing = false;
    throw;
  }
  FClearing = false;
}

void TfrPRDSegment::edXCNExit() {
  edXCN->TakeTypedProvider(ProviderByNumber, true);
}

bool TfrPRDSegment::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched == edXCN) {
    // The field's own menu or another window taking the keyboard is no leaving.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
      QPointer<TfrPRDSegment> self(this);
      QMetaObject::invokeMethod(
          this,
          [self] {
            if (self) self->edXCNExit();
          },
          Qt::QueuedConnection);
    }
  }
  if (event->type() == QEvent::FocusOut && (watched == edRoleStart || watched == edRoleEnd)) {
    // Checked once the focus has moved, so that the box does not open inside the focus change.
    QPointer<TfrPRDSegment> self(this);
    const bool start = watched == edRoleStart;
    QMetaObject::invokeMethod(
        this,
        [self, start] {
          if (!self) return;
          if (start)
            self->edRoleStartExit();
          else
            self->edRoleEndExit();
        },
        Qt::QueuedConnection);
  }
  return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The grid row

TebPRDSegmentPanel::TebPRDSegmentPanel(QWidget* parent) : TebFramePanel(parent) {}

void TebPRDSegmentPanel::Initialise() {
  if (FFrame) return;
  FFrame = new TfrPRDSegment(this);
  FFrame->setAutoFillBackground(false);
  FFrame->setPalette(palette());
  FFrame->resize(width(), FFrame->sizeHint().height());
  HostFrame(FFrame);
}

void TebPRDSegmentPanel::ManualFocus() {
  if (FFrame) FFrame->edXCN->setFocus(Qt::OtherFocusReason);
}

void RegisterPRDSegmentPanel() {
  TebControlGrid::RegisterControlPanelClass(
      kPRDSegmentPanelClass, [](QWidget* owner) { return new TebPRDSegmentPanel(owner); });
}

}  // namespace halyard
