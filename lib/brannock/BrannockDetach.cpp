// Oversized messages: every embedded document moved into a file of its own in the
// report-scanning folder, the OBX left as a link to it, for practice systems that refuse large
// message files.
#include <cstdint>

#include "brannock/BrannockSupport.h"
#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/ScanReportsConfig.h"
#include "core/StrCase.h"
#include "core/Utf8.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/metadata/ProductIdentity.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7LOINC.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7server/HL7MessageModifier.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Shrinks a message that exceeds the configured size by writing its ED documents to files and
// turning each such OBX into a link. DetachLargeDocuments drives this: it checks the size, takes
// one base name from DocumentFileBaseName for the whole message, then walks the segments. The link
// takes one of two forms, FT text with a hyperlink for pmsMD or an RP pointer filled in by
// SetOBXToDocumentLink for other applications.
constexpr std::size_t kDocumentBaseNameLength = 230;

}  // namespace

// The limit is widened to 64 bits before the multiplication, because a setting of 2048 already
// gives 2147483648, one more than a signed 32-bit integer holds. A setting of 5 gives 5242880.
std::int64_t TBrannockProcess::MaxMessageSizeBytes() {
  return static_cast<std::int64_t>(
             FrameworkConfig()->GeneralConfig()->GetRevisedMD3FileSizeLimit()) *
         1048576;
}

// Anna Smith, born 19700101, with the test FBC gives "Smith_Anna_19700101_FBC". A missing PID or
// OBR leaves its parts empty but keeps the underscores. Characters that are invalid in file names
// are still present here; the caller removes them.
std::string TBrannockProcess::DocumentFileBaseName(THL7ComboBase& combo) {
  THL7MsgTranslator& translator = combo.HL7Decoder();
  std::string family, given, birth, service;
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "PID") {
      if (TRef<IPID> pid = Supports<IPID>(translator.GetSegment(index))) {
        const TRef<IHL7XPN> patient = pid->GetPatient_Name(0);
        family = patient->GetFamilyName();
        given = patient->GetGivenName();
        birth = pid->GetDate_Of_Birth();
      }
    } else if (name == "OBR") {
      if (TRef<IOBR> obr = Supports<IOBR>(translator.GetSegment(index)))
        service = obr->GetUniversal_Service_ID()->GetText();
      // The walk ends at the first OBR, so later tests do not affect the name and a PID is seen
      // only if it comes earlier.
      break;
    }
  }
  const std::string base = family + "_" + given + "_" + birth + "_" + service;
  // A base of 229 is returned as it is and one of 300 is cut to 230. The caller adds the extension
  // afterwards, so the cut cannot remove it.
  return Utf8Length(base) > kDocumentBaseNameLength - 1
             ? Utf8Truncate(base, kDocumentBaseNameLength)
             : base;
}

void TBrannockProcess::DetachLargeDocuments(THL7ComboBase& combo) {
  if (ConfiguredProductKind() == qdApp_PELLION) return;
  THL7MsgTranslator& translator = combo.HL7Decoder();
  const std::string text = translator.GetHL7Message()->GetHL7MessageString();
  if (static_cast<std::int64_t>(Utf8Length(text)) <= MaxMessageSizeBytes()) return;
  const std::string folder = FrameworkConfig()->ScanReportsConfig()->GetSavePath();
  const bool medicalDirector =
      MessageModifierFactory()->ConfiguredApplication() == TpmsApplication::pmsMD;
  // Every document of the message is named after the same patient and test.
  const std::string baseName = DocumentFileBaseName(combo);
  bool moved = false;
  bool folderMade = false;
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    if (translator.GetSegmentName(index) != "OBX") continue;
    TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
    if (!obx || !SameText(obx->GetValue_Type(), "ED")) continue;
    const TBrannockRawTextOff rawOff(obx);
    TRef<IHL7ED> ed = Supports<IHL7ED>(obx->GetObservation_Value(0));
    if (!ed) continue;
    const std::string name =
        RemoveInvalidFileNameCharsAndSpaces(baseName + "." + LowerCase(ed->GetDataSubType()));
    // The folder is created when the first document turns up, so a large message without ED
    // documents creates none.
    if (!folderMade) {
      ForceDirectories(folder);
      folderMade = true;
    }
    const std::vector<std::uint8_t> bytes = ed->LoadDataTBytes();
    // Two PDFs in one message ask for the same name, so the link below is built from the path
    // returned here and not from the name requested.
    const std::string path = WriteNewOutputFile(
        name, folder, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const std::string fileName = ExtractFileName(path);
    TRef<IHL7CE> code = obx->GetObservation_Identifier();
    if (medicalDirector) {
      // The value type changes before the value is fetched again, since the fetch below expects a
      // simple text value where the earlier one expected ED.
      obx->SetValue_Type("FT");
      code->SetIdentifier(LOINCCodeByIndex(1));
      code->SetText("");
      code->SetNameOfCodingSystem("LN");
      if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
        value->SetSimpleTypeValue(kBrannockDisplayInFile + HyperlinkToFile(path, fileName, false));
      moved = true;
    } else {
      obx->SetValue_Type("RP");
      code->SetIdentifier("QD_DOCUMENT");
      code->SetText("Detached Document");
      code->SetNameOfCodingSystem("L");
      SetOBXToDocumentLink(path, obx);
    }
  }
  // Added once, after the walk, so the segment count and indexes used in the loop stay valid.
  if (moved) AddPITSegment(combo);
}

// The OBX must already have value type RP; if its value is not an RP, nothing is changed. The
// pointer holds the bare file name without its folder.
void TBrannockProcess::SetOBXToDocumentLink(const std::string& path, const TRef<IOBX>& obx) {
  TRef<IHL7RP> link = Supports<IHL7RP>(obx->GetObservation_Value(0));
  if (!link) return;
  link->SetPointer(ExtractFileName(path));
  TRef<IHL7HD> application = link->GetApplicationID();
  application->SetNameSpaceID("");
  application->SetUniversalID("");
  application->SetUniversalIDType("URI");
  link->SetApplicationID(application);
  link->SetTypeOfData("text");
  link->SetSubType("html");
}

}  // namespace halyard
