/*
 * Shows the order defaults from the order configuration in a scrolling page of grouped controls
 * and writes them back. Load copies the configuration into the controls; Save copies all of them
 * back, but only once Edited is set. The two recipient combos hold positions in FRecipients rather
 * than recipients, so the list and both combos have to be renewed together. Several controls
 * report changes made by code as well as by the user, which is why Load clears Edited as its last
 * step.
 */
#include "config_ui/fraOrderConfigClient.h"

#include <algorithm>
#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "config/GeneralConfig.h"
#include "config/OrderConfig.h"
#include "core/StringList.h"
#include "hl7/types/HL7Validators.h"
#include "hl7client/caches/DLookupTables.h"

namespace halyard {

namespace {

// The position of a text is its button id, which Load and Save cast from and to TConsentDefault.
// Reordering the texts would change the meaning of stored values.
constexpr const char* kOrderConsentItems[] = {"Undefined", "Yes", "No"};
// Tied by position to TFontSizeDefault in the same way. The radios helper reads exactly three
// texts, so a shorter array would be read past its end.
constexpr const char* kOrderFontSizeItems[] = {"Large", "Medium", "Small"};
constexpr int kOrderRecipientRole = Qt::UserRole + 1;

}  // namespace

// Creates the controls first, then the groups that hold them, and connects the remaining signals
// last. The object names are set from the same words as the members, apart from the groups made by
// the second helper, whose names belong to the box while the member keeps the button group.
TfOrderSetupClient::TfOrderSetupClient(QWidget* parent) : TClientConfigFrame(parent) {
  auto check = [this](const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    // clicked is raised by the user and not by setChecked, so Load can set the boxes without
    // marking the page edited. idClicked and activated below behave alike.
    connect(box, &QCheckBox::clicked, this, [this] { SetEdited(true); });
    return box;
  };
  auto radios = [this](const char* name, const char* caption, const char* const* items) {
    auto* box = new QGroupBox(QString::fromLatin1(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    auto* group = new QButtonGroup(box);
    auto* layout = new QHBoxLayout(box);
    for (int i = 0; i < 3; ++i) {
      auto* button = new QRadioButton(QString::fromLatin1(items[i]), box);
      // The explicit id makes checkedId return the index of the text: 0, 1 or 2, or -1 while no
      // button is checked.
      group->addButton(button, i);
      layout->addWidget(button);
    }
    layout->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this, [this] { SetEdited(true); });
    return std::pair{box, group};
  };
  auto recipients = [this](const char* name) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->setMinimumContentsLength(28);
    // The filter sees mouse and key presses before the combo does, which is how eventFilter can
    // clear the choice by keyboard.
    combo->installEventFilter(this);
    connect(combo, &QComboBox::activated, this, [this] { SetEdited(true); });
    return combo;
  };

  cbNehtaPath = check("cbNehtaPath", "NEHTA Path codes");
  cbShowOrderGroupNumber = check("cbShowOrderGroupNumber", "Show Order Group Number");
  cbAddMyHealthRecordProvider =
      check("cbAddMyHealthRecordProvider",
            "Add My Health Record Provider Onto Reports With Patient Consent");
  cbDefaultDoNotSendMyHR =
      check("cbDefaultDoNotSendMyHR", "Do Not Send reports to My Health Record Default");
  cbDefaultDoNotSendMyHR->setToolTip(QStringLiteral(
      "This setting determines whether the \"Do Not Send Reports to My Health Record\" checkbox "
      "on Create Order and Enter Order form is checked by default or not."));
  cbShowOrderImageFirst = check("cbShowOrderImageFirst", "Show Order Image First");
  btnedtCompositeCode = new QLineEdit(this);
  btnedtCompositeCode->setObjectName(QStringLiteral("btnedtCompositeCode"));
  btnedtCompositeCode->setToolTip(
      QStringLiteral("Enter or search the filepath of the desired style sheet"));
  btnCompositeCodeBrowse = new QToolButton(this);
  btnCompositeCodeBrowse->setObjectName(QStringLiteral("btnCompositeCodeBrowse"));
  btnCompositeCodeBrowse->setText(QStringLiteral("..."));
  cbOrderPreview = check("cbOrderPreview", "Allow Preview Order before sending and printing");
  cbOrderHubUploadOrderDefault =
      check("cbOrderHubUploadOrderDefault", "Send Orders To Order Hub (Default)");
  auto [smsBox, smsGroup] =
      radios("rgOrderHubSendSMSDefault", "Send Patient SMS (Default)", kOrderConsentItems);
  rgOrderHubSendSMSDefault = smsGroup;
  auto [emailBox, emailGroup] =
      radios("rgOrderHubSendEmailDefault", "Send Patient Email (Default)", kOrderConsentItems);
  rgOrderHubSendEmailDefault = emailGroup;
  auto [fontBox, fontGroup] = radios("rgFontSize", "Font size (Default)", kOrderFontSizeItems);
  rgFontSize = fontGroup;
  cbxPathLab = recipients("cbxPathLab");
  cbxRadiologist = recipients("cbxRadiologist");
  cbSpecimenSource = new QComboBox(this);
  cbSpecimenSource->setObjectName(QStringLiteral("cbSpecimenSource"));
  edOldOrders = new QSpinBox(this);
  edOldOrders->setObjectName(QStringLiteral("edOldOrders"));
  // setValue clamps to this range: a stored 3 is shown as 5, and the next save that writes the
  // page stores 5. The step applies to the arrows only, so 7 can still be typed.
  edOldOrders->setRange(5, 100);
  edOldOrders->setSingleStep(5);

  auto group = [this](const char* caption) {
    auto* box = new QGroupBox(QString::fromLatin1(caption), this);
    return box;
  };
  QGroupBox* defaults = group("Defaults");
  auto* defaultsForm = new QFormLayout(defaults);
  defaultsForm->addRow(QStringLiteral("Lab Results"), cbxPathLab);
  defaultsForm->addRow(QStringLiteral("Radiology Results"), cbxRadiologist);
  defaultsForm->addRow(QStringLiteral("Number of Old Orders to Retrieve"), edOldOrders);
  defaultsForm->addRow(cbOrderPreview);
  QGroupBox* labOrder = group("Lab Order");
  (new QFormLayout(labOrder))->addRow(QStringLiteral("Default Specimen Site"), cbSpecimenSource);
  QGroupBox* codeSets = group("Code sets");
  auto* codeForm = new QFormLayout(codeSets);
  codeForm->addRow(cbNehtaPath);
  auto* fileRow = new QHBoxLayout();
  fileRow->addWidget(btnedtCompositeCode, 1);
  fileRow->addWidget(btnCompositeCodeBrowse);
  codeForm->addRow(QStringLiteral("Group Code CSV"), fileRow);
  QGroupBox* display = group("Tests Requested Display");
  auto* displayLayout = new QVBoxLayout(display);
  displayLayout->addWidget(cbShowOrderGroupNumber);
  displayLayout->addWidget(cbShowOrderImageFirst);
  displayLayout->addWidget(fontBox);
  QGroupBox* myHealthRecord = group("My Health Record");
  auto* recordLayout = new QVBoxLayout(myHealthRecord);
  recordLayout->addWidget(cbAddMyHealthRecordProvider);
  recordLayout->addWidget(cbDefaultDoNotSendMyHR);
  QGroupBox* orderHub = group("Order Hub");
  auto* hubLayout = new QVBoxLayout(orderHub);
  hubLayout->addWidget(cbOrderHubUploadOrderDefault);
  hubLayout->addWidget(smsBox);
  hubLayout->addWidget(emailBox);

  // The groups keep their natural size and scroll when the editor is smaller than they are.
  QWidget* content = ScrollingPageContent(this, "pnlOrderSetup");
  auto* layout = new QVBoxLayout(content);
  // This list sets the order on the page, whatever the order of creation above. Adding a box to
  // the layout also moves it from the page into the scrolled content.
  for (QGroupBox* box : {defaults, labOrder, display, myHealthRecord, orderHub, codeSets})
    layout->addWidget(box);
  layout->addStretch(1);

  // textChanged is used so that a path put in by the browse button counts as an edit, which
  // textEdited would miss. It also fires for the setText in Load.
  connect(btnedtCompositeCode, &QLineEdit::textChanged, this, [this] { SetEdited(true); });
  connect(btnCompositeCodeBrowse, &QToolButton::clicked, this, [this] {
    // The dialog opens at the path already in the field. A cancelled dialog returns an empty
    // string, and the field then keeps its text.
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), btnedtCompositeCode->text(),
                                     QStringLiteral("Style Sheets (*.csv);;All Files (*)"));
    if (!file.isEmpty()) btnedtCompositeCode->setText(file);
  });
  connect(cbSpecimenSource, &QComboBox::currentIndexChanged, this, [this] { SetEdited(true); });
  connect(edOldOrders, &QSpinBox::valueChanged, this, [this] { SetEdited(true); });
  // Gives the page an empty list to start with; each Load replaces it.
  FRecipients = NewHDList(IsValidHD);
}

