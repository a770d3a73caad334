/*
 * Presents an editing model as a composed document. Getters and setters work directly on the
 * model's segments and texts, so a change made through either side shows in the other. The
 * attached PDF is the exception: it is held here as bytes and reaches the model only while the
 * message is created. The document owns its model, and callers who need the model itself get a
 * plain pointer to it.
 */
#include "editing/ModelComposedDocument.h"

#include <filesystem>
#include <memory>

#include "core/Streams.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7TypesAssign.h"
#include "platform/TempFiles.h"

namespace halyard {

namespace {

class TModelComposedDocument : public TebInterfacedObject, public virtual IComposedDocument {
 public:
  TModelComposedDocument() : FModel(std::make_unique<THL7EditingModel>()) {
    // The model is set up for a result message before any accessor can touch its segments.
    FModel->ORUSetupNewMessage();
  }

  THL7EditingModel& Model() { return *FModel; }

  TRef<IPID> Patient() override { return FModel->PID(); }
  TRef<IOBR> Order() override { return FModel->OBR(); }
  TRef<IORC> CommonOrder() override { return FModel->ORC(); }
  TRef<IPV1> Visit() override { return FModel->PV1(); }

  TRef<IHL7XCN> Addressee() override { return FModel->OBR()->GetOrdering_Provider(0); }
  void SetAddressee(const TRef<IHL7XCN>& provider) override {
    // The provider is copied into the order's first ordering provider, so the caller's object does
    // not become part of the model.
    AssignXCN(provider, FModel->OBR()->GetOrdering_Provider(0), THL7Version::hl7v2_3_1);
  }
  std::string Title() override { return FModel->OBR()->GetUniversal_Service_ID()->GetText(); }
  void SetTitle(const std::string& title) override {
    FModel->OBR()->GetUniversal_Service_ID()->SetText(title);
  }
  std::vector<TRef<IHL7XCN>> CopiesTo() override {
    TRef<IOBR> obr = FModel->OBR();
    std::vector<TRef<IHL7XCN>> result;
    const std::int32_t count = obr->Result_Copies_To_Count();
    for (std::int32_t i = 0; i < count; ++i) result.push_back(obr->GetResult_Copies_To(i));
    return result;
  }
  void SetCopiesTo(const std::vector<TRef<IHL7XCN>>& providers) override {
    TRef<IOBR> obr = FModel->OBR();
    TRef<IHL7XCNList> list = obr->GetResult_Copies_To_List();
    while (list->GetCount() > 0) list->Delete(list->GetCount() - 1);
    // The list is empty by now, so each index asked for is one past the current end: 0 first, then
    // 1. This relies on GetResult_Copies_To supplying an entry there.
    for (std::size_t i = 0; i < providers.size(); ++i)
      AssignXCN(providers[i], obr->GetResult_Copies_To(static_cast<std::int32_t>(i)),
                THL7Version::hl7v2_3_1);
  }

  std::string BodyFT() override { return FModel->SimpleOBXString(); }
  void SetBodyFT(const std::string& ft) override { FModel->SetSimpleOBXString(ft); }
  std::string OriginalRTF() override { return FModel->RTF(); }
  void SetOriginalRTF(const std::string& rtf) override { FModel->SetRTF(rtf); }
  TAttachedPDF AttachedPDF() override { return FPDF; }
  void SetAttachedPDF(const TAttachedPDF& pdf) override { FPDF = pdf; }

  void ORUCreateMessage(THL7ComboBase& combo, const TComposeOptions& options) override {
    // The model attaches a PDF from a file: the bytes go to a scratch file for the call only.
    std::string pdfFile;
    if (!FPDF.Empty()) {
      pdfFile = NewTempFileName("pdf");
      WriteStringToFile(pdfFile, FPDF.Bytes);
    }
    // Cleans up on normal return and on an exception alike. It is declared before the model is
    // given the file name, and after pdfFile, which it refers to and which must outlive it.
    struct TScratchRemover {
      THL7EditingModel& Model;
      const std::string& File;
      ~TScratchRemover() {
        if (File.empty()) return;
        Model.SetPDFAttachmentFilename({});
        // The error code overload keeps a failed delete from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove(File, ignored);
      }
    } remover{*FModel, pdfFile};
    // Without a PDF the name is empty, which leaves the model with no attachment file.
    FModel->SetPDFAttachmentFilename(pdfFile);
    FModel->ORUCreateMessage(combo, options.AddRTF, options.ORUFixes, options.AddFT);
  }

 private:
  std::unique_ptr<THL7EditingModel> FModel;
  TAttachedPDF FPDF;
};

}  // namespace

TRef<IComposedDocument> CreateModelComposedDocument() {
  return MakeRef<TModelComposedDocument>();
}

THL7EditingModel* ComposedDocumentModel(IComposedDocument& document) {
  // Documents of another class fail the cast and give null. The pointer is valid only as long as
  // the document lives.
  auto* modelDocument = dynamic_cast<TModelComposedDocument*>(&document);
  return modelDocument ? &modelDocument->Model() : nullptr;
}

}  // namespace halyard
