// The modifier chain's cost: CreateModifier and HL7Response of a custom preset of the three
// header decorators over a 3 KB result and over a 50-message batch, each beside loading the same
// text into a message container (the load the modifier makes first) in the same run. Then each
// rebuilding decorator, two in-place ones and a chain of five, beside loading the text and
// copying every segment once through WriteSegment (what a rebuilding decorator does at least).
// Then the XHTML display decorators over a result whose display is a 5 MB XHTML document, beside
// the same load and copy, and the character-reference conversion beside decoding the display.
// Then the conversion and renumbering decorators beside the load and copy, and the line wrap and
// character substitution over a result with a 1 MB FT report beside its load and copy. Last the
// whole "Tolvane Modifier" preset with the registered signer and a directory that answers every
// look-up, beside the unmodified message's assembly (loaded and every segment copied once).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "HL7BenchMessages.h"
#include "PKI/PKISignORU.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/handlers/DORXHandler.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "modifiers/HTMLDisplayDecorators.h"
#include "support/FakeHL7Connection.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

constexpr const char* kHeaderPreset = "Header fix-ups";
constexpr const char* kFivePreset = "Five decorators";
const char* const kBenchDecorators[] = {"TSelectOnlyHTMLDisplaySegmentIfPresent",
                                        "TReplaceInsecureOBXRPLinks",
                                        "TRemoveURIRPLinkSegment",
                                        "TSetMSH18CharsetToUnicodeUTF8",
                                        "TResequence_HTML_OBX_ToFirst",
                                        "TMSHVersionID",
                                        "TUseRTFDisplaySegment",
                                        "TRemoveRTFDisplaySegment",
                                        "TXHTMLReplacePatientHeader",
                                        "TConvertTXTAUSPDItoREPORTLN",
                                        "TFixMDEncapsulatedPITBlankLines"};

std::string ResultOf3KB() {
  std::mt19937 random(7);
  std::string text;
  for (int observations = 1; text.size() < 3000; ++observations) {
    random.seed(7);
    text = TypicalORU(random, observations);
  }
  return text;
}

const std::string& BenchText(int kind) {
  static const std::string result = ResultOf3KB();
  static const std::string batch = Batch(50);
  return kind == 0 ? result : batch;
}

void Label(benchmark::State& state, const std::string& text) {
  state.SetLabel(state.range(0) == 0 ? "ORU 3 KB" : "batch of 50");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

TRef<TFakeGlobalStorage>& BenchStore() {
  static TRef<TFakeGlobalStorage> store = MakeRef<TFakeGlobalStorage>();
  return store;
}

// The framework the factory reads its presets from, started once for the program.
TMessageModifierFactory& BenchFactory() {
  static TRef<TMessageModifierFactory> factory = [] {
    RegisterHL7();
    RegisterModifiers();
    TRef<TFakeGlobalStorage> global = BenchStore();
    global->Set("CUSTOM_MODIFIERS", kHeaderPreset,
                "TRemoveBatchNumbers,TSetMSHIDToQuandrel,TSetMSHSendingFacilityToOBRValue");
    global->Set("CUSTOM_MODIFIERS", kFivePreset,
                "TSelectOnlyHTMLDisplaySegmentIfPresent,TReplaceInsecureOBXRPLinks,"
                "TRemoveURIRPLinkSegment,TResequence_HTML_OBX_ToFirst,TMSHVersionID");
    TTestServices services;
    services.GlobalStorage = global;
    // The patient header renders names through the registrar.
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    // A log that keeps nothing, as the program's log does below its level.
    services.Log = MakeRef<TLinesLog>(llNone);
    StartTestFramework(services);
    TRef<TMessageModifierFactory> made = MakeRef<TMessageModifierFactory>();
    made->Init();
    return made;
  }();
  return *factory;
}

void BM_HeaderPresetResponse(benchmark::State& state) {
  TMessageModifierFactory& factory = BenchFactory();
  const std::string& text = BenchText(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        factory.CreateModifier(text, kHeaderPreset, false)->HL7Response(false));
  Label(state, text);
}
BENCHMARK(BM_HeaderPresetResponse)->Arg(0)->Arg(1);

// Reference: the same text loaded into a message container.
void BM_HeaderPresetResponse_ReferenceLoad(benchmark::State& state) {
  BenchFactory();
  const std::string& text = BenchText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    THL7ComboBase combo;
    combo.LoadFromString(text);
    benchmark::DoNotOptimize(combo.HL7Decoder().GetCount());
  }
  Label(state, text);
}
BENCHMARK(BM_HeaderPresetResponse_ReferenceLoad)->Arg(0)->Arg(1);

