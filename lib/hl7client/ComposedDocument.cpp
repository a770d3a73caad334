// The factory of composed documents and the plain document: parts held as given, the result
// message written from them.
#include "hl7client/ComposedDocument.h"

#include <mutex>

#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilMessages.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// The lock is a function-local static, so it is built on first use and a static initializer
// elsewhere can register a factory before this file's own globals would be ready.
std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

TComposedDocumentFactory& Factory() {
  static TComposedDocumentFactory factory;
  return factory;
}

template <class I>
TRef<I> EmptySegment(const char* name) {
  TRef<I> segment;
  THL7ComboBase::NewSegment<I>(name, segment);
  return segment;
}

// Writes `value` as the raw ER7 text of OBX-5 of the last segment of `combo`.
void PutLastOBXValue(THL7ComboBase& combo, const std::string& value) {
  // The target is whatever segment is last at this moment, so call this right after AddOBX and
  // before anything else is appended.
  PutHL7FieldText(*combo.HL7Message().InterfacedMessage(), combo.HL7Decoder().GetCount() - 1, 5,
                  0, 0, value);
}

// Copies `segment` to the end of `combo`'s translator.
void AppendCopy(THL7ComboBase& combo, const char* name, const TRef<IInterface>& segment) {
  // The copy goes through the segment's ER7 text, so later edits to the document do not reach a
  // message already composed.
  combo.HL7Decoder().AddNewSegmentFromString(THL7ComboBase::SegmentString(name, segment));
}

// Creates its four segments once and hands out those same objects, so callers fill the document by
// editing them in place. Addressee, title and copies have no fields of their own: they live in the
// OBR and travel with it.
class TPlainComposedDocument : public TebInterfacedObject, public virtual IComposedDocument {
 public:
  TPlainComposedDocument()
      : FPID(EmptySegment<IPID>("PID")),
        FOBR(EmptySegment<IOBR>("OBR")),
        FORC(EmptySegment<IORC>("ORC")),
        FPV1(EmptySegment<IPV1>("PV1")) {}

  TRef<IPID> Patient() override { return FPID; }
  TRef<IOBR> Order() override { return FOBR; }
  TRef<IORC> CommonOrder() override { return FORC; }
  TRef<IPV1> Visit() override { return FPV1; }

  TRef<IHL7XCN> Addressee() override { return FOBR->GetOrdering_Provider(0); }
  void SetAddressee(const TRef<IHL7XCN>& provider) override {
    AssignXCN(provider, FOBR->GetOrdering_Provider(0), THL7Version::hl7v2_3_1);
  }
  std::string Title() override { return FOBR->GetUniversal_Service_ID()->GetText(); }
  void SetTitle(const std::string& title) override {
    FOBR->GetUniversal_Service_ID()->SetText(title);
  }
  std::vector<TRef<IHL7XCN>> CopiesTo() override {
    std::vector<TRef<IHL7XCN>> result;
    const std::int32_t count = FOBR->Result_Copies_To_Count();
    for (std::int32_t i = 0; i < count; ++i) result.push_back(FOBR->GetResult_Copies_To(i));
    return result;
  }
  void SetCopiesTo(const std::vector<TRef<IHL7XCN>>& providers) override {
    // The old entries go first, from the end, so a shorter new list leaves none of them behind.
    TRef<IHL7XCNList> list = FOBR->GetResult_Copies_To_List();
    while (list->GetCount() > 0) list->Delete(list->GetCount() - 1);
    // The list is empty here, so this counts on GetResult_Copies_To(i) to supply the entry at the
    // next index.
    for (std::size_t i = 0; i < providers.size(); ++i)
      AssignXCN(providers[i], FOBR->GetResult_Copies_To(static_cast<std::int32_t>(i)),
                THL7Version::hl7v2_3_1);
  }

