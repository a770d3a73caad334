/*
 * Turns the metadata block of GELLO source into an index item, offers the server's GELLO libraries
 * as packages, and backs an editor context that saves source to the repository. Metadata goes from
 * the parser to a tuple value, is built into a literal, checked field by field and then copied
 * into the item. The package manager answers its lookups from one cached index list, in which a
 * package's position also selects its content, until ResetRegistry drops it. On saving, the editor
 * context builds the metadata anew from the edited text and checks it against the metadata it was
 * opened with, so that a stored record moves to a new revision or version.
 */
#include "cds/repository/ebGelloDSRepository.h"

#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebCreationLock.h"
#include "ebobj/ebBusyIndicator.h"
#include "ebobj/ebTransportServices.h"
#include "gello/GelloCodeBuilder.h"
#include "gello/ebGellov2Parser.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/values/RttiStatements.h"
#include "util/UtilExceptions.h"

namespace halyard {

// Null means the code has no usable metadata block: no scope, no "metadata" property, a value that
// is no tuple, or no literal built from it. Code that does not parse and a block with wrong fields
// raise EGelloMetadataException instead, so callers can tell absent from invalid.
TRef<IOCLAny> TGelloMetadataHandler::BuildMetaData(const std::string& gelloCode) {
  TStringList messages;
  TRef<IGellov2Parser> parser = CreateGelloParser();
  Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
  // The parser is given the address of a local list, so it is detached again on the failing path
  // and on the normal one before the list goes out of scope.
  yacc->SetMessages(&messages);
  bool parsed = false;
  try {
    parsed = parser->Parse(gelloCode);
  } catch (const std::exception&) {
    yacc->SetMessages(nullptr);
    RaiseInPlaceOf(EGelloMetadataException(kMetadataSyntaxError + messages.Text() + ")"));
  }
  yacc->SetMessages(nullptr);
  if (!parsed) throw EGelloMetadataException(kMetadataParseFailed + messages.Text());

  TRef<IRTTIPackage> scope = yacc->IsPackage() ? yacc->PackageScope() : yacc->MainScope();
  if (!scope) return nullptr;
  TRef<IRTTIProperty> property =
      Supports<IRTTIProperty>(scope->Lookup("metadata", InterfaceIdOf<IRTTIProperty>()));
  if (!property) return nullptr;
  TRef<IRTTIValue> value = property->GetPropertyValue();
  if (!Supports<IRTTITupleValue>(value)) return nullptr;
  TRef<IOCLAny> metadata = TGelloVMExecutable::build_literal(value, property->GetPropertyType());
  if (!metadata) return nullptr;
  // Anything the parser left in `messages` stays there and appears in the raised text too, but
  // does not itself fail the check, which counts only the messages it adds.
  if (!ValidateMetaData(metadata, messages)) {
    messages.Insert(0, kMetadataValidationErrors);
    throw EGelloMetadataException(messages.Text());
  }
  return metadata;
}

namespace {

// The declared type of a field passes as `expected`; else one message for the missing field or
// the wrong type.
bool CheckMetadataField(const TRef<IRTTIClass>& type, const std::string& field, const TRef<IRTTIClass>& expected,
                        TStringList& errors) {
  TRef<IRTTIProperty> property = type ? type->GetPropertyByName(field) : nullptr;
  if (!property) {
    errors.Add(Format(kMetadataMissingValue, {field}));
    return false;
  }
  // A declared or expected type that is null counts as the wrong type and is reported with an
  // empty name in its place.
  TRef<IRTTIClass> declared = property->GetPropertyType();
  if (declared && expected && declared->IsClass(expected)) return true;
  errors.Add(Format(kMetadataWrongType, {field, expected ? expected->GetName() : std::string(),
                                         declared ? declared->GetName() : std::string()}));
  return false;
}

}  // namespace

bool TGelloMetadataHandler::ValidateMetaData(const TRef<IOCLAny>& metadata, TStringList& errors) {
  // The list may already hold messages, so success is judged by its growth. All fields are checked
  // without stopping at the first error: the author gets the full set at once, and null metadata
  // reports every field as missing.
  const int before = errors.Count();
  TRef<IRTTIClass> type = metadata ? metadata->GetInstanceType() : nullptr;
  const TRef<IRTTIClass> integerClass = OCLSystemClass(&TOCLSystemClasses::Integer);
  const TRef<IRTTIClass> stringClass = OCLSystemClass(&TOCLSystemClasses::String);
  const TRef<IRTTIClass> stringsClass = OCLSystemClass(&TOCLSystemClasses::SequenceString);

  CheckMetadataField(type, "version", integerClass, errors);

  TRef<IRTTIProperty> revision = type ? type->GetPropertyByName("revision") : nullptr;
  TRef<IRTTIClass> revisionType = revision ? revision->GetPropertyType() : nullptr;
  // A revision may be an integer or the string "auto". The integer 7 passes, "auto" passes, and
  // the string "7" is reported, which only the value can show, not the declared type. A missing
  // revision takes the other branch and is reported there as missing.
  if (revisionType && revisionType->IsClass(stringClass)) {
    TRef<IRTTIClassInstance> value = metadata->GetPropertyByName("revision");
    if (!value || value->GetasString() != "auto") errors.Add(kMetadataRevisionAuto);
  } else {
    CheckMetadataField(type, "revision", integerClass, errors);
  }

  for (const char* field : {"title", "purpose", "author", "date", "identifier"})
    CheckMetadataField(type, field, stringClass, errors);
  CheckMetadataField(type, "keywords", stringsClass, errors);
  return errors.Count() == before;
}

// Null metadata gives a null item, so the overload taking source returns null for code without a
// metadata block. Author and date are required by ValidateMetaData but are not carried into the
// item.
TRef<IDSIndexItem> TGelloMetadataHandler::BuildDSMetadata(const TRef<IOCLAny>& metadata) {
  if (!metadata) return nullptr;
  // A field without a value becomes empty text, and integers such as version are carried as text.
  auto text = [&metadata](const char* field) {
    TRef<IRTTIClassInstance> value = metadata->GetLookupNilCheck(field);
    return value ? value->GetasString() : std::string();
  };
  auto item = MakeRef<TIndexItem>();
  item->SetInstanceID(text("identifier"));
  item->SetVersion(text("version"));
  item->SetRevision(text("revision"));
  item->SetTitle(text("title"));
  item->SetPurpose(text("purpose"));
  item->SetServerID(0);
  TStringList keywords;
  if (auto sequence = Supports<IRTTICollectionInstance>(metadata->GetLookupNilCheck("keywords"))) {
    for (int i = 0; i < sequence->GetCount(); ++i) {
      TRef<IRTTIClassInstance> keyword = sequence->GetElements(i);
      // A null element is kept as an empty keyword, so the others keep their positions.
      keywords.Add(keyword ? keyword->GetasString() : std::string());
    }
  }
  item->SetKeywords(keywords);
  return item;
}

TRef<IDSIndexItem> TGelloMetadataHandler::BuildDSMetadata(const std::string& gelloCode) {
  return BuildDSMetadata(BuildMetaData(gelloCode));
}

std::string TGelloMetadataHandler::MakeContextID(const TRef<IDSIndexItem>& metadata) {
  return metadata ? metadata->GetInstanceID() : std::string();
}

// ---------------------------------------------------------------------------------------------
// The repository package manager

TRef<IDSIndexList> TDSRepositoryPackageManager::IndexList() {
  if (FIndexList) return FIndexList;
  TRef<IConnectionManager> connections = GetConnectionManager();
  if (connections && !connections->GetDefaultServer().empty()) {
    try {
      FIndexList = CreateDSRepository()->RetrieveIndexEx(kDSGelloLibraryType);
    } catch (const EHL7ConnectException&) {
      FIndexList = nullptr;
    }
  }
  if (!FIndexList) {
    auto empty = MakeRef<TIndexList>();
    empty->SetContentType(kDSGelloLibraryType);
    FIndexList = empty;
  }
  return FIndexList;
}

void TDSRepositoryPackageManager::ListPackages(TStringList& names) {
  TRef<IDSIndexList> list = IndexList();
  for (std::int32_t i = 0; i < list->Count(); ++i) names.Add(list->Item(i)->GetContentIdentifier());
}

std::int32_t TDSRepositoryPackageManager::IndexOfPackage(const std::string& name) {
  TRef<IDSIndexList> list = IndexList();
  for (std::int32_t i = 0; i < list->Count(); ++i)
    if (SameText(list->Item(i)->GetContentIdentifier(), name)) return i;
  return -1;
}

std::int32_t TDSRepositoryPackageManager::IndexOfInstance(const std::string& instanceID) {
  TRef<IDSIndexList> list = IndexList();
  for (std::int32_t i = 0; i < list->Count(); ++i)
    if (SameText(list->Item(i)->GetInstanceID(), instanceID)) return i;
  return -1;
}

// Relies on the index list and its contents running in parallel: position 3 in one is position 3
// in the other. A negative index gives empty text, which lets LoadSource pass on a failed search
// unchecked.
std::string TDSRepositoryPackageManager::ContentAt(std::int32_t index) {
  if (index < 0) return std::string();
  TRef<IDSContentList> contents = IndexList()->Content();
  if (!contents || index >= contents->Count()) return std::string();
  TRef<IDSContent> content = contents->GetContent(index);
  return content ? content->GetContent() : std::string();
}

std::string TDSRepositoryPackageManager::FindPackageFile(const std::string& name) {
  const std::int32_t index = IndexOfPackage(name);
  // The instance identifier serves as the package's file name, and LoadSource accepts it as such.
  return index < 0 ? std::string() : IndexList()->Item(index)->GetInstanceID();
}

std::string TDSRepositoryPackageManager::GetPackageSource(const std::string& name, std::string& fileName, bool) {
  // Cleared first, so an unknown package does not leave the caller's earlier file name in place.
  fileName.clear();
  const std::int32_t index = IndexOfPackage(name);
  if (index < 0) return std::string();
  fileName = IndexList()->Item(index)->GetInstanceID();
  return ContentAt(index);
}

std::string TDSRepositoryPackageManager::LoadSource(const std::string& fileName) {
  return ContentAt(IndexOfInstance(fileName));
}

void TDSRepositoryPackageManager::ResetRegistry() {
  TBasePackageManager::ResetRegistry();
  // The next lookup retrieves the index again, which is how libraries changed on the server, or a
  // server that was unreachable, come into view.
  FIndexList = nullptr;
}

TRef<IGelloEditorContext> TDSRepositoryPackageManager::CreateEditorContext(const std::string& contextID) {
  const std::string source = LoadSource(contextID);
  // An unknown identifier and a library with empty source both end here, so no editor opens on
  // empty text.
  if (source.empty()) return nullptr;
  const std::int32_t index = IndexOfInstance(contextID);
  TRef<IDSIndexItem> metadata = index < 0 ? nullptr : IndexList()->Item(index);
  return MakeRef<TDSEditorContext>(contextID, source, metadata);
}

namespace {

TebCreationLock gDSPackageManagerLock;

TRef<TDSRepositoryPackageManager>& DSPackageManagerInstance() {
  static TRef<TDSRepositoryPackageManager> instance;
  return instance;
}

}  // namespace

TRef<TDSRepositoryPackageManager> GetDSRepositoryPackageManager() {
  TRef<TDSRepositoryPackageManager>& instance = DSPackageManagerInstance();
  if (!instance) {
    TCreationLockGuard guard(gDSPackageManagerLock);
    if (!instance) instance = MakeRef<TDSRepositoryPackageManager>();
  }
  return instance;
}

// ---------------------------------------------------------------------------------------------
// The repository editor context

TRef<TGelloEditorContextList> DSEditorContextList() {
  // Made on the first call and shared by all callers; CloseGello takes a context out of it.
  static TRef<TGelloEditorContextList> list = MakeRef<TGelloEditorContextList>();
  return list;
}

TDSEditorContext::TDSEditorContext(std::string contextID, const std::string& gelloCode,
                                   TRef<IDSIndexItem> metadata)
    : TGelloEditorContext(std::move(contextID), nullptr, false),
      FOwnSource(std::make_unique<TStringList>()),
      Fmetadata(std::move(metadata)) {
  // The base class is built with a null source because its constructor runs before FOwnSource
  // exists. FGelloSource is then pointed at the owned list and does not own it, so FOwnSource must
  // not be replaced without setting it again.
  FOwnSource->SetText(gelloCode);
  FGelloSource = FOwnSource.get();
}

TRef<TDSEditorContext> TDSEditorContext::CreateFromDSR(const std::string& contextID) {
  // The text before the first colon is the content type, while the server is asked with the whole
  // identifier. "LIB:abc" has the type "LIB" and the short context "abc"; without a colon the
  // whole text is the type and the short context is empty.
  const std::string::size_type colon = contextID.find(':');
  const std::string contentType = colon == std::string::npos ? contextID : contextID.substr(0, colon);
  std::string content;
  CreateDSRepository()->RetrieveContentByInstanceID(contentType, contextID, content);
  // The metadata comes from the source's own block, not from the index. Source that does not parse
  // or has an invalid block raises here, and no context is made.
  return MakeRef<TDSEditorContext>(contextID, content, TGelloMetadataHandler::BuildDSMetadata(content));
}

std::string TDSEditorContext::GetShortContext() {
  const std::string::size_type colon = FContextID.find(':');
  return colon == std::string::npos ? std::string() : FContextID.substr(colon + 1);
}

void TDSEditorContext::CloseGello() {
  DSEditorContextList()->Remove(TRef<IInterface>(static_cast<IGelloEditorContext*>(this)));
  TGelloEditorContext::CloseGello();
}

void TDSEditorContext::SaveGello(const std::string& gelloCode) {
  // The base class takes the code first; the checks and the upload below then read it back from
  // FGelloSource.
  TGelloEditorContext::SaveGello(gelloCode);
  TRef<IDSIndexItem> saved = TGelloMetadataHandler::BuildDSMetadata(FGelloSource->Text());
  TRef<IDSIndexItem> stored = Fmetadata;
  // A record that still has the new-content identifier counts as not stored, so there is no
  // earlier identifier or revision to compare with.
  const bool storedRecord = stored && stored->GetContentIdentifier() != kDSNewContentIdentifier;
  if (saved) {
    if (storedRecord) {
      if (saved->GetInstanceID() != stored->GetInstanceID()) throw EGelloMetadataException(kMetadataIdentifierMismatch);
      // Revisions are compared only within the same version. With version 2, revision 5 stored, a
      // block saying version 2 and revision 5 raises, revision 6 is accepted, and "auto" becomes
      // 6.
      if (saved->GetVersion() == stored->GetVersion()) {
        if (saved->GetRevision() != "auto") {
          if (StrToInt(saved->GetRevision()) <= StrToInt(stored->GetRevision()))
            throw EGelloMetadataException(kMetadataNotUpdated);
        } else {
          saved->SetRevision(IntToStr(StrToInt(stored->GetRevision()) + 1));
        }
      }
    } else if (saved->GetContentIdentifier() == kDSNewContentIdentifier) {
      // A new record, or a context without stored metadata: the block must name the record.
      throw EGelloMetadataException(kMetadataIdentifierNotSet);
    }
  } else {
    if (!stored) throw EGelloMetadataException(kMetadataMissing);
    // Without a block the stored metadata stands in, one revision on: 5 becomes 6. A copy is
    // filled and `stored` left alone, so a save that raises does not use up the revision.
    const std::string revision = IntToStr(StrToInt(stored->GetRevision()) + 1);
    // The stored metadata goes to the server with the next revision; it keeps it once saved.
    auto next = MakeRef<TIndexItem>();
    next->SetInstanceID(stored->GetInstanceID());
    next->SetVersion(stored->GetVersion());
    next->SetRevision(revision);
    next->SetTitle(stored->GetTitle());
    next->SetPurpose(stored->GetPurpose());
    next->SetServerID(stored->GetServerID());
    next->SetKeywords(stored->GetKeywords());
    saved = next;
  }
  {
    // Held for the length of this block, so the reference is released when the save ends, also
    // when it raises.
    TRef<IInterface> busy = ShowBusyIndicator();
    CreateDSRepository()->SaveContentToRepositoryWithMetadata(FGelloSource->Text(), saved);
  }
  // The server holds this version and revision now: the next save is checked against them.
  if (stored) {
    // `stored` and Fmetadata refer to the same object, so this updates the context itself. Without
    // it a second save with "auto" would work out the same revision again.
    stored->SetVersion(saved->GetVersion());
    stored->SetRevision(saved->GetRevision());
  }
}

}  // namespace halyard
