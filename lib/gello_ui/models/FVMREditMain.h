// "Edit or Create GELLO Model": one GELLO class package shown as the editing model's four tables
// (imports, classes, the members of the current class, the parameters of the current member),
// loaded from GELLO class source, a compiled model, a MIF file or an XML schema and saved as GELLO
// source or as the compiled model's XML.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QDialog>

#include "cds/ide/DEditingModel.h"

class QAction;
class QLineEdit;
class QTableView;
class QToolBar;

namespace halyard {

inline constexpr const char* kModelEditorCaption = "Edit or Create GELLO Model";
inline constexpr const char* kModelEditorOpenFilter =
    "Gello Model Classes|*.gello_model|Gello Compiled Models|*.model|MIF files|*.mif;*.coremif|"
    "XML Schema files|*.xsd";
inline constexpr const char* kModelEditorSaveFilter = "Gello Class Package|*.gello_model|Gello Compiled Model|*.model";
inline constexpr const char* kModelEditorOpenFileName = "DataTypes.gello_model";
inline constexpr const char* kModelEditorWarningCaption = "Gello Model Editor";

enum TModelStyle { modelstyle_gello, modelstyle_xml, modelstyle_mif, modelstyle_xsd };

// One of the editing model's tables as a grid model, all its rows or the detail rows that
// `rows` gives (indexes into the table), re-read on Refresh.
class TGelloRowTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct TAccess {
    std::function<int()> FieldCount;
    std::function<std::string(int field)> Label;
    std::function<std::vector<int>()> Rows;
    std::function<std::string(int row, int field)> Get;
    std::function<void(int row, int field, const std::string& value)> Set;
    // Appends a row (the detail's key fields filled); false when there is no master row.
    std::function<bool()> Append;
  };

  TGelloRowTableModel(TAccess access, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void Refresh();
  bool AppendRow();
  // The table's row index of a grid row, -1 outside.
  int TableRow(int gridRow) const;

 private:
  TAccess FAccess;
  std::vector<int> FRows;
};

class TfrmGelloModel : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmGelloModel(QWidget* parent = nullptr);
  ~TfrmGelloModel() override;

  void LoadFile(const std::string& fileName);
  void LoadFromModel(const std::string& fileName);
  void LoadFromGello(const std::string& fileName);
  void LoadFromMIF(const std::string& fileName);
  void LoadFromXSD(const std::string& fileName);
  void LoadFromPackage(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals);

  // The editing model's globals, made when it has none.
  TRef<IRTTIGlobals> Globals();
  void SetGlobals(const TRef<IRTTIGlobals>& value);

  // "&New", "&Load" and "&Save".
  void New();
  bool Load();
  bool Save();
  // The file name "&Save" proposes.
  std::string ProposedSaveName() const;
  // Writes the editing model to the file: the XML form for ".model" (exactly), else GELLO source.
  void SaveToFile(const std::string& fileName);

  TdmGelloModel* EditingModel() const { return FEditingModel.get(); }
  const std::string& ModelName() const { return FModelName; }
  TModelStyle ModelStyle() const { return FModelStyle; }
  const TRef<IRTTIPackage>& Package() const { return FPackage; }
  std::string LibraryName() const;

  QToolBar* ToolBar() const { return FToolBar; }
  QTableView* ImportsGrid() const { return FImports; }
  QTableView* ClassesGrid() const { return FClasses; }
  QTableView* MethodsGrid() const { return FMethods; }
  QTableView* ParamsGrid() const { return FParams; }
  QLineEdit* LibraryNameEdit() const { return FLibraryName; }
  QLineEdit* AncestorEdit() const { return FAncestor; }
  QLineEdit* ElementTypeEdit() const { return FElementType; }
  QAction* Action(const std::string& name) const;

  // Grid rows: the current class and member (table rows; -1 when none), and appending a row to
  // a grid's table (Insert in a grid does the same).
  void SelectClass(int gridRow);
  void SelectMember(int gridRow);
  int CurrentClassRow() const;
  int CurrentMemberRow() const;
  bool AddImportRow();
  bool AddClassRow();
  bool AddMemberRow();
  bool AddParamRow();

  // The file dialogs; tests answer instead.
  std::function<bool(const std::string& filter, std::string& fileName)> AskOpenFile;
  std::function<bool(const std::string& filter, std::string& fileName)> AskSaveFile;

 private:
  void MakeEditingModel(const TRef<IRTTIGlobals>& globals);
  void DropGridModels();
  void BindTables();
  void ClassChanged();
  void MemberChanged();
  void ShowClassFields();

  std::unique_ptr<TdmGelloModel> FEditingModel;
  std::string FModelName;
  TModelStyle FModelStyle = modelstyle_gello;
  TRef<IRTTIPackage> FPackage;

  QToolBar* FToolBar = nullptr;
  QLineEdit* FLibraryName = nullptr;
  QLineEdit* FAncestor = nullptr;
  QLineEdit* FElementType = nullptr;
  QTableView* FImports = nullptr;
  QTableView* FClasses = nullptr;
  QTableView* FMethods = nullptr;
  QTableView* FParams = nullptr;
  TGelloRowTableModel* FImportsModel = nullptr;
  TGelloRowTableModel* FClassesModel = nullptr;
  TGelloRowTableModel* FMembersModel = nullptr;
  TGelloRowTableModel* FParamsModel = nullptr;
  std::vector<QAction*> FActions;
};

}  // namespace halyard
