// The drug-database client's installation.
#include "medication/RegisterMedication.h"

#include "collections/HDValue.h"  // the display parameters hold a counted HD
#include "core/Streams.h"
#include "html/seams/MimsDisplayDataIntf.h"
#include "medication/ebHTMLMIMSAbbreviated.h"
#include "medication/ebHTMLMIMSCMI.h"
#include "medication/ebHTMLMIMSReport.h"
#include "medication/ebMimsCache.h"
#include "medication/ebhtmlMIMSCMIList.h"

namespace halyard {

namespace {

// The drug page's four renderers; each page gets objects of its own.
class TMIMSRendererFactory : public TebInterfacedObject, public virtual IMIMSRendererFactory {
 public:
  TRef<IHTMLForMIMSReport> CreateReport(const TRef<IMedicationHTMLAdapter>& adapter) override {
    return MakeRef<TebHTMLForMIMSReport>(adapter);
  }
  TRef<IHTMLForMIMSAbbreviated> CreateAbbreviated(
      const TRef<IMedicationHTMLAdapter>& adapter) override {
    return MakeRef<TebHTMLForMIMSAbbreviated>(adapter);
  }
  TRef<IHTMLForMIMSCMIList> CreateCMIList() override { return MakeRef<TebHTMLForMIMSCMIList>(); }
  TRef<IHTMLForMIMSCMI> CreateCMI() override { return MakeRef<TebHTMLForMIMSCMI>(); }
};

}  // namespace

// Installs two things for the layers below: the renderer factory and a fetcher. The fetcher
// captures nothing, so it depends on no local of this function after it returns.
void RegisterMedication() {
  SetMIMSRenderers(MakeRef<TMIMSRendererFactory>());
  SetCMIDocumentFetcher([](const std::string& cmiCode, std::unique_ptr<TStream>& stream) {
    const TRef<IMIMS_CMI> cmi = MimsDiskCache().GetMIMSCMI(cmiCode, "pdf")->GetMIMS_CMI();
    // The code must match exactly, letter case included. A missing document or another code gives
    // false and leaves the caller's stream as it was.
    if (!cmi || cmi->GetCMICode() != cmiCode) return false;
    const std::vector<std::uint8_t> source = cmi->GetSource();
    auto bytes = std::make_unique<TMemoryStream>();
    // A document without bytes still succeeds and yields an empty stream.
    if (!source.empty()) bytes->Write(source.data(), static_cast<std::int64_t>(source.size()));
    // Writing leaves the position after the last byte, so it is set back for the reader to begin
    // at the first.
    bytes->SetPosition(0);
    stream = std::move(bytes);
    return true;
  });
}

}  // namespace halyard
