// What the GELLO uploader does, without a widget: the metadata fields of one GELLO text (from the
// repository's index entry or from the text's own metadata block), the checks of the OK button,
// the edit and update of the text, the upload as a content record to the "DEFAULT" server, and
// the upload of a list of files one after another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cds/repository/DSObjectRepository.h"
#include "core/ebInterface.h"

namespace halyard {

inline constexpr const char* kGelloUploadCaption = "Upload Gello";
inline constexpr const char* kGelloUploading = "Uploading gello file";
inline constexpr const char* kGelloNoMetadata = "no metadata in Gello!!";
inline constexpr const char* kGelloUploadError = "GELLO Upload Error - ";
inline constexpr const char* kGelloEditCaption = "&Edit";
inline constexpr const char* kGelloUpdateCaption = "&Update";
// The content types the type list offers before any other is written.
inline constexpr const char* kGelloUploadTypes[] = {"GELLOLIB", "QAP_GELLO", "GELLO"};

// The dialog as the presenter sees it.
class IGelloUploadView {
 public:
  virtual ~IGelloUploadView() = default;
  // The presenter changed fields or the caption: the widgets show them again.
  virtual void Refresh() = 0;
  // An information box with an OK button.
  virtual void Inform(const std::string& text) = 0;
  // The error box of a list upload: true for OK (go on with the next file), false for Cancel.
  virtual bool AskUploadError(const std::string& text) = 0;
  // Shows the form without waiting (the list upload).
  virtual void ShowForList() = 0;
  // Hides the form and shows it modally so the user can correct the fields and upload with OK;
  // true when it closed with OK.
  virtual bool CorrectModally() = 0;
};

class TGelloUploadPresenter {
 public:
  TGelloUploadPresenter();

  std::string Code;
  std::string CodingSystem;
  std::string GelloCode;
  std::string GelloFilename;
  std::vector<std::string> Keywords;
  std::string Purpose;
  std::string Revision;
  std::string Title;
  std::string Version;

  // The form's caption: the upload's progress and result.
  const std::string& Caption() const { return FCaption; }
  const std::vector<std::string>& GelloTypes() const { return FGelloTypes; }
  const std::string& GelloType() const { return FGelloType; }
  // Adds a value that is not yet among the types, then selects it.
  void SetGelloType(const std::string& value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  // "&Edit" while read-only, "&Update" while the text is edited.
  std::string EditUpdateCaption() const { return FReadOnly ? kGelloEditCaption : kGelloUpdateCaption; }

  // Title from the file name, then the entry's type, code, version, revision, title, purpose and
  // keywords (kept as they are).
  void FillFromIndexItem(const TRef<IDSIndexItem>& metadata);
  // Title from the file name, then the lines of the text's metadata block: version, revision,
  // title, purpose, and keywords split at blanks and commas, in upper case.
  void FillFromText();
  // Empties the fields that describe one text (code, coding system, version, revision, title,
  // purpose, keywords); the content type stays.
  void ClearMetadata();

  // OK needs a version, a revision, a title and a type.
  bool OKEnabled() const;
  // Edit makes the text editable; Update fills the fields from the text's metadata block and
  // makes it read-only again, or shows "no metadata in Gello!!" and leaves it editable.
  void EditUpdate(IGelloUploadView& view);
  // Stores the text with its metadata as a new content record on the "DEFAULT" server; answers
  // the server's id of the content. The caption reports progress and the result; a failure raises.
  std::int32_t Upload(IGelloUploadView& view);
  // The OK button: uploads and shows the result in an information box; a failure raises.
  void OK(IGelloUploadView& view);

  // Uploads each file in turn: its text, its metadata block (or the text's lines), the upload. A
  // failure asks whether to go on; Cancel lets the user correct that file in the dialog, and
  // Cancel there ends the list. False when the list was ended early.
  bool UploadList(const std::vector<std::string>& fileNames, IGelloUploadView& view);

 private:
  std::string FCaption = kGelloUploadCaption;
  std::vector<std::string> FGelloTypes;
  std::string FGelloType;
  bool FReadOnly = true;
};

}  // namespace halyard