  std::string BodyFT() override { return FBodyFT; }
  void SetBodyFT(const std::string& ft) override { FBodyFT = ft; }
  std::string OriginalRTF() override { return FRTF; }
  void SetOriginalRTF(const std::string& rtf) override { FRTF = rtf; }
  TAttachedPDF AttachedPDF() override { return FPDF; }
  void SetAttachedPDF(const TAttachedPDF& pdf) override { FPDF = pdf; }

  // Appends to `combo` without emptying it. The order of the calls is the segment order of the
  // message, with the OBX segments after their OBR.
  void ORUCreateMessage(THL7ComboBase& combo, const TComposeOptions& options) override {
    combo.AddMSH("ORU", "R01");
    AppendCopy(combo, "PID", FPID);
    AppendCopy(combo, "PV1", FPV1);
    AppendCopy(combo, "ORC", FORC);
    AppendCopy(combo, "OBR", FOBR);
    // Raised only inside a branch that writes an OBX, so the set IDs have no gaps: with no FT
    // body, the RTF gets 1 and the PDF 2.
    std::int32_t setID = 0;
    // The body is written raw, so it must already be escaped as FT text.
    if (options.AddFT && !FBodyFT.empty()) {
      TRef<IOBX> obx = combo.AddOBX(++setID);
      obx->SetValue_Type("FT");
      obx->GetObservation_Identifier()->SetText(Title());
      if (options.ORUFixes) obx->SetObserv_Results_Status("F");
      PutLastOBXValue(combo, FBodyFT);
    }
    // The PDF below has no such option and goes out whenever the document holds one.
    if (options.AddRTF && !FRTF.empty())
      AddDisplaySegment(combo, ++setID, "RTF", "Display format in RTF", "text", "rtf", FRTF);
    if (!FPDF.Empty())
      AddDisplaySegment(combo, ++setID, "PDF", "Display format in PDF", "application", "pdf",
                        FPDF.Bytes);
  }

 private:
  // An encapsulated-data OBX with the display code of `code` and `bytes` in base64.
  static void AddDisplaySegment(THL7ComboBase& combo, std::int32_t setID, const char* code,
                                const char* text, const char* type, const char* subType,
                                const std::string& bytes) {
    TRef<IOBX> obx = combo.AddOBX(setID);
    obx->SetValue_Type("ED");
    TRef<IHL7CE> id = obx->GetObservation_Identifier();
    id->SetIdentifier(code);
    id->SetText(text);
    id->SetNameOfCodingSystem(kDisplayCodingSystem);
    obx->SetObserv_Results_Status("F");
    const std::string data = Base64Encode(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // The leading "^" leaves the first ED component empty, giving for example "^text^rtf^Base64^"
    // and the data. Writing this raw keeps the "^" as separators, and the base64 alphabet contains
    // no HL7 delimiter.
    PutLastOBXValue(combo, std::string("^") + type + "^" + subType + "^Base64^" + data);
  }

  TRef<IPID> FPID;
  TRef<IOBR> FOBR;
  TRef<IORC> FORC;
  TRef<IPV1> FPV1;
  std::string FBodyFT;
  std::string FRTF;
  TAttachedPDF FPDF;
};

}  // namespace

void SetComposedDocumentFactory(TComposedDocumentFactory factory) {
  std::lock_guard<std::mutex> guard(FactoryLock());
  Factory() = std::move(factory);
}

TRef<IComposedDocument> CreateComposedDocument() {
  TComposedDocumentFactory factory;
  {
    // Only the copy is made under the lock. The factory runs after its release, so it may call
    // back into these functions without deadlocking on the non-recursive mutex.
    std::lock_guard<std::mutex> guard(FactoryLock());
    factory = Factory();
  }
  // No factory, or one that returns null, falls back to the plain document.
  TRef<IComposedDocument> document = factory ? factory() : nullptr;
  return document ? document : CreatePlainComposedDocument();
}

TRef<IComposedDocument> CreatePlainComposedDocument() {
  return MakeRef<TPlainComposedDocument>();
}

}  // namespace halyard
