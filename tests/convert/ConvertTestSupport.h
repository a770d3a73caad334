// What the tests of the message conversions share: a framework with a fake registrar and a
// settings store the test fills, and a result image builder that records its calls.
#pragma once

#include <string>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "convert/RegisterConvert.h"
#include "core/Streams.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "images/HL7ImageBuilderIntf.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {

// Field `number` of segment `line` named `name` (MSH counts its field separator as MSH-1); ""
// when the line is shorter.
inline std::string ConvertLineField(const std::string& line, const std::string& name,
                                    int number) {
  if (name == "MSH" && number == 1) return "|";
  std::size_t start = 0;
  for (int k = name == "MSH" ? 1 : 0; k < number; ++k) {
    start = line.find('|', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  return line.substr(start, line.find('|', start) - start);
}

// Those of `lines` that begin with `name`, each cut after `fields` fields.
inline std::vector<std::string> ConvertSegmentsNamed(const std::vector<std::string>& lines,
                                                     const std::string& name, int fields = 99) {
  std::vector<std::string> result;
  for (const std::string& line : lines) {
    if (line.rfind(name, 0) != 0) continue;
    std::size_t end = 0;
    for (int k = 0; k <= fields && end != std::string::npos; ++k)
      end = line.find('|', end + (k == 0 ? 0 : 1));
    result.push_back(line.substr(0, end));
  }
  return result;
}

// Starts the framework with the fake registrar and `Storage` as the settings.
class TConvertTestFramework {
 public:
  TConvertTestFramework() {
    RegisterConfig();
    RegisterHL7();
    RegisterHL7Client();
    // Drawn results are signed by the PKI signer.
    RegisterPKI();
    RegisterConvert();
    TTestServices services;
    services.HL7Registrar = Registrar;
    services.GlobalStorage = Storage;
    StartTestFramework(services);
    ReleaseFrameworkConfig();
  }
  ~TConvertTestFramework() {
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  TConvertTestFramework(const TConvertTestFramework&) = delete;
  TConvertTestFramework& operator=(const TConvertTestFramework&) = delete;

  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
};

// Records the PDF calls as "ORU a=<active> g=<group>", "REF ..." or "MDM" and writes "%PDF-n"
// with n the call's number; with `Failure` set, raises it instead.
class TRecordingResultImageBuilder : public TebInterfacedObject, public virtual IORUMessageImage {
 public:
  std::vector<std::string> Calls;
  std::string Failure;

  THTMLBitmap BuildBitMapImage(const std::string&) override { return {}; }
  THTMLBitmap BuildBitMapImage(const TRef<IMESSAGE_ORX>&, std::int32_t) override { return {}; }
  THTMLBitmap BuildBitMapImageMDM(const TRef<IMESSAGE_MDM>&, TScanReportCDAStyleSheet) override {
    return {};
  }
  void BuildBitMapStream(const std::string&, TStream&) override {}
  void BuildBitMapStream(const TRef<IMESSAGE_ORX>&, TStream&) override {}
  void BuildBitMapStreamMDM(const TRef<IMESSAGE_MDM>&, TStream&,
                            TScanReportCDAStyleSheet) override {}
  void BuildJPEGStream(const TRef<IMESSAGE_ORX>&, TStream&, std::int32_t) override {}
  void BuildJPEGStream(THL7ComboBase&, TStream&, std::int32_t, TScanReportCDAStyleSheet,
                       std::int32_t) override {}
  void BuildPDFStream(const TRef<IMESSAGE_ORX>&, TStream& stream, TPDFConformanceProfile,
                      std::int32_t activeDisplay, std::int32_t obrToRender) override {
    Record("ORU a=" + std::to_string(activeDisplay) + " g=" + std::to_string(obrToRender), stream);
  }
  void BuildPDFStream(THL7ComboBase&, TStream&, TPDFConformanceProfile, TScanReportCDAStyleSheet,
                      std::int32_t, std::int32_t) override {}
  void BuildPDFStreamMDM(const TRef<IMESSAGE_MDM>&, TStream& stream, TPDFConformanceProfile,
                         TScanReportCDAStyleSheet) override {
    Record("MDM", stream);
  }
  void BuildPDFStreamORM(const TRef<IMESSAGE_ORM>&, TStream&, TPDFConformanceProfile) override {}
  void BuildPDFStreamREF(const TRef<IMESSAGE_REF>&, TStream& stream, TPDFConformanceProfile,
                         std::int32_t activeDisplay, std::int32_t obrToRender) override {
    Record("REF a=" + std::to_string(activeDisplay) + " g=" + std::to_string(obrToRender), stream);
  }
  void BuildTiffStream(THL7ComboBase&, TStream&, std::int32_t, TScanReportCDAStyleSheet,
                       std::int32_t) override {}
  void BuildMetafilePagedPrinterForHTML(const std::string&, TLinkMetafilePrinter&) override {}
  void BuildMetafilePagedPrinterORM(const TRef<IMESSAGE_ORM>&, TMetafilePrinterA4&) override {}
  void PDFGeneration(const TLinkMetafilePrinter&, TStream&, TPDFConformanceProfile) override {}
  void RTF2PDF(const std::string&, const std::string&, TPDFConformanceProfile) override {}
  void RTF2PDF(const std::vector<std::uint8_t>&, const std::string&,
               TPDFConformanceProfile) override {}

 private:
  void Record(const std::string& call, TStream& stream) {
    if (!Failure.empty()) throw EQDException(Failure);
    Calls.push_back(call);
    const std::string bytes = "%PDF-" + std::to_string(Calls.size());
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
};

}  // namespace halyard
