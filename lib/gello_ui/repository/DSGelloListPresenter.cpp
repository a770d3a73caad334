// The repository's GELLO list frame's presenter: content types, index rows, selection, new
// text, import, metadata and deletion.
#include "gello_ui/repository/DSGelloListPresenter.h"

#include <algorithm>
#include <numeric>

#include "cds/repository/ebGelloDSRepository.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "ebobj/ebBusyIndicator.h"
#include "gello_ui/ide/GelloIDEHostIntf.h"
#include "hl7client/calls/HL7Combo.h"
#include "ocl/ebOCLImpl.h"

namespace halyard {
namespace {

constexpr int kDSGelloVersionColumn = 2;
constexpr int kDSGelloRevisionColumn = 3;

std::string DSGelloBlanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

}  // namespace

std::string DSGelloNewTemplate(TDateTime date) {
  const std::string field = DSGelloBlanks(23);
  const std::vector<std::string> lines = {
      "Context HL7_v2_VMR_V1::IncomingObservation",
      "",
      "",
      "Let metadata = Tuple {",
      field + "title = '',",
      field + "keywords = Sequence{'keyword'},",
      field + "version = 1,",
      field + "revision = 1,",
      field + "date = '" + FormatDateTime("yyyymmdd", date) + "',",
      field + "author = 'Quandrel',",
      field + "identifier = 'COMMENT_GELLO:<NEW>',",
      field + "purpose = '',",
      field + "includesList = Sequence{},",
      field + "excludesList = Sequence{}",
      field + "}",
      "",
      "",
      "-- Set up order codes",
      "",
      "Let codedAnalyteOrELEMENTValue_LN: CD = CD{code = '',codeSystem = '2.16.840.1.113883.6.1', "
      "codeSystemName ='LN'}",
      "--etc",
      "",
      "-- get the observations",
      "Let codedAnalyteOrELEMENTValue_asObservation: Observation = If observations->select(o| "
      "o.observationCode.implies(codedAnalyteOrELEMENTValue_LN).value)->sortedBy(dateTime)->last()"
      ".oclIsDefined() then",
      DSGelloBlanks(40) +
          "observations->select(o| o.observationCode.implies(codedAnalyteOrELEMENTValue_LN).value)"
          "->sortedBy(dateTime)->last() else null endif",
      "--etc",
      "",
      "-- do any calcs",
      "",
      "",
      "--do Booleans or Tests",
      "",
      "",
      "-- prepare comment",
      "Let commentCode:CD =CD{code = '8251-1', codeSystem = '2.16.840.1.113883.6.1', "
      "codeSystemName ='LN', displayName = ST{value='Comment'}}",
      "Let comment: String = 'Here is what we want to display to user'",
      "Let result_comment:ST = ST{value=comment}",
      "",
      "",
      " -- result",
      "",
      "Let result:Sequence(Observation)",
      DSGelloBlanks(8) + "= Sequence{Observation{",
      DSGelloBlanks(30) + "value = result_comment,",
      DSGelloBlanks(30) + "observationCode = commentCode",
      DSGelloBlanks(31) + "}",
      DSGelloBlanks(19) + "}",
      " result",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TDSGelloListPresenter::TDSGelloListPresenter(IDSGelloListView& view)
    : FView(view),
      FContentTypes{"GELLOLIB", "QAP_GELLO", "GELLO"},
      FOnGelloSelected(&TDSGelloListPresenter::OpenInIDE),
      FSelf(std::make_shared<TDSGelloListPresenter*>(this)) {}

TDSGelloListPresenter::~TDSGelloListPresenter() { *FSelf = nullptr; }

// ---------------------------------------------------------------------------------------------
// Content types and the list

void TDSGelloListPresenter::LoadContentTypes() {
  if (FGotContentTypes) return;
  TRef<IInterface> busy = ShowBusyIndicator();
  // Emptying the type list empties the type shown with it.
  FContentTypes.clear();
  FContentType.clear();
  TStringList types;
  CreateDSRepository()->ContentTypes(types, kDefaultServerName);
  for (int index = 0; index < types.Count(); ++index) FContentTypes.push_back(types[index]);
  FGotContentTypes = true;
}

void TDSGelloListPresenter::RefreshRepository() {
  TRef<IInterface> busy = ShowBusyIndicator();
  const std::string remembered = FContentType;
  LoadContentTypes();
  const bool selected =
      std::find(FContentTypes.begin(), FContentTypes.end(), FContentType) != FContentTypes.end();
  if (!selected && !FContentTypes.empty()) {
    const bool preferred = std::find(FContentTypes.begin(), FContentTypes.end(),
                                     kDSGelloPreferredType) != FContentTypes.end();
    FContentType = preferred ? kDSGelloPreferredType : FContentTypes.front();
  }
  if (!remembered.empty()) FContentType = remembered;
  ReloadList();
}

void TDSGelloListPresenter::ReloadList() {
  FIndexList = nullptr;
  FContentList = nullptr;
  FRowOrder.clear();
  FFocusedRow = -1;
  FView.Refresh();
  {
    TRef<IInterface> busy = ShowBusyIndicator();
    FIndexList = CreateDSRepository()->RetrieveIndexEx(FContentType);
  }
  FRowOrder.resize(static_cast<std::size_t>(FIndexList ? FIndexList->Count() : 0));
  std::iota(FRowOrder.begin(), FRowOrder.end(), 0);
  try {
    SortRows();
  } catch (const Exception&) {
    // Rows that cannot be ordered by the sort column stay in the server's order.
  }
  FImportEnabled = true;
  FView.Refresh();
}

TRef<IDSContentList> TDSGelloListPresenter::ContentList() {
  if (!FContentList && FIndexList) FContentList = FIndexList->Content();
  return FContentList;
}

// ---------------------------------------------------------------------------------------------
// Rows

TRef<IDSIndexItem> TDSGelloListPresenter::RowItem(int row) const {
  if (row < 0 || row >= RowCount() || !FIndexList) return nullptr;
  return FIndexList->Item(FRowOrder[static_cast<std::size_t>(row)]);
}

std::string TDSGelloListPresenter::RowText(int row, int column) const {
  TRef<IDSIndexItem> item = RowItem(row);
  if (!item) return {};
  switch (column) {
    case 0:
      return item->GetTitle();
    case 1:
      return item->GetInstanceID();
    case 2:
      return item->GetVersion();
    case 3:
      return item->GetRevision();
    default:
      return {};
  }
}

void TDSGelloListPresenter::SortBy(int column) {
  if (column < 0 || column > kDSGelloRevisionColumn) return;
  const int oldColumn = FSortColumn;
  const bool oldAscending = FSortAscending;
  FSortAscending = column == FSortColumn ? !FSortAscending : true;
  FSortColumn = column;
  try {
    SortRows();
  } catch (const Exception&) {
    FSortColumn = oldColumn;
    FSortAscending = oldAscending;
    throw;
  }
  FView.Refresh();
}

int TDSGelloListPresenter::StrCompare(const std::string& a, const std::string& b) {
  const int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

long long TDSGelloListPresenter::IntCompare(const std::string& a, const std::string& b) {
  return static_cast<long long>(StrToInt(a)) - StrToInt(b);
}

void TDSGelloListPresenter::SortRows() {
  if (!FIndexList) return;
  TRef<IDSIndexItem> focused = RowItem(FFocusedRow);
  const bool numeric = FSortColumn == kDSGelloVersionColumn || FSortColumn == kDSGelloRevisionColumn;
  std::vector<std::string> keys;
  for (int index = 0; index < FIndexList->Count(); ++index) {
    TRef<IDSIndexItem> item = FIndexList->Item(index);
    keys.push_back(FSortColumn == 0   ? item->GetTitle()
                   : FSortColumn == 1 ? item->GetInstanceID()
                   : FSortColumn == 2 ? item->GetVersion()
                                      : item->GetRevision());
    // A value that is no number raises here, before the order changes.
    if (numeric) StrToInt(keys.back());
  }
  std::vector<int> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const std::string& x = keys[static_cast<std::size_t>(FSortAscending ? a : b)];
    const std::string& y = keys[static_cast<std::size_t>(FSortAscending ? b : a)];
    return numeric ? IntCompare(x, y) < 0 : StrCompare(x, y) < 0;
  });
  FRowOrder = std::move(order);
  FFocusedRow = -1;
  for (int row = 0; focused && row < RowCount(); ++row)
    if (RowItem(row).get() == focused.get()) FFocusedRow = row;
}

void TDSGelloListPresenter::SetFocusedRow(int row) {
  FFocusedRow = row >= 0 && row < RowCount() ? row : -1;
}

int TDSGelloListPresenter::ItemIndex() const {
  return FFocusedRow < 0 ? -1 : FRowOrder[static_cast<std::size_t>(FFocusedRow)];
}

std::string TDSGelloListPresenter::ItemTitle(int index) const { return FIndexList->Item(index)->GetTitle(); }

std::string TDSGelloListPresenter::ItemInstanceID(int index) const {
  return FIndexList->Item(index)->GetInstanceID();
}

std::string TDSGelloListPresenter::ItemVersion(int index) const {
  return FIndexList->Item(index)->GetVersion();
}

std::string TDSGelloListPresenter::ItemRevision(int index) const {
  return FIndexList->Item(index)->GetRevision();
}

namespace {

// The content of an index entry: the one with the entry's server key, else the one at the
// entry's position.
TRef<IDSContent> DSGelloContentOf(const TRef<IDSContentList>& contents, const TRef<IDSIndexItem>& item,
                                  int index) {
  if (!contents) return nullptr;
  if (TRef<IDSContent> content = contents->ContentByID(std::to_string(item->GetServerID())))
    return content;
  return index < contents->Count() ? contents->GetContent(index) : nullptr;
}

}  // namespace

std::string TDSGelloListPresenter::ItemContent(int index) {
  TRef<IDSContent> content = DSGelloContentOf(ContentList(), FIndexList->Item(index), index);
  return content ? content->GetContent() : std::string();
}

// ---------------------------------------------------------------------------------------------
// Selection and actions

TRef<IGelloEditorContext> TDSGelloListPresenter::SelectedGello() {
  if (FWaitingGello) {
    TRef<IGelloEditorContext> waiting;
    waiting.swap(FWaitingGello);
    return waiting;
  }
  const int index = ItemIndex();
  if (index < 0) return nullptr;
  TRef<IDSIndexItem> item = FIndexList->Item(index);
  const std::string contextID = TGelloMetadataHandler::MakeContextID(item);
  TRef<TGelloEditorContextList> open = DSEditorContextList();
  const int position = open->IndexOf(contextID);
  if (position >= 0) return open->GetItems(position);
  auto context = MakeRef<TDSEditorContext>(contextID, ItemContent(index), item);
  context->SetOnGelloModified([self = FSelf](TObject*) {
    if (*self) (*self)->HandleGelloModified();
  });
  TRef<IGelloEditorContext> made(context.get());
  open->Add(made);
  return made;
}

void TDSGelloListPresenter::SelectItem() {
  if (FFocusedRow >= 0 && FOnGelloSelected) FOnGelloSelected(*this);
}

TRef<IDSIndexItem> DSGelloTemplateMetadata(const std::string& templateText) {
  try {
    if (TRef<IDSIndexItem> metadata = TGelloMetadataHandler::BuildDSMetadata(templateText))
      return metadata;
  } catch (const EGelloMetadataException&) {
    // The template's rule may not compile where its model's data types are not in scope; its
    // block is fixed, so New still opens it.
  }
  auto metadata = MakeRef<TIndexItem>();
  metadata->SetInstanceID("COMMENT_GELLO:<NEW>");
  metadata->SetVersion("1");
  metadata->SetRevision("1");
  metadata->SetServerID(0);
  metadata->AddKeyword("keyword");
  return TRef<IDSIndexItem>(metadata.get());
}

void TDSGelloListPresenter::NewGello(TDateTime date) {
  const std::string text = DSGelloNewTemplate(date);
  TRef<IDSIndexItem> metadata = DSGelloTemplateMetadata(text);
  const std::string contextID = TGelloMetadataHandler::MakeContextID(metadata);
  FWaitingGello = TRef<IGelloEditorContext>(MakeRef<TDSEditorContext>(contextID, text, metadata).get());
  if (FOnGelloSelected) FOnGelloSelected(*this);
}

void TDSGelloListPresenter::LoadFile() {
  const std::vector<std::string> files = FView.ChooseFiles(false);
  if (files.empty()) return;
  FWaitingGello = TRef<IGelloEditorContext>(MakeRef<TGelloFileEditorContext>(files.front()).get());
}

void TDSGelloListPresenter::EditMetadata() {
  const int index = ItemIndex();
  if (index < 0) return;
  FView.EditMetadata(FView.DialogFileName(), ItemContent(index), FIndexList->Item(index));
}

void TDSGelloListPresenter::ImportGello() {
  RefreshRepository();
  const std::vector<std::string> files = FView.ChooseFiles(true);
  if (files.empty()) return;
  FView.UploadFiles(files);
  FGotContentTypes = false;
  RefreshRepository();
}

void TDSGelloListPresenter::DeleteRevision() {
  const int index = ItemIndex();
  if (index < 0) return;
  TRef<IDSIndexItem> item = FIndexList->Item(index);
  const std::string contextID = TGelloMetadataHandler::MakeContextID(item);
  if (DSEditorContextList()->IndexOf(contextID) >= 0) {
    FView.ShowMessage(kDSGelloStillOpen, kDSGelloDeleteCaption, true);
    return;
  }
  const std::string instanceID = item->GetInstanceID();
  if (!FView.AskYesNo(Format(kDSGelloDeleteQuestion, {instanceID}), kDSGelloDeleteCaption)) return;
  {
    TRef<IInterface> busy = ShowBusyIndicator();
    TRef<IDSContent> content = DSGelloContentOf(ContentList(), item, index);
    // Without a content the server's key of the entry names the record.
    CreateDSRepository()->DeleteContent(content ? content->GetID() : std::to_string(item->GetServerID()));
  }
  FView.ShowMessage(Format(kDSGelloDeleted, {instanceID}), kDSGelloDeleteCaption, false);
  RefreshRepository();
}

void TDSGelloListPresenter::OpenInIDE(TDSGelloListPresenter& sender) {
  TRef<IGelloIDEHost> host = GetGelloIDEHost();
  TRef<IGelloEditorContext> context = sender.SelectedGello();
  if (!context) return;
  host->EmbeddedLoad(context, host->TestData(), OCLRegistry().Globals(), false,
                     host->DSRIDEPackageManager(), true);
}

}  // namespace halyard
