/*
 * Keeps the state behind the HL7-to-ADL form: the report lines, the selected line, the ADL text
 * and the last archetype. Loading fills the lines, Generate converts the message behind the
 * selected line, and Save writes the text as it stands after any edits. Changes are announced
 * through OnChanged, from which the form redraws itself.
 */
#include "archetype_ui/tools/HL7ToADLPresenter.h"

#include <new>

#include "archetype/adl/HL7toADL.h"
#include "core/Exception.h"
#include "core/UserMessages.h"
#include "hl7/IOBRGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "platform/AtomicFile.h"

namespace halyard {

namespace {

// The text with every line ended by CR LF, as the ADL model writes it.
std::string WithCRLFLines(const std::string& text) {
  std::string result;
  // Leaves room for about one added character in sixteen: 1600 characters reserve 1700.
  result.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // Steps over the LF of a CR LF pair so that it counts once: "a\r\nb\rc" becomes
      // "a\r\nb\r\nc\r\n".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result += "\r\n";
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  // An unfinished last line gets its ending too, while empty text stays empty.
  if (!result.empty() && result.back() != '\n') result += "\r\n";
  return result;
}

}  // namespace

THL7ToADLPresenter::THL7ToADLPresenter()
    : FHL7Combo(std::make_unique<THL7ComboBase>()),
      FHL7toADL(std::make_unique<adl::THL7toADL>()) {
  FHL7toADL->SetFindSnomedCodes(false);
}

// Defined here because the unique_ptr members need the complete types, which the header only
// forward declares.
THL7ToADLPresenter::~THL7ToADLPresenter() = default;

void THL7ToADLPresenter::Changed() {
  if (OnChanged) OnChanged();
}

void THL7ToADLPresenter::Load() {
  std::string fileName;
  if (ChooseHL7File && ChooseHL7File(fileName)) LoadHL7File(fileName);
}

void THL7ToADLPresenter::LoadHL7File(const std::string& fileName) {
  FLines.clear();
  FSelected = -1;
  try {
    FHL7Combo->LoadFromFile(fileName);
    THL7MsgTranslator& decoder = FHL7Combo->HL7Decoder();
    decoder.SetIndividualMessages(true);
    const int messages = decoder.MessageCount();
    for (int messageIndex = 0; messageIndex < messages; ++messageIndex) {
      decoder.SetMessageIndex(messageIndex);
      for (int i = 0; i < decoder.GetCount(); ++i) {
        TRef<IOBR> obr;
        if (decoder.GetSegmentName(i) != "OBR" || !decoder.RetrieveSegment(i, obr)) continue;
        const TRef<IHL7CE> service = obr->GetUniversal_Service_ID();
        FLines.push_back({service ? service->GetText() : std::string(), messageIndex});
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    // Drops the lines gathered before the failure, so a partial list is not offered.
    FLines.clear();
    Changed();
    throw;
  } catch (const std::exception& e) {
    FLines.clear();
    Changed();
    ShowMessageBox(TMsgDlgType::mtError, e.what());
    return;
  }
  if (!FLines.empty()) FSelected = 0;
  Changed();
}

void THL7ToADLPresenter::SetSelected(int index) {
  // An index outside the list becomes -1, which makes CanGenerate false.
  FSelected = index >= 0 && index < static_cast<int>(FLines.size()) ? index : -1;
  Changed();
}

void THL7ToADLPresenter::Generate() {
  if (!CanGenerate()) return;
  try {
    // Loading leaves the decoder on the last message it visited, so the chosen one is set again
    // before converting.
    FHL7Combo->HL7Decoder().SetMessageIndex(FLines[static_cast<std::size_t>(FSelected)].MessageIndex);
    TRef<adl::IArchetype> archetype = FHL7toADL->Convert(*FHL7Combo, adl::TadlFormat::openEHR);
    // Both results are complete before either member is assigned, so an exception leaves the old
    // text and archetype together.
    std::string text = archetype->asString();
    FADLText = std::move(text);
    FArchetype = archetype;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
    return;
  }
  Changed();
}

void THL7ToADLPresenter::SetADLText(const std::string& text) {
  // Unchanged text is not announced, which spares the form a needless refresh.
  if (text == FADLText) return;
  FADLText = text;
  Changed();
}

void THL7ToADLPresenter::Save() {
  std::string fileName;
  if (CanSave() && ChooseSaveFile && ChooseSaveFile(fileName)) SaveADLFile(fileName);
}

void THL7ToADLPresenter::SaveADLFile(const std::string& fileName) {
  try {
    const std::string bytes = WithCRLFLines(FADLText);
    TAtomicFileWriter writer(fileName);
    writer.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    writer.Commit();
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
}

void THL7ToADLPresenter::Show() {
  if (FArchetype && ShowArchetype) ShowArchetype(FArchetype);
}

}  // namespace halyard