// Handles presses on the two recipient combos and hands everything else to the base class. A press
// marks the page edited even if the choice ends up the same, so the next Save writes the values
// again.
bool TfOrderSetupClient::eventFilter(QObject* watched, QEvent* event) {
  auto* combo = qobject_cast<QComboBox*>(watched);
  if (combo && (combo == cbxPathLab || combo == cbxRadiologist)) {
    if (event->type() == QEvent::MouseButtonPress) SetEdited(true);
    if (event->type() == QEvent::KeyPress) {
      SetEdited(true);
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Delete and Backspace remove the default.
      if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        // Index -1 means no recipient, and ChosenRecipient then returns an empty HD for Save to
        // store. setCurrentIndex does not raise activated, so the edit mark comes from the lines
        // above.
        combo->setCurrentIndex(-1);
        // Ends the event here, so that the combo does not act on the key as well.
        return true;
      }
    }
  }
  return TClientConfigFrame::eventFilter(watched, event);
}

// Fills a combo from FRecipients and selects the stored recipient. Each row carries its list index
// as item data, because sorting breaks the link between row and index: with "North" at 0 and
// "Coast" at 1, row 0 shows "Coast" and holds 1.
void TfOrderSetupClient::ShowRecipients(QComboBox* combo, const TRef<IHL7HD>& stored) {
  combo->clear();
  for (int i = 0; i < FRecipients->GetCount(); ++i)
    combo->addItem(QString::fromStdString(FRecipients->GetItem(i)->GetNameSpaceID()), i);
  // Has to come before the search below, since the row found there would no longer be right after
  // sorting.
  combo->model()->sort(0);
  int chosen = -1;
  if (stored && !stored->GetNameSpaceID().empty()) {
    // A recipient equal as a whole HD wins. Only if there is none does the name alone decide,
    // compared exactly and with case.
    for (int row = 0; row < combo->count() && chosen < 0; ++row)
      if (SameHD(FRecipients->GetItem(combo->itemData(row).toInt()), stored)) chosen = row;
    if (chosen < 0)
      chosen = combo->findText(QString::fromStdString(stored->GetNameSpaceID()));
  }
  // Needed even when nothing matched: a combo selects its first item when it is filled from empty,
  // and the first recipient would otherwise appear as the default.
  combo->setCurrentIndex(chosen);
}

