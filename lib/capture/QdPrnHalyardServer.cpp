// The print target server's page pipeline and the receiver it starts for the tray window.
#include "capture/QdPrnHalyardServer.h"

#include <errno.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>

#include "capture/CaptureExceptions.h"
#include "capture/EMFPageText.h"
#include "capture/ForwardedJobNotes.h"
#include "capture/OrderStamp.h"
#include "capture/CapturePDFPages.h"
#include "capture/QDPrnProtocolServer.h"
#include "capture/QdPrnReceiverSettings.h"
#include "capture/UNamedPipeServer.h"
#include "capture/UQdPrnThreadedServer.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/MessageOptionsConfig.h"
#include "core/FrameworkLog.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/orders/MessageKey.h"
#include "hl7client/handlers/ORMHandler.h"
#include "repository/DataRepositoryServices.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// RDT fields of a definition row (0-based): the sort column, the name and the Base64 text.
constexpr std::int32_t kDefinitionSortField = 2;
// Fields count from 0 while RDT field names count from 1, so 3 reads RDT-4 and 4 reads RDT-5.
constexpr std::int32_t kDefinitionNameField = 3;
constexpr std::int32_t kDefinitionTextField = 4;

// Last stop for exceptions that must not end the work in hand. Without a framework log the
// exception is dropped silently, so callers cannot count on a trace.
void LogServerException(const Exception& e, const std::string& location) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, location, false);
}

class TRepositoryOrderFormDefinitions : public IOrderFormDefinitionSource {
 public:
  void Subscribe() override { SubscribeDataRepositoryTable(kPrintCaptureFFDTable); }
  bool TableExists() override { return RepositoryTableExists(kPrintCaptureFFDTable); }
  // Sorting comes before reading because the row order is kept all the way into the classifier. A
  // table without an adapter gives an empty list, not a failure.
  std::vector<TOrderFormDefinitionRow> Rows() override {
    std::vector<TOrderFormDefinitionRow> rows;
    TRef<IRDTAdapter> adapter = DataRepositoryRDTAdapter(kPrintCaptureFFDTable, "");
    if (!adapter) return rows;
    adapter->Sort(kDefinitionSortField, true);
    for (std::int32_t i = 0; i < adapter->GetRowCount(); ++i) {
      TRef<IRDT> rdt = adapter->GetRDT(i);
      rows.push_back({rdt->GetField_Value(kDefinitionNameField),
                      rdt->GetField_Value(kDefinitionTextField)});
    }
    return rows;
  }
};

// A configuration failure is logged and answered with an empty code, so a missing default never
// stops an order from being built.
std::string DefaultCountryHL7Code() {
  try {
    return FrameworkConfig()->EditingDefaults()->GetCountryCode();
  } catch (const Exception& e) {
    LogServerException(e, "TQdPrnTargetServer.DefaultCountryHL7Code");
    return "";
  }
}

// Guards both makers below. They are set and copied under this lock, so a server is created with
// whole function objects even when another thread installs new ones.
std::mutex gMakersLock;
TCapturedOrderMapperMaker gMapperMaker;
TPDFPageTextMaker gPDFPageTextMaker;

}  // namespace

void SetCapturedOrderMapperMaker(TCapturedOrderMapperMaker maker) {
  std::lock_guard<std::mutex> guard(gMakersLock);
  gMapperMaker = std::move(maker);
}

void SetCapturedPDFPageTextMaker(TPDFPageTextMaker maker) {
  std::lock_guard<std::mutex> guard(gMakersLock);
  gPDFPageTextMaker = std::move(maker);
}

// The makers are copied into the server at this moment. Installing others later affects the
// servers created afterwards, not this one.
TRef<IPrintTargetServer> CreateQdPrnTargetServer() {
  std::lock_guard<std::mutex> guard(gMakersLock);
  return TRef<IPrintTargetServer>(MakeRef<TQdPrnTargetServer>(
      gMapperMaker, RepositoryOrderFormDefinitions(), gPDFPageTextMaker));
}

