// Fuzzed pages and image lists (item names and bytes as messages bring them) written as HTML
// with side files, as result MHTML and as MDM MHTML into a scratch folder. Only the program's
// exceptions may come out; every file written lies inside the target's folders and is reported,
// and every MHTML part has exactly its three header lines, so no name starts a header or a part.
// Then fuzzed observations through the PDF route's display scan, and a bitmap file of any size.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PageFuzzSupport.h"
#include "config/ConfigObjects.h"
#include "config/ScanReportsConfig.h"
#include "core/Streams.h"
#include "core/ebLogBase.h"
#include "core/StringList.h"
#include "hl7client/handlers/DORXHandler.h"
#include "core/StrCase.h"
#include "images/HL7HTMLBuilder.h"
#include "images/HL7ORUImageBuilder.h"
#include "support/FakeBrannockConfig.h"

using namespace halyard;

namespace {

namespace fs = std::filesystem;

class TFuzzConfig : public TFakeBrannockConfig {
 public:
  TStringList& Written = SavedFiles;
};

// Renders nothing itself: the page and list come from the input, server images from a map.
class TFuzzHTMLBuilder : public THL7HTMLBuilder {
 public:
  std::string HTML;
  std::vector<std::pair<std::string, std::string>> Items;
  std::map<std::string, std::string> Server;

  void FillList(TStringList& images) const {
    for (const auto& [name, bytes] : Items) images.AddObject(name, new TStringStream(bytes));
  }

 protected:
  std::string RenderResult(const TRef<IMESSAGE_ORX>&, TStringList& images, std::int32_t,
                           std::int32_t) override {
    FillList(images);
    return HTML;
  }
  TStream* LoadServerImage(const std::string& src) override {
    const auto found = Server.find(src);
    if (found == Server.end()) return nullptr;
    FServed = std::make_unique<TStringStream>(found->second);
    return FServed.get();
  }

 private:
  std::unique_ptr<TStringStream> FServed;
};

constexpr const char* kFuzzResultHead =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101||ORU^R01|C1|P|2.3.1\rPID|1||P1\r"
    "OBR|1||F1||||20260102\r";
constexpr const char* kFuzzObservations[] = {
    "OBX|1|ED|QD_IMAGE^Image^L||^IM^JPEG^Base64^AAAA||||||F\r",
    "OBX|1|FT|RTF^Report^L||report text||||||F\r",
    "OBX|1|ED|XFDF^Form^L||^AP^XFDF^Base64^AAAA||||||F\r",
    "OBX|1|NM|NA^Sodium||140\rOBX|2|NM|K^Potassium||4.1\r",
};

// Refused names are logged at every run: long runs keep none of it.
class TQuietBuilderLog : public TebConsoleLog {
 public:
  TQuietBuilderLog() : TebConsoleLog(llNone) {}

 protected:
  void WriteLine(int, const std::string&) override {}
};

TRef<IMESSAGE_ORX> FuzzResult(int kind) {
  static std::vector<TRef<IORXAccess>> accesses = [] {
    RegisterXML();
    RegisterConfig();
    RegisterHL7();
    RegisterHTML();
    TTestServices services;
    services.GlobalStorage = MakeRef<TFakeStorage>();
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.Log = MakeRef<TQuietBuilderLog>();
    StartTestFramework(services);
    std::vector<TRef<IORXAccess>> made;
    for (const char* observations : kFuzzObservations) {
      TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
      access->ProcessMessage(std::string(kFuzzResultHead) + observations);
      made.push_back(access);
    }
    return made;
  }();
  return accesses[static_cast<std::size_t>(kind)]->ORX(0, 0, 0);
}

// Traps unless every file under `scratch` lies in one of `folders` and is reported.
void TrapUnlessFilesContained(const fs::path& scratch, const std::vector<fs::path>& folders,
                              const TStringList& reported) {
  for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
    if (!entry.is_regular_file()) continue;
    const fs::path parent = fs::weakly_canonical(entry.path().parent_path());
    bool inside = false;
    for (const fs::path& folder : folders) inside = inside || parent == folder;
    bool listed = false;
    for (const std::string& path : reported)
      listed = listed || fs::weakly_canonical(path) == fs::weakly_canonical(entry.path());
    if (!inside || !listed) __builtin_trap();
  }
}

