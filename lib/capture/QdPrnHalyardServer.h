// The print target server: for every captured job it reloads the order-form definitions, finds
// the one the first page matches, reads the form's fields, has the order built and sent, and
// stamps the order's retrieval key and placer group number onto the page that goes back to the
// printer. A page that matches nothing goes back unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/CapturedPageText.h"
#include "capture/EMFMetafile.h"
#include "capture/UEMFFormFieldProcessor.h"
#include "core/ebInterfaceBase.h"
#include "ebobj/PrintTargetServer.h"

namespace halyard {

class THL7ComboBase;
class TQdPrnProtocolServer;
class TQdPrnServerHandler;
class TQdPrnServerThread;
class TStream;

inline constexpr const char* kPrintCaptureFFDTable = "PrintCaptureFFD";
inline constexpr const char* kOverrideStarProviderNumberKey = "OverrideStarProviderNumber";
inline constexpr const char* kOrderFormDefinitionLoadFailed =
    "ReLoadOrderFormDefinitionFromDataRepositoryIfChanged - FormName: \"%s\"";
inline constexpr const char* kCapturedOrderStampFailed = "Captured order sent, stamping failed";
// Why a recognised order form gave no order.
inline constexpr const char* kCapturedRequestNotBuilt =
    "no patient, or no test, could be read from it";
inline constexpr const char* kPrintReceiverNameHeld =
    "Printed orders cannot be received: another receiver holds the name %s";
// The special fields whose rectangles mark where the stamp goes.
inline constexpr const char* kRetrievalQRCodeField = "Quandrel Retrieval QR Code";
inline constexpr const char* kRetrievalCodeField = "Quandrel Retrieval Code";
inline constexpr const char* kPlacerGroupBarcodeField =
    "Quandrel Placer Order Group Identifier Barcode";
inline constexpr const char* kPlacerGroupTextField = "Quandrel Placer Order Group Identifier Text";
// The PDF made of a recognised page.
inline constexpr const char* kCapturedPDFTitle = "Referral";
inline constexpr const char* kCapturedPDFCreator = "Quandrel Halyard";

// What the order mapper gets of a recognised page.
struct TCapturedOrderRequest {
  // The field processor's output values and atomic observations.
  TFieldDictionary* Fields = nullptr;
  TOBXItemList* AtomicOBXs = nullptr;
  // The page as a one-page PDF, at its start.
  TStream* PagePDF = nullptr;
  std::string Nonce;
  std::string DefaultCountryHL7Code;
  // Called with the ordering provider's number, which it may replace.
  std::function<void(std::string& providerNo)> PatchOrderingProviderNo;
};

// Maps a recognised page's fields to an ORM^O01 in `order`; false when there is no order to send
// (the page then goes back unstamped). A failure raises and ends the job.
class ICapturedOrderMapper {
 public:
  virtual ~ICapturedOrderMapper() = default;
  virtual bool BuildOrder(const TCapturedOrderRequest& request, THL7ComboBase& order,
                          std::string& placerGroupNumber) = 0;
};
using TCapturedOrderMapperMaker = std::function<std::unique_ptr<ICapturedOrderMapper>()>;

// One row of the definitions table: its name and the Base64 of its definition text.
struct TOrderFormDefinitionRow {
  std::string Name;
  std::string Base64Text;
};

// Where the definitions come from.
class IOrderFormDefinitionSource {
 public:
  virtual ~IOrderFormDefinitionSource() = default;
  // Asks for the table to be kept up to date.
  virtual void Subscribe() = 0;
  virtual bool TableExists() = 0;
  // The rows in the table's order of its first value column.
  virtual std::vector<TOrderFormDefinitionRow> Rows() = 0;
};

// "PrintCaptureFFD" of the local data repository: RDT-4 the name, RDT-5 the Base64 text.
std::unique_ptr<IOrderFormDefinitionSource> RepositoryOrderFormDefinitions();

// The text of a captured PDF page.
using TPDFPageTextMaker = std::function<std::unique_ptr<ICapturedPageText>(const std::string&)>;

// A captured page: a metafile page or a one-page PDF, changed in place when stamped.
struct TCapturedPage {
  TMetafile* Metafile = nullptr;
  std::string* PDF = nullptr;
};

// The stamp's four texts at the rectangles of the definition's special fields (the first of
// each name wins); texts without a field are left out.
struct TOrderStamp;
TOrderStamp OrderStampFor(const TFormFieldsDefinition& defs, const std::string& retrievalKey,
                          const std::string& placerGroupNumber);

class TQdPrnTargetServer : public TebInterfacedObject, public virtual IPrintTargetServer {
 public:
  TQdPrnTargetServer(TCapturedOrderMapperMaker mapperMaker,
                     std::unique_ptr<IOrderFormDefinitionSource> definitions,
                     TPDFPageTextMaker pdfPageText = {});
  ~TQdPrnTargetServer() override;

