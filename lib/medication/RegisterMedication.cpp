// The drug-database client's installation.
#include "medication/RegisterMedication.h"

#include "core/Streams.h"
#include "html/seams/MimsDisplayDataIntf.h"
#include "medication/ebMimsCache.h"

namespace halyard {

void RegisterMedication() {
  SetCMIDocumentFetcher([](const std::string& cmiCode, std::unique_ptr<TStream>& stream) {
    const TRef<IMIMS_CMI> cmi = MimsDiskCache().GetMIMSCMI(cmiCode, "pdf")->GetMIMS_CMI();
    if (!cmi || cmi->GetCMICode() != cmiCode) return false;
    const std::vector<std::uint8_t> source = cmi->GetSource();
    auto bytes = std::make_unique<TMemoryStream>();
    if (!source.empty()) bytes->Write(source.data(), static_cast<std::int64_t>(source.size()));
    bytes->SetPosition(0);
    stream = std::move(bytes);
    return true;
  });
}

}  // namespace halyard