std::unique_ptr<IOrderFormDefinitionSource> RepositoryOrderFormDefinitions() {
  return std::make_unique<TRepositoryOrderFormDefinitions>();
}

// Pairs each special field's rectangle with the text to draw there. With two QR code fields A and
// B in the list, B is stored first and A then overwrites it, so A's rectangle is used. Names that
// match none of the four constants are ordinary form fields and are passed over.
TOrderStamp OrderStampFor(const TFormFieldsDefinition& defs, const std::string& retrievalKey,
                          const std::string& placerGroupNumber) {
  TOrderStamp stamp;
  // Backwards, so that the first field of a name is the one that stays.
  const auto& fields = defs.FieldSelectionList;
  for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
    if (field->FieldName == kRetrievalQRCodeField)
      stamp.QRCode = {retrievalKey, field->Selection};
    else if (field->FieldName == kRetrievalCodeField)
      stamp.Code = {retrievalKey, field->Selection};
    else if (field->FieldName == kPlacerGroupBarcodeField)
      stamp.Barcode = {placerGroupNumber, field->Selection};
    else if (field->FieldName == kPlacerGroupTextField)
      stamp.Group = {placerGroupNumber, field->Selection};
  }
  return stamp;
}

TQdPrnTargetServer::TQdPrnTargetServer(TCapturedOrderMapperMaker mapperMaker,
                                       std::unique_ptr<IOrderFormDefinitionSource> definitions,
                                       TPDFPageTextMaker pdfPageText)
    : FMapperMaker(std::move(mapperMaker)),
      FDefinitions(std::move(definitions)),
      FPDFPageText(std::move(pdfPageText)) {}

TQdPrnTargetServer::~TQdPrnTargetServer() {
  try {
    StopPrintReceiver();
  } catch (...) {
    // A destructor never raises; the receiver's thread is gone either way.
  }
}

// Call this before starting the receiver: the spool event is captured by Start, and without a send
// event no order counts as sent.
void TQdPrnTargetServer::SetEvents(const TPrintTargetEvents& events) { FEvents = events; }

namespace {

// A listener of our own cannot be made under a name another receiver holds. The probe's name is
// free again once it is closed.
bool PrintTargetNameHeld(const std::string& targetName) {
  // The probe is a short-lived listener on the same name: if listening works, nobody else held the
  // name at that moment.
  TNamedPipeServer probe(targetName, "");
  try {
    probe.Listen();
  } catch (const EPipeError& e) {
    // Only "address in use" means that the name is held. Other pipe errors give false here, so
    // they are not reported as a second receiver.
    return e.ErrorCode() == PipeErrorCode(EADDRINUSE);
  }
  // The probe has to let go of the name before the real server listens on it.
  probe.StopListen();
  return false;
}

}  // namespace

// The user id is part of the name, so receivers of different users on one machine do not collide.
// The order is stop, probe, start: probing before the stop would find this server's own listener
// and report it as a foreign one.
void TQdPrnTargetServer::StartPrintReceiver(const std::string& receiverName) {
  const std::string targetName =
      PrintTargetName(receiverName, static_cast<std::uint32_t>(::getuid()));
  // A receiver this server started before is no other receiver.
  StopPrintReceiver();
  const bool held = PrintTargetNameHeld(targetName);
  // Started all the same: it takes the name over once the other receiver ends.
  Start(targetName);
  // Raised last, with the receiver's thread already started. A caller that catches this still has
  // a running receiver and must stop it when done.
  if (held) throw EPrintReceiverNameHeld(Format(kPrintReceiverNameHeld, {targetName}));
}

