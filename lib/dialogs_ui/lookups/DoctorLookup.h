// "Lookup Doctor": a name search over the server's "PROVIDERS" table (a virtual-table query
// whose reply rows carry seven columns), and the component that runs it and hands the chosen
// doctor back as name parts and as an XCN.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Component.h"
#include "core/ebInterface.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace halyard {

class IHL7XCN;
class IRDT;
class TStringList;
class THL7MsgTranslator;
class TThreadedExchange;
class TdmVQQ;
class TebButtons;

inline constexpr const char* kDoctorLookupCaption = "Lookup Doctor";
inline constexpr const char* kNoDoctorSelected = "No doctor was selected";
inline constexpr const char* kDoctorNoMatches = "No matches";

// The reply's columns.
enum TDoctorColumn : int {
  dcProviderNumber = 0,
  dcSurname = 1,
  dcFirstName = 2,
  dcSecondName = 3,
  dcPrefix = 4,
  dcDegree = 5,
  dcSuffix = 6,
};

// "SURNAME=" with the text up to the first blank and "FIRSTNAME=" with the text after it, each
// trimmed and only when not empty.
void DoctorQueryParams(const std::string& searchText, TStringList& params);
// Every RDT of the reply, in order, handed to `addRow` with its caption ("surname, first name")
// and provider number; an ERR raises an Exception with the server's text after the rows before
// it. True when an RDT was seen.
bool VisitDoctorReply(THL7MsgTranslator& reply,
                      const std::function<void(const std::string& caption,
                                               const std::string& providerNumber)>& addRow);

class TfrmDoctorLKU : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmDoctorLKU(QWidget* parent = nullptr);
  ~TfrmDoctorLKU() override;

  void LookupActionExecute();
  void ProcessQuery();
  void AcceptFormActionExecute();
  void CancelActionExecute();
  void Acceptform();
  void Clear();
  // The RDT of the accepted row; raises "No doctor was selected" without one.
  TRef<IRDT> SelectedRDT();
  bool LookupActionEnabled() const { return !FIsSocketActive; }
  bool AcceptFormActionEnabled() const;
  bool HaveResults() const { return FHaveResults; }
  const std::string& Result() const { return FResult; }

  QLineEdit* Edit1() const { return FEdit1; }
  QTreeView* lvDoctors() const { return FlvDoctors; }
  QStandardItemModel* DoctorModel() const { return FModel; }
  QPushButton* btnLookup() const { return FbtnLookup; }
  TebButtons* Buttons() const { return FButtons; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void UpdateActions();
  void ClearList();

  std::unique_ptr<TdmVQQ> FVQQGenerate;
  std::unique_ptr<TThreadedExchange> FExchange;
  std::unique_ptr<class TQtFormGeometry> FGeometry;
  std::string FResult;
  bool FHaveResults = false;
  bool FIsSocketActive = false;
  int FPRAIndex = -1;
  QLineEdit* FEdit1 = nullptr;
  QPushButton* FbtnLookup = nullptr;
  QTreeView* FlvDoctors = nullptr;
  QStandardItemModel* FModel = nullptr;
  TebButtons* FButtons = nullptr;
};

class THL7DoctorLookup : public TComponent {
 public:
  explicit THL7DoctorLookup(TComponent* owner = nullptr) : TComponent(owner) {}

  bool Execute();
  // A new free-standing XCN of the last chosen doctor.
  TRef<IHL7XCN> Result();
  const std::string& ProviderNo() const { return FProviderNo; }
  const std::string& Surname() const { return FSurname; }
  const std::string& FirstName() const { return FFirstName; }

  // Called with the dialog before it runs modally (tests drive it from here).
  std::function<void(TfrmDoctorLKU& dialog)> OnDialogReady;

 private:
  std::string FProviderNo, FSurname, FFirstName, FSecondName, FPrefix, FSuffix, FDegree;
};

}  // namespace halyard
