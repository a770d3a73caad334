// The editing model's speed: the result message of a model with 200 observations, 10 images and
// a 3 MB RTF beside Base64 of the same bytes plus one copy of the message's text (the least the
// message can cost); RTF2ORU of the 3 MB RTF; the three extraction engines over a 50-line
// letter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "editing/ExtractionEngines.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// Times three jobs, each on inputs made once and kept for the whole run in function-local statics.
// The first benchmark to ask for the RTF, the letter or the rich model builds it, and later
// callers get the same object. Two of the benchmarks have a reference that does a bare minimum of
// work on the same data, so the pair is read as a ratio. The model needs the services and
// registrations that main sets up, so it must not be built before main has made them.
constexpr int kEditingBenchOBX = 200;
constexpr int kEditingBenchImages = 10;
constexpr std::size_t kEditingBenchImageBytes = 64 * 1024;
constexpr std::size_t kEditingBenchRTFBytes = 3'000'000;

// Paragraphs of a letter with a bold value now and then, until 3 MB.
const std::string& EditingBenchRTF() {
  static const std::string rtf = [] {
    std::string text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    // The size is tested before a whole line is added, so the text ends at 3,000,000 bytes or
    // slightly past it, by less than a line. The brace added on return closes the group opened by
    // {\rtf1.
    for (int line = 0; text.size() < kEditingBenchRTFBytes - 16; ++line)
      text += "Line " + std::to_string(line) + ": serum potassium {\\b 6.1} mmol/L, reported by "
              "the laboratory at 08:30.\\par\n";
    return text + "}";
  }();
  return rtf;
}

std::vector<std::uint8_t> EditingBenchImage(int index) {
  std::vector<std::uint8_t> bytes(kEditingBenchImageBytes);
  // The pattern repeats every 256 bytes and the index shifts it, so the ten images differ: byte 9
  // of image 2 is (279 + 2) & 0xFF = 25.
  for (std::size_t at = 0; at < bytes.size(); ++at)
    bytes[at] = static_cast<std::uint8_t>((at * 31 + static_cast<std::size_t>(index)) & 0xFF);
  return bytes;
}

THL7EditingModel& EditingBenchModel() {
  // Held by a pointer that is never deleted, so no destructor runs for the model at exit, after
  // main has stopped the framework.
  static THL7EditingModel* model = [] {
    auto* made = new THL7EditingModel;
    made->ORUSetupNewHalyardMessage("0499999A");
    made->SetPID_Text("PID|1||123^^^FAC^MR||SMITH^John||19750312|M");
    made->SetSimpleOBXString("Dear Doctor,\r\nThank you for seeing Mr Smith.");
    // Set IDs count from 1 and the values cycle through 130 to 149: index 25 gives OBX|26 with the
    // value 135.
    for (int index = 0; index < kEditingBenchOBX; ++index) {
      TRef<IOBX> obx = made->AddOBX();
      Supports<IHL7Segment>(obx)->SetSegmentString(
          "OBX|" + std::to_string(index + 1) + "|NM|2951-2^Sodium^LN||" +
          std::to_string(130 + index % 20) + "|mmol/L|135-145||||F");
    }
    for (int index = 0; index < kEditingBenchImages; ++index) {
      TRef<IHL7Image> image = made->HL7ImageList()->NewImage();
      image->SetImage(EditingBenchImage(index));
      image->SetImage_Type(THL7ED_Type::edImage);
      image->SetImage_SubType(THL7ED_SubType::stJPEG);
      image->SetTitle("Photo " + std::to_string(index));
      made->HL7ImageList()->AddImage(image);
    }
    made->SetRTF(EditingBenchRTF());
    return made;
  }();
  return *model;
}

void ORUCreateMessageOfARichModel(benchmark::State& state) {
  THL7EditingModel& model = EditingBenchModel();
  for (auto _ : state) {
    // A new combo for each iteration, so that no message is written over an earlier one; making
    // and destroying it is part of the time.
    THL7ComboBase combo;
    benchmark::DoNotOptimize(model.ORUCreateMessage(combo, true, false, true));
  }
}
BENCHMARK(ORUCreateMessageOfARichModel)->Unit(benchmark::kMillisecond);