// Builds the chain from the inside out: server, handler that uses it, thread that drives the
// handler. Stopping first makes a repeated call replace the old receiver instead of adding one.
void TQdPrnTargetServer::Start(const std::string& targetName) {
  StopPrintReceiver();
  FServer = std::make_unique<TQdPrnProtocolServer>(targetName, kPrintReceiverBufferSize,
                                                   kPrintReceiverTimeoutMs);
  FHandler = std::make_unique<TQdPrnServerHandler>();
  // The handler gets a plain pointer; FServer keeps the ownership and must outlive the handler.
  FHandler->SetServer(FServer.get());
  // The limit is read once per start, so a changed setting takes effect when the receiver is
  // started again.
  FHandler->SetMaxJobBytes(ReadMaxJobBytes());
  FHandler->OnReceivedMetafile = [this](TQdPrnServerHandler&, TMetafile& page) {
    ReceivedMetafileEvent(page);
  };
  FHandler->OnReceivedPDFPage = [this](TQdPrnServerHandler&, std::string& page) {
    ReceivedPDFPageEvent(page);
  };
  // Copied now: a later change of the events does not reach a running receiver.
  if (auto logSpool = FEvents.OnReceivedSpoolStreamEvent)
    FHandler->OnReceivedSpoolStream = [logSpool](TQdPrnServerHandler&, TStream& stream) {
      logSpool(stream);
    };
  FHandler->OnNotifyException = [](TQdPrnServerHandler&, const Exception& e,
                                   const std::string& location) {
    LogServerException(e, location);
  };
  FThread = std::make_unique<TQdPrnServerThread>();
  FThread->SetHandler(FHandler.get());
  // Started last, because from here on the callbacks may run on the other thread and all of them
  // must be in place.
  FThread->Start();
}

// Can be called when nothing is running: the pointers are then empty and the resets do nothing. It
// waits for the receiver's thread, so it must not be called from a page callback, which runs on
// that very thread.
void TQdPrnTargetServer::StopPrintReceiver() {
  if (FThread) {
    FThread->Terminate();
    FThread->WaitFor();
  }
  // The thread goes first: its destructor still tells the handler to stop, and the handler
  // still talks to the server.
  FThread.reset();
  FHandler.reset();
  FServer.reset();
}

std::vector<TForwardedPrintJob> TQdPrnTargetServer::TakeForwardedJobs() {
  return TakeForwardedJobNotes();
}

// The print-job log's header: "QDPT", its size 56, the first value (one byte widened to 32
// bits), the second and third values and a zero word, then the name as UTF-16LE in 32 bytes
// (none here), all little-endian.
std::vector<std::uint8_t> TQdPrnTargetServer::SpoolHeader(int recordKind) {
  constexpr std::size_t kHeaderSize = 56;
  // Filling with zeros supplies the second and third values, the zero word and the empty name. Six
  // 32-bit words and the 32 name bytes make 6 * 4 + 32 = 56.
  std::vector<std::uint8_t> header(kHeaderSize, 0);
  header[0] = 'Q';
  header[1] = 'D';
  header[2] = 'P';
  header[3] = 'T';
  header[4] = static_cast<std::uint8_t>(kHeaderSize);
  // Only the low byte of the kind survives: 1 is stored as 01 00 00 00, while 256 would become 0.
  header[8] = static_cast<std::uint8_t>(recordKind);
  return header;
}

// The text reader and the pipeline work on the same page object, so a stamp ends up in the page
// the handler passed in.
void TQdPrnTargetServer::ReceivedMetafileEvent(TMetafile& page) {
  TEMFPageText text(page);
  RunPipeline({&page, nullptr}, text);
}

// Without a text maker, or when it gives no text object, the PDF page leaves as it came and no
// order is attempted.
void TQdPrnTargetServer::ReceivedPDFPageEvent(std::string& page) {
  if (!FPDFPageText) return;
  std::unique_ptr<ICapturedPageText> text = FPDFPageText(page);
  if (text) RunPipeline({nullptr, &page}, *text);
}

// Definitions are reloaded before each page is classified, so a changed form takes effect without
// a restart. The reload has to come before the lookup, since it clears the classifier from which
// the form is taken.
void TQdPrnTargetServer::RunPipeline(const TCapturedPage& page, ICapturedPageText& text) {
  ReLoadOrderFormDefinitionFromDataRepositoryIfChanged();
  TEMFFormProcessor* form = nullptr;
  if (!FClassifier.TryFindFormDefinitionForMetafile(text, form) || !form) return;
  ProcessOrderForm(page, text, *form);
}

