// Fuzzed report template files (templates, header/footers, links) loaded by a fresh store in a
// scratch data folder, then a header/footer looked up for a fuzzed provider and template and the
// store saved and loaded again. No exception may reach the caller; a load never loses a ZRT of a
// templates file that is an HL7 message unless the file is kept aside whole, as one that is none
// always is.
// A fuzzed merge-field text is read as a list filter marker over a fuzzed identifier list; what
// it picks is an ID number of the list.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/metadata/HL7ListFilter.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/templates/UTemplateIntf.h"
#include "platform/SetAsideFiles.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

namespace fs = std::filesystem;

const std::string& TemplatesFolder() {
  static const std::string folder = [] {
    const std::string data = fuzz::ScratchFolder("report-templates");
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.BaseDirectory = data;
    StartTestFramework(services);
    RegisterHL7();
    return data;
  }();
  return folder;
}

std::string ReadWhole(const fs::path& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The template identifiers of a templates file read on its own; false when it is no message.
bool ZRTIdentifiers(const std::string& fileName, std::multiset<std::string>& ids) {
  THL7Combo combo;
  try {
    combo.LoadFromFile(fileName);
    if (combo.HL7Decoder().GetCount() == 0 || combo.HL7Decoder().GetSegmentName(0) != "MSH")
      return false;
    for (std::int32_t index = 1; index < combo.HL7Decoder().GetCount(); ++index) {
      if (auto zrt = Supports<IZRT>(combo.HL7Decoder().GetSegment(index)))
        ids.insert(zrt->getTemplateID()->GetIdentifier());
    }
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = TemplatesFolder();
  FuzzedDataProvider input(data, size);
  const std::string providerID = fuzz::TakeText(input, 16);
  const std::string templateID = fuzz::TakeText(input, 40);
  const std::string marker = fuzz::TakeText(input, 128);
  const std::string identifiers = fuzz::TakeText(input, 256);
  const std::string headerFooters = fuzz::TakeText(input, 2048);
  const std::string links = fuzz::TakeText(input, 2048);
  const std::string templates = input.ConsumeRemainingBytesAsString();
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove(entry, ignored);
  const std::string templatesFile = folder + kReportTemplatesFile;
  std::ofstream(templatesFile, std::ios::binary) << templates;
  std::ofstream(folder + kReportHeaderFooterFile, std::ios::binary) << headerFooters;
  std::ofstream(folder + kReportLinkingFile, std::ios::binary) << links;
  std::multiset<std::string> expected;
  const bool message = ZRTIdentifiers(templatesFile, expected);

  auto store = MakeRef<TReportTemplates>(folder);
  fuzz::Unraised([&] { store->Load(false); });
  std::multiset<std::string> loaded;
  fuzz::Unraised([&] {
    for (std::int32_t index = 0; index < store->TemplateCount(); ++index)
      if (TRef<IZRT> zrt = store->GetTemplate(index))
        loaded.insert(zrt->getTemplateID()->GetIdentifier());
  });
  // A file the store could not use is kept whole; otherwise none of its ZRTs is missing.
  bool kept = false;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (IsSetAsideNameOf(entry.path().filename().string(), kReportTemplatesFile))
      kept = kept || ReadWhole(entry.path()) == templates;
  if (!message && !kept) __builtin_trap();
  if (!kept)
    for (const std::string& id : expected)
      if (loaded.count(id) < expected.count(id)) __builtin_trap();
  fuzz::Unraised([&] {
    auto provider = MakeRef<TDefaultXCN>();
    provider->SetIDNumber(providerID);
    auto reportTemplate = MakeRef<TDefaultCE>(templateID, "", "GUID", "", "", "");
    if (!store->FindHeaderFooter(provider, reportTemplate)) __builtin_trap();
    if (!store->FindHeaderFooter(nullptr, nullptr)) __builtin_trap();
    store->Save();
    auto reread = MakeRef<TReportTemplates>(folder);
    reread->Load(false);
    if (reread->TemplateCount() < store->TemplateCount()) __builtin_trap();
  });
  fuzz::Guarded([&] {
    auto filter = MakeRef<THL7ListFilter>();
    auto list = MakeRef<TCXDecoder>();
    list->SetasText(identifiers);
    const std::string picked = filter->Decode(list, marker);
    bool listed = picked.empty();
    for (std::int32_t index = 0; index < list->GetCount() && !listed; ++index)
      listed = list->GetItem(index)->GetIDNumber() == picked;
    if (!listed) __builtin_trap();
    std::string filled = marker;
    if (!filter->CheckMarker(filled, list->GetCount() > 0 ? list->GetItem(0) : TextToCX("1")))
      __builtin_trap();
  });
  return 0;
}