// Base64 of the RTF and the images, and one copy of a text the size of the message.
void ORUCreateMessageReference(benchmark::State& state) {
  THL7EditingModel& model = EditingBenchModel();
  THL7ComboBase sized;
  // The flags must match those of the timed call above, or the copy below would be of a message of
  // another size.
  model.ORUCreateMessage(sized, true, false, true);
  const std::string message = sized.AsString();
  std::vector<std::vector<std::uint8_t>> images;
  for (int index = 0; index < kEditingBenchImages; ++index)
    images.push_back(EditingBenchImage(index));
  const std::string& rtf = EditingBenchRTF();
  for (auto _ : state) {
    // At four characters for three bytes, the RTF gives about 4,000,000 characters and the ten
    // images 87,384 each, about 4.9 million in all.
    std::string encoded = Base64Encode(rtf.data(), static_cast<std::int64_t>(rtf.size()));
    for (const auto& image : images) encoded += Base64EncodeBytes(image);
    std::string copy = message;
    benchmark::DoNotOptimize(encoded.data());
    benchmark::DoNotOptimize(copy.data());
  }
  state.counters["message_bytes"] = static_cast<double>(message.size());
}
BENCHMARK(ORUCreateMessageReference)->Unit(benchmark::kMillisecond);

void RTF2ORUOfThreeMegabytes(benchmark::State& state) {
  THL7EditingModel model;
  for (auto _ : state) model.RTF2ORU(EditingBenchRTF(), false, false, false);
  // Counts the RTF read, not the message made, so the rate is in input bytes per second.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(EditingBenchRTF().size()));
}
BENCHMARK(RTF2ORUOfThreeMegabytes)->Unit(benchmark::kMillisecond);

const std::string& EditingBenchLetter() {
  static const std::string letter = [] {
    std::string text =
        "Dr Jane CITIZEN 123456AF\r\nSuite 4, 12 High Street\r\nRichmond VIC 3121\r\n\r\n"
        "Dear Dr BROWN (234567BL),\r\n\r\nRe: John Paul SMITH DOB: 12/03/1975\r\n"
        "12 High Street\r\nRichmond VIC 3121 Tel: 03 9999 1234\r\nOur Ref: 12345\r\n\r\n";
    // With 11 lines before these 40 and 2 after, the letter has 53 lines.
    for (int line = 0; line < 40; ++line)
      text += "Thank you for seeing this patient, whose potassium was 6.1 mmol/L on review.\r\n";
    return text + "Yours sincerely,\r\nJane CITIZEN\r\n";
  }();
  return letter;
}

void ExtractionEnginesOverALetter(benchmark::State& state) {
  for (auto _ : state) {
    // New engines each time, so none starts with an earlier pass's finds; the figure is the sum of
    // all three.
    TRef<TPIDExtractGeneric> patient = MakeRef<TPIDExtractGeneric>(false);
    patient->Execute(EditingBenchLetter());
    TRef<TXCNExtract> providers = MakeRef<TXCNExtract>();
    providers->Execute(EditingBenchLetter());
    TRef<TXADExtract> addresses = MakeRef<TXADExtract>();
    addresses->Execute(EditingBenchLetter());
    benchmark::DoNotOptimize(addresses->GetXAD_Count());
  }
}
BENCHMARK(ExtractionEnginesOverALetter)->Unit(benchmark::kMillisecond);

// Reading the same letter once, line by line: what any pass over it costs.
void ExtractionEnginesReference(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t lines = 0;
    for (const char c : EditingBenchLetter()) lines += c == '\n';
    benchmark::DoNotOptimize(lines);
  }
}
// Shown in microseconds, the engines in milliseconds: 0.5 there compares with 500 here.
BENCHMARK(ExtractionEnginesReference)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard

// The services are filled in before the framework starts with them, and the HL7 registration
// follows the start. The benchmarks run only after that, since the model is first built inside
// them.
int main(int argc, char** argv) {
  using namespace halyard;
  RegisterConfig();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  StartTestFramework(services);
  RegisterHL7();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseFrameworkConfig();
  StopTestFramework();
  return 0;
}
