// The GELLO uploader's presenter: metadata fields, edit and update, and the uploads.
#include "gello_ui/repository/GelloUploadPresenter.h"

#include <algorithm>
#include <filesystem>

#include "cds/repository/ebGelloDSRepository.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "ebobj/ebBusyIndicator.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZDSGen.h"
#include "hl7/types/HL7EncapsulatedTypes.h"
#include "hl7client/calls/HL7Combo.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// The file name without folder and extension, in lower case.
std::string GelloUploadTitleOf(const std::string& fileName) {
  return LowerCase(std::filesystem::path(fileName).stem().string());
}

// A metadata value: trimmed, then without its trailing "," and "'" and its leading "'".
std::string GelloUploadValueOf(const std::string& text) {
  std::string value = Trim(text);
  while (!value.empty() && (value.back() == ',' || value.back() == '\'')) value.pop_back();
  std::size_t start = 0;
  while (start < value.size() && value[start] == '\'') ++start;
  return value.substr(start);
}

}  // namespace

TGelloUploadPresenter::TGelloUploadPresenter()
    : FGelloTypes(std::begin(kGelloUploadTypes), std::end(kGelloUploadTypes)) {}

void TGelloUploadPresenter::SetGelloType(const std::string& value) {
  if (!value.empty() && std::find(FGelloTypes.begin(), FGelloTypes.end(), value) == FGelloTypes.end())
    FGelloTypes.push_back(value);
  FGelloType = value;
}

void TGelloUploadPresenter::ClearMetadata() {
  Code.clear();
  CodingSystem.clear();
  Version.clear();
  Revision.clear();
  Title.clear();
  Purpose.clear();
  Keywords.clear();
}

void TGelloUploadPresenter::FillFromIndexItem(const TRef<IDSIndexItem>& metadata) {
  Title = GelloUploadTitleOf(GelloFilename);
  SetGelloType(metadata->GetContentType());
  if (TRef<IHL7CE> code = metadata->GetCode()) {
    Code = code->GetIdentifier();
    CodingSystem = code->GetNameOfCodingSystem();
  }
  Version = metadata->GetVersion();
  Revision = metadata->GetRevision();
  Title = metadata->GetTitle();
  Purpose = metadata->GetPurpose();
  const TStringList& keywords = metadata->GetKeywords();
  Keywords.clear();
  for (int index = 0; index < keywords.Count(); ++index) Keywords.push_back(keywords[index]);
}

void TGelloUploadPresenter::FillFromText() {
  Title = GelloUploadTitleOf(GelloFilename);
  TStringList lines;
  lines.SetText(GelloCode);
  bool inBlock = false;
  for (int index = 0; index < lines.Count(); ++index) {
    std::string line = lines[index];
    // The word that opens the block counts in this spelling only.
    if (line.find("metadata") != std::string::npos) {
      inBlock = true;
      const std::size_t brace = line.find('{');
      if (brace != std::string::npos) line = line.substr(brace + 1);
    }
    if (Trim(line) == "}") inBlock = false;
    if (!inBlock) continue;
    const std::string trimmed = Trim(line);
    const std::size_t equals = trimmed.find('=');
    const std::string key = LowerCase(Trim(trimmed.substr(0, equals)));
    const std::string value =
        equals == std::string::npos ? std::string() : GelloUploadValueOf(trimmed.substr(equals + 1));
    if (key.empty() || value.empty()) continue;
    if (key == "version") {
      Version = value;
    } else if (key == "revision") {
      Revision = value;
    } else if (key == "title") {
      Title = value;
    } else if (key == "purpose") {
      Purpose = value;
    } else if (key == "keywords") {
      std::string piece;
      for (char c : value + " ") {
        if (c == ' ' || c == ',') {
          if (!piece.empty()) Keywords.push_back(UpperCase(piece));
          piece.clear();
        } else {
          piece += c;
        }
      }
    }
  }
}

bool TGelloUploadPresenter::OKEnabled() const {
  return !Version.empty() && !Revision.empty() && !Title.empty() && !FGelloType.empty();
}

void TGelloUploadPresenter::EditUpdate(IGelloUploadView& view) {
  if (FReadOnly) {
    FReadOnly = false;
    view.Refresh();
    return;
  }
  TRef<IDSIndexItem> metadata = TGelloMetadataHandler::BuildDSMetadata(GelloCode);
  if (!metadata) {
    view.Inform(kGelloNoMetadata);
    return;
  }
  FillFromIndexItem(metadata);
  FReadOnly = true;
  view.Refresh();
}

std::int32_t TGelloUploadPresenter::Upload(IGelloUploadView& view) {
  FCaption = kGelloUploading;
  view.Refresh();
  TRef<IDecisionSupportRepository> repository = CreateDSRepository();
  TRef<IZDS> record = repository->NewObjectRecord();
  if (!Code.empty() && !CodingSystem.empty()) {
    record->setINSTANCEID(FGelloType + ":" + Code + "^^" + CodingSystem);
    TRef<IHL7CE> service = record->getUNIVERSAL_SERVICE_ID();
    service->SetIdentifier(Code);
    service->SetNameOfCodingSystem(CodingSystem);
  } else if (!Code.empty()) {
    record->setINSTANCEID(FGelloType + ":" + Code);
  } else {
    record->setINSTANCEID(FGelloType + ":" + Title);
  }
  record->setCONTENT_TYPE(FGelloType);
  record->setTITLE(Title);
  record->setVERSION(Version);
  record->setREVISION(Revision);
  record->getCONTENT()->AddString(GelloCode, THL7ED_Type::edMachineReadableText,
                                  THL7ED_SubType::stNone, THL7ED_Encoding::enBase64);
  record->setPURPOSE(Purpose);
  for (std::size_t index = 0; index < Keywords.size(); ++index)
    record->getKEYWORDS(static_cast<std::int32_t>(index))->SetText(Keywords[index]);
  std::int32_t id;
  {
    TRef<IInterface> busy = ShowBusyIndicator();
    id = repository->Execute(kDefaultServerName);
  }
  FCaption = "Saved to Server with ID: " + std::to_string(id) + " ( Title: " + Title +
             " Version: " + Version + " Revision: " + Revision + ")";
  view.Refresh();
  return id;
}

void TGelloUploadPresenter::OK(IGelloUploadView& view) {
  Upload(view);
  view.Inform(FCaption);
}

bool TGelloUploadPresenter::UploadList(const std::vector<std::string>& fileNames,
                                       IGelloUploadView& view) {
  for (const std::string& fileName : fileNames) {
    view.ShowForList();
    // Nothing of the file before may name or describe this one's record (keywords would pile up).
    ClearMetadata();
    GelloFilename = fileName;
    GelloCode.clear();
    try {
      GelloCode = LoadFileToString(fileName);
      view.Refresh();
      if (TRef<IDSIndexItem> metadata = TGelloMetadataHandler::BuildDSMetadata(GelloCode))
        FillFromIndexItem(metadata);
      else
        FillFromText();
      view.Refresh();
      Upload(view);
    } catch (const Exception& e) {
      view.Refresh();
      if (!view.AskUploadError(kGelloUploadError + e.Message()) && !view.CorrectModally())
        return false;
    }
  }
  return true;
}

}  // namespace halyard