// Traps unless each part after the first has exactly Content-Type, Content-Location and
// Content-Transfer-Encoding before its blank line.
void TrapUnlessPartsWellFormed(const std::string& mhtml) {
  const std::size_t start = mhtml.find("boundary=\"");
  if (start == std::string::npos) __builtin_trap();
  const std::string boundary =
      "\r\n--" + mhtml.substr(start + 10, mhtml.find('"', start + 10) - start - 10) + "\r\n";
  std::size_t at = mhtml.find(boundary);
  if (at == std::string::npos) __builtin_trap();
  at = mhtml.find(boundary, at + boundary.size());
  while (at != std::string::npos) {
    const std::size_t headers = at + boundary.size();
    const std::size_t blank = mhtml.find("\r\n\r\n", headers);
    if (blank == std::string::npos) __builtin_trap();
    const std::string block = mhtml.substr(headers, blank - headers);
    std::vector<std::string> lines;
    for (std::size_t from = 0;;) {
      const std::size_t end = block.find("\r\n", from);
      lines.push_back(block.substr(from, end == std::string::npos ? end : end - from));
      if (end == std::string::npos) break;
      from = end + 2;
    }
    if (lines.size() != 3 || lines[0].rfind("Content-Type: ", 0) != 0 ||
        lines[1].rfind("Content-Location: ", 0) != 0 ||
        lines[2].rfind("Content-Transfer-Encoding: ", 0) != 0)
      __builtin_trap();
    at = mhtml.find(boundary, blank);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int kind = input.ConsumeIntegralInRange<int>(0, 3);
  const TRef<IMESSAGE_ORX> result = FuzzResult(kind);
  TRef<TFuzzHTMLBuilder> builder = MakeRef<TFuzzHTMLBuilder>();
  builder->HTML = fuzz::TakeText(input, 1024);
  const int count = input.ConsumeIntegralInRange<int>(0, 4);
  for (int i = 0; i < count; ++i) {
    std::string name = input.ConsumeBool() ? "hl7://" : "";
    name += fuzz::TakeText(input, 48);
    const std::string bytes = fuzz::TakeText(input, 64);
    if (input.ConsumeBool()) builder->Server["hl7://" + DecodeURLText(name.substr(
                                                  name.rfind("hl7://", 0) == 0 ? 6 : 0))] = bytes;
    builder->Items.push_back({name, bytes});
  }

  const fs::path scratch = fs::path(fuzz::ScratchFolder("view_builder")) / "t";
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  const fs::path canonical = fs::weakly_canonical(scratch);
  TRef<TFuzzConfig> config = MakeRef<TFuzzConfig>();

  TStringStream html;
  fuzz::Guarded([&] {
    builder->BuildHTMLStream(result, html, TRef<IBrannockProcessConfig>(config),
                             (scratch / "R1.html").string(), -1, -1);
  });
  TrapUnlessFilesContained(scratch, {canonical / "R1"}, config->Written);

  TStringStream mhtml;
  bool written = false;
  fuzz::Guarded([&] {
    builder->BuildMHTMLStream(result, mhtml, (scratch / "R1.mht").string(), -1);
    written = true;
  });
  if (written) TrapUnlessPartsWellFormed(mhtml.DataString());

  fs::remove_all(scratch);
  fs::create_directories(scratch);
  config->Written.Clear();
  TStringList images;
  TImageListGuard freeImages(images);
  builder->FillList(images);
  TStringStream mdm;
  written = false;
  fuzz::Guarded([&] {
    builder->WriteMDMDocumentMHTML({builder->HTML, &images}, mdm,
                                   TRef<IBrannockProcessConfig>(config),
                                   (scratch / "R1.html").string());
    written = true;
  });
  std::vector<fs::path> folders = {canonical / "R1"};
  for (int i = 1; i <= 4; ++i) folders.push_back(canonical / ("R1_" + std::to_string(i)));
  TrapUnlessFilesContained(scratch, folders, config->Written);
  if (written) TrapUnlessPartsWellFormed(mdm.DataString());

  // The display scan of the PDF route over fuzzed observations: one kind per OBX, unless an RTF
  // display of a type without RTF ends the scan, and the RTF route only with RTF in hand.
  const std::string observations = fuzz::TakeText(input, 512);
  const std::int32_t active = input.ConsumeIntegralInRange<std::int32_t>(-1, 8);
  fuzz::Guarded([&] {
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(std::string(kFuzzResultHead) + observations);
    const TRef<IMESSAGE_ORX> fuzzed = access->ORX(0, 0, 0);
    if (!fuzzed) return;
    const auto count = static_cast<std::size_t>(fuzzed->GetOBXCount());
    const TResultDisplayScan scan = ScanResultDisplays(fuzzed, active);
    if (scan.Kinds.size() > count || (scan.UseRTF && !scan.HasRTF)) __builtin_trap();
    if (scan.Kinds.size() < count && (scan.Kinds.empty() || !SameText(scan.Kinds.back(), "RTF")))
      __builtin_trap();
  });

  // A Windows bitmap of any small size: the two headers and the padded rows, nothing more.
  THTMLBitmap bitmap;
  bitmap.Width = input.ConsumeIntegralInRange<std::int32_t>(0, 40);
  bitmap.Height = input.ConsumeIntegralInRange<std::int32_t>(0, 40);
  bitmap.Pixels.assign(static_cast<std::size_t>(bitmap.Width) * bitmap.Height,
                       input.ConsumeIntegral<std::uint32_t>());
  const std::string bmp = EncodeWindowsBitmap(bitmap);
  const std::size_t rowBytes = (static_cast<std::size_t>(bitmap.Width) * 3 + 3) / 4 * 4;
  if (bmp.size() != 54 + rowBytes * static_cast<std::size_t>(bitmap.Height) ||
      bmp.compare(0, 2, "BM") != 0)
    __builtin_trap();
  return 0;
}