// range(0): the text; range(1): the decorator of kBenchDecorators.
void BM_DecoratorResponse(benchmark::State& state) {
  TMessageModifierFactory& factory = BenchFactory();
  const std::string& text = BenchText(static_cast<int>(state.range(0)));
  const char* decorator = kBenchDecorators[state.range(1)];
  // RTF displays are stripped for the decorator that strips them; otherwise they are used (the
  // two settings exclude each other), so that each of the two rebuilds.
  BenchStore()->Set("BRANNOCK", "STRIP_RTF_DISPLAY",
                    std::string(decorator) == "TRemoveRTFDisplaySegment" ? "1" : "0");
  for (auto _ : state)
    benchmark::DoNotOptimize(factory.CreateSingleDecorator(text, decorator)->HL7Response(false));
  Label(state, text);
  state.SetLabel(std::string(state.range(0) == 0 ? "ORU 3 KB " : "batch of 50 ") + decorator);
}
BENCHMARK(BM_DecoratorResponse)->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});

void BM_FiveDecoratorChain(benchmark::State& state) {
  TMessageModifierFactory& factory = BenchFactory();
  const std::string& text = BenchText(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(factory.CreateModifier(text, kFivePreset, false)->HL7Response(false));
  Label(state, text);
}
BENCHMARK(BM_FiveDecoratorChain)->Arg(0)->Arg(1);

// The text loaded and every segment copied once into a second container.
std::string LoadAndCopy(const std::string& text) {
  THL7ComboBase combo;
  combo.LoadFromString(text);
  THL7ComboBase copy;
  THL7MsgTranslator& source = combo.HL7Decoder();
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    copy.HL7Decoder().WriteSegment(source.GetSegmentName(index), source.GetSegment(index), false,
                                   THL7Version::hl7v2_3_1);
  return copy.AsString();
}

// Reference: the text loaded and every segment copied once into a second container.
void BM_DecoratorResponse_ReferenceLoadAndCopy(benchmark::State& state) {
  BenchFactory();
  const std::string& text = BenchText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(LoadAndCopy(text));
  Label(state, text);
}
BENCHMARK(BM_DecoratorResponse_ReferenceLoadAndCopy)->Arg(0)->Arg(1);

// A display page of about 5 MB: the headers the decorators strip or replace, links with
// targets, and report text with some non-ASCII characters in every row.
const std::string& LargeXHTML() {
  static const std::string page = [] {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/"
        "xhtml\" lang=\"en\"><body><div class=\"sendingAuthorityHeader\">Lab</div>"
        "<div class=\"patientHeader\">Citizen</div><div class=\"reportDisplay\"><table>";
    for (int row = 0; text.size() < 5 * 1024 * 1024; ++row)
      text += "<tr><td>Caf\xC3\xA9 row " + std::to_string(row) +
              "</td><td>5.1 \xC2\xB5mol/L</td><td><a href=\"https://lab.example/r/" +
              std::to_string(row) + "\" target=\"_blank\">view</a></td></tr>";
    return text + "</table></div></body></html>";
  }();
  return page;
}

// The 3 KB result with the large page as its XHTML display, in Base64.
const std::string& LargeDisplayResult() {
  static const std::string text = BenchText(0) +
                                  "OBX|99|ED|HTML^Display format in HTML^AUSPDI||HALYARD^TEXT^"
                                  "HTML^Base64^" +
                                  Base64EncodeString(LargeXHTML()) + "||||||F\r";
  return text;
}

const char* const kLargeDisplayDecorators[] = {"TXHTMLStripPatientHeader",
                                               "TXHTMLRemoveHyperlinkTarget",
                                               "TXHTMLToHTML",
                                               "TConvertHTMLDisplayEDToFT",
                                               "TConvertHTMLUnicodeCharsToDecimalEntities",
                                               "TXHTMLReplacePatientHeader"};

void BM_LargeDisplayDecorator(benchmark::State& state) {
  TMessageModifierFactory& factory = BenchFactory();
  const std::string& text = LargeDisplayResult();
  const char* decorator = kLargeDisplayDecorators[state.range(0)];
  for (auto _ : state)
    benchmark::DoNotOptimize(factory.CreateSingleDecorator(text, decorator)->HL7Response(false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(std::string("5 MB XHTML ") + decorator);
}
BENCHMARK(BM_LargeDisplayDecorator)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Reference: the large result loaded and every segment copied once.
void BM_LargeDisplay_ReferenceLoadAndCopy(benchmark::State& state) {
  BenchFactory();
  const std::string& text = LargeDisplayResult();
  for (auto _ : state) benchmark::DoNotOptimize(LoadAndCopy(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LargeDisplay_ReferenceLoadAndCopy)->Unit(benchmark::kMillisecond);

// The character references of the 5 MB page alone; range(0): 0 decimal, 1 hexadecimal.
void BM_CharacterReferences(benchmark::State& state) {
  BenchFactory();
  const std::string& page = LargeXHTML();
  TConvertHTMLUnicodeCharsToDecimalEntities decimal(nullptr);
  TConvertHTMLUnicodeCharsToHexEntities hex(nullptr);
  TConvertHTMLUnicodeCharsToDecimalEntities& encoder =
      state.range(0) == 0 ? decimal : static_cast<TConvertHTMLUnicodeCharsToDecimalEntities&>(hex);
  for (auto _ : state) benchmark::DoNotOptimize(encoder.EncodeHTMLText(page));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.SetLabel(state.range(0) == 0 ? "decimal" : "hexadecimal");
}
BENCHMARK(BM_CharacterReferences)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference: the same page decoded from its Base64 display data (what every edit of the display
// does first).
void BM_CharacterReferences_ReferenceBase64Decode(benchmark::State& state) {
  const std::string encoded = Base64EncodeString(LargeXHTML());
  for (auto _ : state) benchmark::DoNotOptimize(Base64DecodeToString(encoded));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LargeXHTML().size()));
}
BENCHMARK(BM_CharacterReferences_ReferenceBase64Decode)->Unit(benchmark::kMillisecond);

// The conversion and renumbering decorators over the 3 KB result and the batch (beside the load
// and copy reference above). The texts hold no referral, so the referral conversion copies.
const char* const kConversionBenchDecorators[] = {"TConvertREF2ORU", "TConvertClinicalORU2REF",
                                                  "TRenumberOBXs"};

void BM_ConversionDecorator(benchmark::State& state) {
  TMessageModifierFactory& factory = BenchFactory();
  // The result-to-referral conversion reads results through the ORX access.
  static const bool orxAccess = [] {
    RegisterORXAccess();
    return true;
  }();
  benchmark::DoNotOptimize(orxAccess);
  const std::string& text = BenchText(static_cast<int>(state.range(0)));
  const char* decorator = kConversionBenchDecorators[state.range(1)];
  for (auto _ : state)
    benchmark::DoNotOptimize(factory.CreateSingleDecorator(text, decorator)->HL7Response(false));
  Label(state, text);
  state.SetLabel(std::string(state.range(0) == 0 ? "ORU 3 KB " : "batch of 50 ") + decorator);
}
BENCHMARK(BM_ConversionDecorator)->ArgsProduct({{0, 1}, {0, 1, 2}});

// The 3 KB result with a 1 MB FT report in one line, with characters ASCII lacks.
const std::string& LargeFTResult() {
  static const std::string text = [] {
    std::string report;
    while (report.size() < 1024 * 1024)
      report += "Serum potassium \xE2\x89\xA4 5.0 mmol/L, reviewed \xC2\xA9 lab; ";
    // Declared ASCII, so that the substitution has characters to replace.
    std::string head = BenchText(0);
    const std::size_t charset = head.find("|UNICODE UTF-8\r");
    if (charset != std::string::npos) head.replace(charset, 15, "|ASCII\r");
    return head + "OBX|99|FT|REPORT^Report^L||" + report + "||||||F\r";
  }();
  return text;
}

const char* const kLargeFTDecorators[] = {"TLineWrapFTFields",
                                          "TSubstituteCharactersIncompatibleWithMSH18Charset"};

void BM_LargeFTDecorator(benchmark::State& state) {
  TMessageModifierFactory& factory = BenchFactory();
  const std::string& text = LargeFTResult();
  const char* decorator = kLargeFTDecorators[state.range(0)];
  for (auto _ : state)
    benchmark::DoNotOptimize(factory.CreateSingleDecorator(text, decorator)->HL7Response(false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(std::string("1 MB FT ") + decorator);
}
BENCHMARK(BM_LargeFTDecorator)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Reference: the 1 MB FT result loaded and every segment copied once.
void BM_LargeFT_ReferenceLoadAndCopy(benchmark::State& state) {
  BenchFactory();
  const std::string& text = LargeFTResult();
  for (auto _ : state) benchmark::DoNotOptimize(LoadAndCopy(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LargeFT_ReferenceLoadAndCopy)->Unit(benchmark::kMillisecond);

// Every server name answers with one fake connection whose reply is a directory record of the
// results' sender.
class TTolvaneBenchServers : public TStubConnectionManager {
 public:
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Server; }
  TRef<TFakeHL7Connection> Server = MakeRef<TFakeHL7Connection>("DEFAULT");
};

constexpr const char* kTolvaneBenchSender = "PATHLAB^1.2.36.1.2001.1005.11^ISO";

// The bench texts with the sending facility the directory knows.
const std::string& TolvaneBenchText(int kind) {
  static const std::array<std::string, 2> texts = [] {
    std::array<std::string, 2> made = {BenchText(0), BenchText(1)};
    for (std::string& text : made)
      for (std::size_t at = 0; (at = text.find("|PATHLAB|HALYARD|", at)) != std::string::npos;)
        text.replace(at + 1, 7, kTolvaneBenchSender);
    return made;
  }();
  return texts[static_cast<std::size_t>(kind)];
}

// The preset's world, made once: the signer, the directory, and a scan folder of its own under
// the temporary folder (no document is converted, so nothing lands there).
void TolvaneBenchWorld() {
  static const bool made = [] {
    BenchFactory();
    RegisterPKISigner();
    RegisterORXAccess();
    static TRef<TTolvaneBenchServers> servers = MakeRef<TTolvaneBenchServers>();
    // A record that styles the display: a style sheet for the sender.
    std::string zdl = "ZDL|Pathology Lab|" + std::string(kTolvaneBenchSender);
    for (int field = 3; field < 47; ++field) zdl += "|";
    zdl += "|" + Base64EncodeString("p{color:navy}") + "^" + kTolvaneBenchSender;
    servers->Server->DefaultReply =
        "MSH|^~\\&|SRV|REMOTEFAC^1.2.3^ISO||C|20240601||MFR^M02|R1|P|2.3.1\rMSA|AA\r" + zdl + "\r";
    SetConnectionManagerAccessor([] { return TRef<IConnectionManager>(servers); });
    static std::string scans =
        (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
    if (::mkdtemp(scans.data())) {
      BenchStore()->Set("SCAN_SECTION", "SCAN_SAVE_PATH", scans);
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scans, ignored);
      });
    }
    return true;
  }();
  benchmark::DoNotOptimize(made);
}

void BM_TolvanePreset(benchmark::State& state) {
  TolvaneBenchWorld();
  TMessageModifierFactory& factory = BenchFactory();
  const std::string& text = TolvaneBenchText(static_cast<int>(state.range(0)));
  std::string reply;
  for (auto _ : state) {
    reply = factory.CreateModifier(text, "Tolvane Modifier", false)->HL7Response(false);
    benchmark::DoNotOptimize(reply);
  }
  // The directory's record styles an XHTML display the preset adds to every result.
  if (reply.find("|HTML^Display format in HTML^AUSPDI|") == std::string::npos)
    state.SkipWithError("no display added");
  Label(state, text);
}
BENCHMARK(BM_TolvanePreset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The preset's classes less the XHTML display (and the link replacement the factory appends):
// the rebuilding passes and the scans of the other classes alone.
void BM_TolvanePreset_WithoutDisplay(benchmark::State& state) {
  TolvaneBenchWorld();
  const std::vector<std::string> names = {
      "TSubstituteCharactersIncompatibleWithMSH18Charset", "TRemoveBatchNumbers",
      "TRemoveOBXUnitCodingSystem", "TRemoveRTFDisplaySegment", "TConvertMDM2ORU",
      "TReplaceSignatureWithEvaluation", "TOverridableSetMSH18CharsetLeaveAsIs",
      "TReplaceInsecureOBXRPLinks"};
  const std::string& text = TolvaneBenchText(static_cast<int>(state.range(0)));
  std::string reply;
  for (auto _ : state) {
    reply = TDecoratedMessage::CreateFromMessagewithDecorators(&names, text)->HL7Response(false);
    benchmark::DoNotOptimize(reply);
  }
  Label(state, text);
}
BENCHMARK(BM_TolvanePreset_WithoutDisplay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference: the unmodified message's assembly, the text loaded and every segment copied once
// (loading alone parses nothing until a segment is read).
void BM_TolvanePreset_ReferenceUnmodifiedAssembly(benchmark::State& state) {
  TolvaneBenchWorld();
  const std::string& text = TolvaneBenchText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(LoadAndCopy(text));
  Label(state, text);
}
BENCHMARK(BM_TolvanePreset_ReferenceUnmodifiedAssembly)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
