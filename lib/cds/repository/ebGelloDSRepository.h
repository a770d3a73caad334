// The metadata block of a GELLO text kept in the decision-support repository: a top-level
// declaration `metadata` whose value is a tuple literal (identifier, title, version, revision,
// purpose, author, date, keywords), compiled with the GELLO compiler, validated, and turned into
// the repository's index item; the "GELLOLIB" records of the repository as packages; and the
// editor context over one repository record, which checks the block and numbers revisions when
// it saves.
#pragma once

#include <string>

#include "cds/CdsExceptions.h"
#include "cds/ide/GelloIDE_Impl.h"
#include "cds/repository/DSObjectRepository.h"
#include "core/StringList.h"
#include "ocl/OCLIntf.h"

namespace halyard {

inline constexpr const char* kMetadataSyntaxError = "syntax error parsing gello metadata (";
inline constexpr const char* kMetadataParseFailed =
    "unable to parse metadata from gello due to syntax errors. ";
inline constexpr const char* kMetadataValidationErrors = "Validation errors:";
inline constexpr const char* kMetadataMissingValue = "metadata value does not exist for \"%s\"";
inline constexpr const char* kMetadataWrongType = "metadata value type is wrong for \"%s\". expected %s, got %s";
inline constexpr const char* kMetadataRevisionAuto =
    "metadata value \"revision\" must be \"auto\" or a positive integer";

class TGelloMetadataHandler {
 public:
  // The value of the text's `metadata` tuple, or null when the text has none (no declaration of
  // that name, or a value that is no tuple literal). Raises EGelloMetadataException when the
  // text does not compile ("syntax error parsing gello metadata (" or "unable to parse metadata
  // from gello due to syntax errors. " with the compiler's messages) or the block is invalid
  // ("Validation errors:" and one line per problem, after any compiler messages).
  static TRef<IOCLAny> BuildMetaData(const std::string& gelloCode);
  // Appends one message per problem; true when this call added none.
  static bool ValidateMetaData(const TRef<IOCLAny>& metadata, TStringList& errors);
  // The index item of a metadata object (ServerID 0; author and date are not carried); null for
  // null.
  static TRef<IDSIndexItem> BuildDSMetadata(const TRef<IOCLAny>& metadata);
  // BuildDSMetadata of BuildMetaData of the text; raises as BuildMetaData.
  static TRef<IDSIndexItem> BuildDSMetadata(const std::string& gelloCode);
  // The editor context id of a repository record: its instance id.
  static std::string MakeContextID(const TRef<IDSIndexItem>& metadata);
};

inline constexpr const char* kDSGelloLibraryType = "GELLOLIB";
inline constexpr const char* kDSNewContentIdentifier = "<NEW>";
inline constexpr const char* kMetadataIdentifierMismatch = "metadata.identifier in Gello does not match";
inline constexpr const char* kMetadataNotUpdated =
    "metadata.version and/or metadata.revision in Gello has not been updated or is older.";
inline constexpr const char* kMetadataIdentifierNotSet = "metadata.identifier has not been set";
inline constexpr const char* kMetadataMissing = "no metadata associated with this Gello - missing metadata object";

// The "GELLOLIB" records of the repository on the default server as packages: a record's
// package name is its content identifier (matched without regard to case), its file name its
// instance id. The index is fetched on first use and kept until ResetRegistry; the contents of
// every record are fetched together on the first need of a source. Without a default server, or
// when the server cannot be reached (EHL7ConnectException), the index is empty; other errors
// reach the caller and nothing is kept.
class TDSRepositoryPackageManager : public TBasePackageManager, public virtual IGelloIDEPackageManager {
 public:
  TRef<IDSIndexList> IndexList();

  void ListPackages(TStringList& names) override;
  std::string FindPackageFile(const std::string& name) override;
  std::string GetPackageSource(const std::string& name, std::string& fileName, bool fromStorage) override;
  std::string LoadSource(const std::string& fileName) override;
  // Also drops the index and its contents.
  void ResetRegistry() override;
  // A repository context over the record, or null when it has no source.
  TRef<IGelloEditorContext> CreateEditorContext(const std::string& contextID) override;

 private:
  // The content at the item's position; empty without one.
  std::string ContentAt(std::int32_t index);
  std::int32_t IndexOfPackage(const std::string& name);
  std::int32_t IndexOfInstance(const std::string& instanceID);

  TRef<IDSIndexList> FIndexList;
};

// The process-wide manager, made on first use under a creation lock.
TRef<TDSRepositoryPackageManager> GetDSRepositoryPackageManager();

// An editor context over one repository record, owning its text; `metadata` is the record's
// stored metadata (content identifier "<NEW>" for a record the server does not hold yet).
class TDSEditorContext : public TGelloEditorContext {
 public:
  TDSEditorContext(std::string contextID, const std::string& gelloCode, TRef<IDSIndexItem> metadata);
  // The record's text from the repository, with the metadata of its block (null without one).
  static TRef<TDSEditorContext> CreateFromDSR(const std::string& contextID);

  TRef<IDSIndexItem> Getmetadata() const { return Fmetadata; }
  void Setmetadata(TRef<IDSIndexItem> value) { Fmetadata = std::move(value); }

  // The id after its first ":" (empty without one).
  std::string GetShortContext() override;
  // Leaves the list of open repository contexts.
  void CloseGello() override;
  // Replaces the text, checks its block against the stored metadata, numbers the revision
  // ('auto': the stored one plus 1; no block: the stored metadata with its revision plus 1) and
  // stores the text on the default server. A faulty or unfitting block raises
  // EGelloMetadataException and nothing is stored. After a successful save the stored metadata
  // holds the saved version and revision, so the same text saved again is checked against them;
  // a context without stored metadata is treated as a new record.
  void SaveGello(const std::string& gelloCode) override;

 private:
  std::unique_ptr<TStringList> FOwnSource;
  TRef<IDSIndexItem> Fmetadata;
};

// The open repository contexts (main thread only).
TRef<TGelloEditorContextList> DSEditorContextList();

}  // namespace halyard
