// What the repository's GELLO list frame does, without a widget: the content types of the
// "DEFAULT" server's decision-support repository, the index rows of the chosen type with their
// sort, the editor context of a row or of a new text from the template, the upload and metadata
// windows it opens, and the deletion of a stored revision.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cds/ide/GelloIDE_Intf.h"
#include "cds/repository/DSObjectRepository.h"
#include "core/DateUtils.h"

namespace halyard {

inline constexpr const char* kDSGelloPanelCaption = "DS Object Repository";
inline constexpr const char* kDSGelloPreferredType = "QAP_GELLO";
inline constexpr const char* kDSGelloFileFilter = "Gello Files (*.gello, *.gello_model)|*.gello;*.gello_model";
inline constexpr const char* kDSGelloDeleteCaption = "Delete Content";
inline constexpr const char* kDSGelloStillOpen =
    "unable to delete this content.  It is still open in the GELLO IDE.";
inline constexpr const char* kDSGelloDeleteQuestion =
    "Are you sure you want to delete the content with Instance ID=%s ?";
inline constexpr const char* kDSGelloDeleted = "Content deleted for Instance ID=%s ?";
// The list's columns, in order.
inline constexpr const char* kDSGelloColumns[] = {"Gello Source Object", "InstanceID", "Version",
                                                   "Revision"};
inline constexpr int kDSGelloInstanceIDColumn = 1;

// The frame as the presenter sees it.
class IDSGelloListView {
 public:
  virtual ~IDSGelloListView() = default;
  // The rows, the type list or the actions' states changed.
  virtual void Refresh() = 0;
  // A message box with an OK button (`warning`: with the exclamation icon).
  virtual void ShowMessage(const std::string& text, const std::string& caption, bool warning) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // The file dialog: the files chosen (several when `multiple`), none when cancelled.
  virtual std::vector<std::string> ChooseFiles(bool multiple) = 0;
  // The file dialog's current file name ("" before any choice).
  virtual std::string DialogFileName() = 0;
  // The uploader for one text with its index entry, and for a list of files.
  virtual void EditMetadata(const std::string& fileName, const std::string& gelloCode,
                            const TRef<IDSIndexItem>& metadata) = 0;
  virtual void UploadFiles(const std::vector<std::string>& fileNames) = 0;
};

// The text of a new GELLO rule, dated `date` (each line ends with CR LF).
std::string DSGelloNewTemplate(TDateTime date);
// The index entry of the template's metadata block ("COMMENT_GELLO:<NEW>", version and revision
// 1): compiled from the text, or, when the text does not compile, the block's fixed values.
TRef<IDSIndexItem> DSGelloTemplateMetadata(const std::string& templateText);

class TDSGelloListPresenter {
 public:
  using TGelloSelectedEvent = std::function<void(TDSGelloListPresenter& sender)>;

  // OnGelloSelected opens the selection in the registered IDE until it is replaced.
  explicit TDSGelloListPresenter(IDSGelloListView& view);
  // Contexts handed out outlive the frame: their saves no longer reach it.
  ~TDSGelloListPresenter();
  TDSGelloListPresenter(const TDSGelloListPresenter&) = delete;
  TDSGelloListPresenter& operator=(const TDSGelloListPresenter&) = delete;

  // ---- The content type
  const std::vector<std::string>& ContentTypes() const { return FContentTypes; }
  const std::string& SelectedContentType() const { return FContentType; }
  void SetSelectedContentType(const std::string& value) { FContentType = value; }
  bool GotContentTypes() const { return FGotContentTypes; }
  // The server's content types in place of the list's, once (until an import).
  void LoadContentTypes();
  // Content types as needed, a type chosen when none is (QAP_GELLO, else the first), a typed
  // one kept, and the list reloaded.
  void RefreshRepository();
  // Drops the index and its contents and fetches the index of the selected type.
  void ReloadList();
  // A saved repository text refreshes the list.
  void HandleGelloModified() { RefreshRepository(); }

  // ---- The rows
  TRef<IDSIndexList> IndexList() const { return FIndexList; }
  // The contents of the index, fetched on first use.
  TRef<IDSContentList> ContentList();
  int RowCount() const { return static_cast<int>(FRowOrder.size()); }
  // The index entry shown in `row`.
  TRef<IDSIndexItem> RowItem(int row) const;
  std::string RowText(int row, int column) const;
  // Sorts by a column; the same column again reverses the order. Text columns compare by
  // ordinal, case-sensitive order, Version and Revision as whole numbers (a value that is none
  // raises the conversion error and leaves the order).
  void SortBy(int column);
  int SortColumn() const { return FSortColumn; }
  bool SortAscending() const { return FSortAscending; }
  // The focused row, -1 for none.
  int FocusedRow() const { return FFocusedRow; }
  void SetFocusedRow(int row);
  // The index entry of the focused row, -1 for none.
  int ItemIndex() const;
  std::string ItemTitle(int index) const;
  std::string ItemInstanceID(int index) const;
  std::string ItemVersion(int index) const;
  std::string ItemRevision(int index) const;
  // The content text of index entry `index` ("" when the server sent none).
  std::string ItemContent(int index);

  // ---- Actions and their states
  bool SelectEnabled() const { return FFocusedRow >= 0; }
  bool EditMetadataEnabled() const { return FFocusedRow >= 0; }
  bool DeleteEnabled() const { return FFocusedRow >= 0; }
  bool ImportEnabled() const { return FImportEnabled; }

  const TGelloSelectedEvent& OnGelloSelected() const { return FOnGelloSelected; }
  void SetOnGelloSelected(TGelloSelectedEvent value) { FOnGelloSelected = std::move(value); }
  // A context made by New or Load from file (handed out once), else the focused row's (an open
  // repository context when there is one), else null.
  TRef<IGelloEditorContext> SelectedGello();

  // Raises OnGelloSelected for the focused row.
  void SelectItem();
  // A new text from the template, waiting as the selection; raises OnGelloSelected.
  void NewGello(TDateTime date = Now());
  // A GELLO file chosen in the file dialog, waiting as the selection.
  void LoadFile();
  void EditMetadata();
  // Uploads the chosen files and reloads the content types and the list.
  void ImportGello();
  // Deletes the focused content after the question; refused while it is open in an editor.
  void DeleteRevision();

  // -1, 0 or 1 by ordinal, case-sensitive order.
  static int StrCompare(const std::string& a, const std::string& b);
  // The difference of the two texts read as whole numbers; a text that is none raises the
  // conversion error.
  static long long IntCompare(const std::string& a, const std::string& b);

  // The default OnGelloSelected: the selection opened in the registered IDE.
  static void OpenInIDE(TDSGelloListPresenter& sender);

 private:
  // Orders the rows by the sort column.
  void SortRows();

  IDSGelloListView& FView;
  std::vector<std::string> FContentTypes;
  std::string FContentType;
  bool FGotContentTypes = false;
  bool FImportEnabled = false;
  TRef<IDSIndexList> FIndexList;
  TRef<IDSContentList> FContentList;
  std::vector<int> FRowOrder;
  int FSortColumn = kDSGelloInstanceIDColumn;
  bool FSortAscending = true;
  int FFocusedRow = -1;
  TRef<IGelloEditorContext> FWaitingGello;
  TGelloSelectedEvent FOnGelloSelected;
  // What the contexts' save handlers reach; null once the presenter is gone.
  std::shared_ptr<TDSGelloListPresenter*> FSelf;
};

}  // namespace halyard