  void SetEvents(const TPrintTargetEvents& events) override;
  // Raises EPrintReceiverNameHeld, after starting, when another receiver holds the name.
  void StartPrintReceiver(const std::string& receiverName) override;
  void StopPrintReceiver() override;
  std::vector<std::uint8_t> SpoolHeader(int recordKind) override;
  // The notes the capture printer left (ForwardedJobNotes).
  std::vector<TForwardedPrintJob> TakeForwardedJobs() override;
  // Starts the receiver on a target name of the caller's choice (tests).
  void Start(const std::string& targetName);

  // The page pipeline, on the receiver's thread.
  void ReceivedMetafileEvent(TMetafile& page);
  void ReceivedPDFPageEvent(std::string& page);

  // Rebuilds the definitions from the table when it exists; a row that does not decode or load
  // is logged with its name and skipped.
  void ReLoadOrderFormDefinitionFromDataRepositoryIfChanged();
  // The page as a one-page PDF into `stream` (rewound), then OnLogProducedPDFToFile.
  void DoPDF(const TCapturedPage& page, TStream& stream);
  // "ORDER_PRINT_CAPTURE"/"OverrideStarProviderNumber", when set, replaces the number.
  static void PatchOrderProviderNoCallback(std::string& providerNo);

  const TEMFFormClassifier& Classifier() const { return FClassifier; }

 private:
  void RunPipeline(const TCapturedPage& page, ICapturedPageText& text);
  void ProcessOrderForm(const TCapturedPage& page, ICapturedPageText& text,
                        TEMFFormProcessor& form);
  bool BuildOrderMessage(const TCapturedPage& page, TEMFFormFieldProcessor& fields,
                         ICapturedOrderMapper& mapper, THL7ComboBase& order,
                         std::string& retrievalKey, std::string& placerGroupNumber);
  bool DoSendOrderMessage(THL7ComboBase& order);
  void StampOrderCodes(const TCapturedPage& page, const std::string& retrievalKey,
                       const std::string& placerGroupNumber, const TFormFieldsDefinition& defs);

  TCapturedOrderMapperMaker FMapperMaker;
  std::unique_ptr<IOrderFormDefinitionSource> FDefinitions;
  TPDFPageTextMaker FPDFPageText;
  TEMFFormClassifier FClassifier;
  TPrintTargetEvents FEvents;
  std::unique_ptr<TQdPrnProtocolServer> FServer;
  std::unique_ptr<TQdPrnServerHandler> FHandler;
  std::unique_ptr<TQdPrnServerThread> FThread;
};

// What the program's print target server is made with: the order mapper and the PDF page text
// (none: recognised orders are not built, PDF pages pass unchanged).
void SetCapturedOrderMapperMaker(TCapturedOrderMapperMaker maker);
void SetCapturedPDFPageTextMaker(TPDFPageTextMaker maker);
// The program's server over the repository's definitions, with the makers installed now.
TRef<IPrintTargetServer> CreateQdPrnTargetServer();

// A page of a metafile as a one-page PDF of the page's frame size: text and fonts, pens,
// brushes, lines, polylines, rectangles, polygons and DIB pictures are drawn; other records are
// skipped and counted in one log line.
std::string MetafileToPDF(const TMetafile& page, const std::string& title,
                          const std::string& creator);

}  // namespace halyard