void TQdPrnTargetServer::ReLoadOrderFormDefinitionFromDataRepositoryIfChanged() {
  if (!FDefinitions) return;
  try {
    FDefinitions->Subscribe();
  } catch (const Exception& e) {
    // The server may be out of reach; the table held locally still serves.
    LogServerException(e, "TQdPrnTargetServer.SubscribeDataRepositoryTable");
  }
  // A missing table keeps the definitions loaded earlier. A table that exists but has no rows
  // empties the classifier, and then no page matches.
  if (!FDefinitions->TableExists()) return;
  // Rows are fetched before the classifier is cleared, so a failure while reading leaves the
  // previous definitions in place.
  std::vector<TOrderFormDefinitionRow> rows = FDefinitions->Rows();
  FClassifier.Clear();
  for (const TOrderFormDefinitionRow& row : rows) {
    try {
      // A row that does not decode is as bad as one that does not load: it alone is skipped.
      const std::string text = Base64DecodeAnsi(row.Base64Text);
      TMemoryStream stream;
      stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
      // Writing leaves the position at the end; the loader has to start at the first byte.
      stream.SetPosition(0);
      auto processor = std::make_unique<TEMFFormProcessor>();
      auto defs = std::make_unique<TFormFieldsDefinition>();
      defs->LoadFormDefinitionFromStream(stream);
      processor->SetFormFieldDefs(std::move(defs));
      // Reached only when decoding and loading both succeeded, so a half-loaded form never takes
      // part in matching.
      FClassifier.Add(std::move(processor));
    } catch (const Exception& e) {
      LogServerException(e, Format(kOrderFormDefinitionLoadFailed, {row.Name}));
    }
  }
}

// Runs read fields, build, send, stamp, strictly in that order: a page carries codes only after
// its order was accepted for sending. A new mapper is made for each page, so none is reused from
// one order to the next. With no maker or no mapper, the page stays unchanged.
void TQdPrnTargetServer::ProcessOrderForm(const TCapturedPage& page, ICapturedPageText& text,
                                          TEMFFormProcessor& form) {
  if (!FMapperMaker) return;
  TEMFFormFieldProcessor fields;
  std::unique_ptr<ICapturedOrderMapper> mapper = FMapperMaker();
  if (!mapper) return;
  fields.SetFormFieldDefs(form.FormFieldDefs());
  fields.ProcessFields(text, true);
  THL7Combo order;
  std::string retrievalKey;
  std::string placerGroupNumber;
  bool built = false;
  try {
    built = BuildOrderMessage(page, fields, *mapper, order, retrievalKey, placerGroupNumber);
  } catch (const Exception& e) {
    // The listener is told the reason first, then the exception goes on to the caller, which ends
    // the work on this page.
    if (FEvents.OnOrderNotTaken) FEvents.OnOrderNotTaken(e.Message());
    throw;
  }
  if (!built) {
    if (FEvents.OnOrderNotTaken) FEvents.OnOrderNotTaken(kCapturedRequestNotBuilt);
    return;
  }
  // A refused send leaves the page unstamped, so no printout shows a key for an order that did not
  // go out.
  if (!DoSendOrderMessage(order)) return;
  try {
    StampOrderCodes(page, retrievalKey, placerGroupNumber, fields.FormFieldDefs());
  } catch (const Exception& e) {
    // The order is on its way; the page goes back as it came.
    LogServerException(e, kCapturedOrderStampFailed);
    throw;
  }
}