// Expects one of the combos filled by ShowRecipients, as the item data is used as an index into
// FRecipients.
TRef<IHL7HD> TfOrderSetupClient::ChosenRecipient(QComboBox* combo) const {
  const int row = combo->currentIndex();
  if (row < 0) return MakeRef<TDefaultHD>();
  TRef<IHL7HD> hd = FRecipients->GetItem(combo->itemData(row).toInt());
  // Builds a new HD from the three parts, so the configuration is not handed the object that the
  // page's list holds.
  return MakeRef<TDefaultHD>(hd->GetNameSpaceID(), hd->GetUniversalID(), hd->GetUniversalIDType());
}

// Reads the item data, not the shown text, since the text is the description of the site.
std::string TfOrderSetupClient::SpecimenSiteCode() const {
  return cbSpecimenSource->currentData().toString().toStdString();
}

void TfOrderSetupClient::Load() {
  TRef<IOrderConfig> order = Config()->OrderConfig();
  cbNehtaPath->setChecked(order->GetNEHTAPathCodes());
  cbShowOrderGroupNumber->setChecked(order->GetShowOrderGroupNumber());
  cbAddMyHealthRecordProvider->setChecked(order->GetAddMyHealthRecordProviderToReports());
  cbDefaultDoNotSendMyHR->setChecked(order->GetDefaultDoNotSendMyHR());
  cbShowOrderImageFirst->setChecked(order->GetShowOrderImageFirst());
  btnedtCompositeCode->setText(QString::fromStdString(order->GetCompositeCodeCSVFilename()));
  cbOrderPreview->setChecked(order->GetAllowPreviewOrderBeforeSending());
  cbOrderHubUploadOrderDefault->setChecked(order->GetOrderHubUploadOrderDefault());
  auto choose = [](QButtonGroup* group, int item) {
    // A stored value without a button of that id gives null and leaves the group as it was.
    if (QAbstractButton* button = group->button(item)) button->setChecked(true);
  };
  choose(rgOrderHubSendSMSDefault, static_cast<int>(order->GetOrderHubSendSMSDefault()));
  choose(rgOrderHubSendEmailDefault, static_cast<int>(order->GetOrderHubSendEmailDefault()));
  choose(rgFontSize, static_cast<int>(order->GetOrderTestFontSizeDefault()));

  // Starts a fresh list so that recipients of an earlier load do not remain. The rows in both
  // combos index the old list until the two ShowRecipients calls refill them, so these steps
  // belong together.
  FRecipients = NewHDList(IsValidHD);
  Config()->GeneralConfig()->RetrieveListOfRecipients(FRecipients);
  ShowRecipients(cbxPathLab, order->GetDefaultPathologyLab());
  ShowRecipients(cbxRadiologist, order->GetDefaultRadiologist());

  TStringList sites;
  if (ListSpecimenSites) {
    ListSpecimenSites(sites);
  } else {
    GetHL7TableLookup()->HL7Table("70", false, sites);
  }
  cbSpecimenSource->clear();
  // Row 0 is the blank item for no default site; its data is empty, and so is the code saved from
  // it.
  cbSpecimenSource->addItem(QString(), QString());
  // Splits each line at the equals sign: "A1=Left arm" is shown as "Left arm" and carries "A1" as
  // its data.
  for (int i = 0; i < sites.Count(); ++i)
    cbSpecimenSource->addItem(QString::fromStdString(sites.ValueFromIndex(i)),
                              QString::fromStdString(sites.Names(i)));
  const QString site = QString::fromStdString(order->GetDefaultSpecimenSite());
  int siteRow = cbSpecimenSource->findData(site);
  // A stored code the table does not list is kept as it is.
  if (siteRow < 0 && !site.isEmpty()) {
    // The code serves as its own text here. A stored "ZZ" missing from the table becomes a last
    // row "ZZ", and saving another change on the page writes "ZZ" back.
    cbSpecimenSource->addItem(site, site);
    siteRow = cbSpecimenSource->count() - 1;
  }
  // findData returns -1 when it finds nothing, and max turns that into the blank item.
  cbSpecimenSource->setCurrentIndex(std::max(siteRow, 0));
  edOldOrders->setValue(order->GetNumberOfOldOrdersInQuery());
  // Must stay last. The text field, the specimen combo and the spin box have raised change signals
  // during the load, and without this an untouched page would count as edited.
  SetEdited(false);
}

// Writes every setting on the page, not just the changed ones, and checks none of them first.
void TfOrderSetupClient::Save() {
  if (!Edited()) return;
  TRef<IOrderConfig> order = Config()->OrderConfig();
  order->SetNEHTAPathCodes(cbNehtaPath->isChecked());
  order->SetDefaultPathologyLab(ChosenRecipient(cbxPathLab));
  order->SetDefaultRadiologist(ChosenRecipient(cbxRadiologist));
  order->SetDefaultSpecimenSite(SpecimenSiteCode());
  order->SetNumberOfOldOrdersInQuery(edOldOrders->value());
  order->SetShowOrderGroupNumber(cbShowOrderGroupNumber->isChecked());
  order->SetAddMyHealthRecordProviderToReports(cbAddMyHealthRecordProvider->isChecked());
  order->SetDefaultDoNotSendMyHR(cbDefaultDoNotSendMyHR->isChecked());
  order->SetShowOrderImageFirst(cbShowOrderImageFirst->isChecked());
  order->SetCompositeCodeCSVFilename(btnedtCompositeCode->text().toStdString());
  order->SetAllowPreviewOrderBeforeSending(cbOrderPreview->isChecked());
  order->SetOrderHubUploadOrderDefault(cbOrderHubUploadOrderDefault->isChecked());
  // checkedId is -1 while no button is checked, for instance when Load met a value without a
  // button. max turns it into 0, which is "Undefined" for the two consent settings and "Large" for
  // the font size below.
  order->SetOrderHubSendSMSDefault(
      static_cast<TConsentDefault>(std::max(rgOrderHubSendSMSDefault->checkedId(), 0)));
  order->SetOrderHubSendEmailDefault(
      static_cast<TConsentDefault>(std::max(rgOrderHubSendEmailDefault->checkedId(), 0)));
  order->SetOrderTestFontSizeDefault(
      static_cast<TFontSizeDefault>(std::max(rgFontSize->checkedId(), 0)));
  SetEdited(false);
}

}  // namespace halyard