// Makes the PDF first, while the page is still unstamped, then lets the mapper fill the order. On
// false the retrieval key is still empty and the order must not be sent.
bool TQdPrnTargetServer::BuildOrderMessage(const TCapturedPage& page,
                                           TEMFFormFieldProcessor& fields,
                                           ICapturedOrderMapper& mapper, THL7ComboBase& order,
                                           std::string& retrievalKey,
                                           std::string& placerGroupNumber) {
  retrievalKey.clear();
  placerGroupNumber.clear();
  TMemoryStream pdf;
  DoPDF(page, pdf);
  TCapturedOrderRequest request;
  request.Fields = fields.OutputFields();
  request.AtomicOBXs = &fields.AtomicOBXs();
  // The request holds pointers to the local PDF stream and to the field processor's data, so a
  // mapper may use them only during the call.
  request.PagePDF = &pdf;
  request.Nonce = NewMessageNonce();
  request.DefaultCountryHL7Code = DefaultCountryHL7Code();
  request.PatchOrderingProviderNo = &TQdPrnTargetServer::PatchOrderProviderNoCallback;
  if (!mapper.BuildOrder(request, order, placerGroupNumber)) return false;
  TRef<TdmORMHandler> handler = MakeRef<TdmORMHandler>();
  // The finished message is parsed again from its text and the key is hashed from that parsed
  // form, so the key depends on the message as it is written out.
  handler->ProcessMessage(order.AsString());
  retrievalKey = MessageKeyHash(handler->ORM());
  return true;
}

// No send event counts as not sent, which also keeps the page from being stamped.
bool TQdPrnTargetServer::DoSendOrderMessage(THL7ComboBase& order) {
  return FEvents.OnSendOrderMessage ? FEvents.OnSendOrderMessage(order) : false;
}

void TQdPrnTargetServer::StampOrderCodes(const TCapturedPage& page,
                                         const std::string& retrievalKey,
                                         const std::string& placerGroupNumber,
                                         const TFormFieldsDefinition& defs) {
  const TOrderStamp stamp = OrderStampFor(defs, retrievalKey, placerGroupNumber);
  // A form without any of the special fields has nothing to draw, and its page is not rewritten.
  if (stamp.Empty()) return;
  if (page.Metafile) {
    const TMetafile drawing = DrawOrderStamp(stamp, *page.Metafile);
    // The page is both an input and the target of the merge, so the caller's object receives the
    // stamped result.
    TEMFMerger::Merge(*page.Metafile, drawing, *page.Metafile);
  } else if (page.PDF) {
    *page.PDF = StampPDFPage(*page.PDF, stamp);
  }
}

void TQdPrnTargetServer::DoPDF(const TCapturedPage& page, TStream& stream) {
  std::string pdf;
  if (page.Metafile) {
    pdf = MetafileToPDF(*page.Metafile, kCapturedPDFTitle, kCapturedPDFCreator);
  } else if (page.PDF) {
    try {
      pdf = CaptureFirstPDFPageWithInfo(*page.PDF, kCapturedPDFTitle, kCapturedPDFCreator);
    } catch (const std::runtime_error& e) {
      // Turned into the framework's Exception, the type that ProcessOrderForm catches to report an
      // order that was not taken.
      throw Exception(std::string("Cannot read the captured PDF page: ") + e.what());
    }
  }
  // Drops whatever the caller's stream held, so a shorter PDF is not followed by old bytes.
  stream.SetSize(0);
  stream.WriteBuffer(pdf.data(), static_cast<std::int64_t>(pdf.size()));
  stream.SetPosition(0);
  if (FEvents.OnLogProducedPDFToFile) {
    FEvents.OnLogProducedPDFToFile(stream);
    // The listener may have read to the end; the mapper that gets the stream next expects it at
    // its start.
    stream.SetPosition(0);
  }
}

// Handed to the mapper as a callback. The number stays as it is when there is no storage or the
// stored value is empty.
void TQdPrnTargetServer::PatchOrderProviderNoCallback(std::string& providerNo) {
  TRef<IebStorage> storage = Framework()->GlobalStorage();
  if (!storage) return;
  TRef<ISync> sync = Framework()->StorageSync();
  if (sync) sync->BeginRead();
  std::string value;
  try {
    value = storage->ReadString(kPrintCaptureSection, kOverrideStarProviderNumberKey, "");
  } catch (...) {
    // The read lock is released on failure too, before the exception goes on; otherwise it would
    // stay held after this call.
    if (sync) sync->EndRead();
    throw;
  }
  if (sync) sync->EndRead();
  if (!value.empty()) providerNo = value;
}

}  // namespace halyard
