// The message signer: signing texts gathered from a message's OBX (and order) segments, the
// header and signature OBX placed after them, and the checks that rebuild the text.
#include "PKI/PKISignORU.h"

#include <atomic>
#include <memory>
#include <functional>
#include <mutex>

#include "PKI/OBXSigningData.h"
#include "PKI/SignatureStrategies.h"
#include "core/DateUtils.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7OBXSignature.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilMessages.h"

namespace halyard {

namespace {

// Signs HL7 result and order messages and checks such signatures by rebuilding the signed text
// from the message. Signing copies the source into a work container, adds a header OBX and an
// empty signature OBX, reads the result back and only then computes the signatures. Checking finds
// the signature OBX, feeds the signed segments and the header to the strategy for that signature
// kind, and for results also compares the patient named in the header. Signer and checker must
// gather the same segments in the same order, raw mode and separator. One signer object is shared,
// and its recursive lock guards the current strategy.
constexpr const char* kUnitName = "PKISignORU";
constexpr std::int32_t kSignerPriority = 90;
constexpr const char* kCRLF = "\r\n";

// Switches a message's raw mode off at the end of the scope, also when an exception passes.
class TRawOff {
 public:
  explicit TRawOff(TRef<IHL7Message> message) : FMessage(std::move(message)) {}
  // A destructor that lets an exception out ends the program, so a failing SetRaw is swallowed. A
  // null message is accepted and does nothing.
  ~TRawOff() {
    try {
      if (FMessage) FMessage->SetRaw(false);
    } catch (...) {
    }
  }
  TRawOff(const TRawOff&) = delete;
  TRawOff& operator=(const TRawOff&) = delete;

 private:
  TRef<IHL7Message> FMessage;
};

TRef<IHL7Message> MessageOf(const TRef<IInterface>& segment) {
  TRef<IHL7Segment> view = Supports<IHL7Segment>(segment);
  return view ? view->HL7Message() : nullptr;
}

std::int32_t IndexOf(const TRef<IInterface>& segment) {
  TRef<IHL7Segment> view = Supports<IHL7Segment>(segment);
  // The index is the segment's place in the whole message, which need not equal its position in a
  // translator. A segment without the interface gives -1.
  return view ? view->GetSegmentIndex() : -1;
}

std::string ReadAt(IHL7Message& message, std::int32_t segment, int field, int repeat = 1,
                   int component = 0, int subComponent = 0) {
  // Moves the message's current position and leaves it there, so code that relies on the position
  // must set it again after a read.
  message.RestorePosition({segment, field, repeat, component, subComponent});
  return message.GetHL7FieldText();
}

void WriteAt(IHL7Message& message, std::int32_t segment, const std::string& value, int field,
             int component = 0, int subComponent = 0) {
  message.RestorePosition({segment, field, 1, component, subComponent});
  message.SetHL7FieldText(value);
}

// "Patient: " family name ", " given name " DOB:" date of birth (PID-5 first repetition, PID-7).
std::string PatientLine(IHL7Message& message, std::int32_t pid) {
  // Signer and checker both build the line here. A change of its format makes CheckPatient refuse
  // results signed before the change, because their headers hold the old form.
  return "Patient: " + ReadAt(message, pid, 5, 1, 1) + ", " + ReadAt(message, pid, 5, 1, 2) +
         " DOB:" + FormatHL7Date(ReadAt(message, pid, 7, 1, 1), "dd.mm.yyyy");
}

std::string SignedLine() {
  return std::string("Signed: ") + FormatDateTime("dd/mm/yyyy hh:nn:ss", Now());
}

TSignatureType KindOf(const TRef<IOBX>& obx) {
  // The number is cast without a range check; a value outside the enum is stopped by the throw at
  // the end of NewStrategy.
  return static_cast<TSignatureType>(OBXSignatureType(obx));
}

// The pairing does not follow the names: sgETAV1 uses TQDV2Strategy and sgETAV2 uses
// TQDV3Strategy.
std::unique_ptr<TSignatureStrategy> NewStrategy(TSignatureType kind) {
  switch (kind) {
    case TSignatureType::sgNone: return std::make_unique<TSignatureStrategy>();
    case TSignatureType::sgQDV1: return std::make_unique<TQDV1Strategy>();
    case TSignatureType::sgETAV1: return std::make_unique<TQDV2Strategy>();
    case TSignatureType::sgMD5Hash: return std::make_unique<TMD5Strategy>();
    case TSignatureType::sgSHA1Hash: return std::make_unique<TSHA1Strategy>();
    case TSignatureType::sgETAV2: return std::make_unique<TQDV3Strategy>();
  }
  throw EAssertionFailed("You need to register new strategy");
}

// The source's translator walks one message at a time for the scope.
class TIndividualMessages {
 public:
  explicit TIndividualMessages(THL7MsgTranslator& translator)
      : FTranslator(translator), FWas(translator.IndividualMessages()) {
    FTranslator.SetIndividualMessages(true);
  }
  ~TIndividualMessages() {
    try {
      FTranslator.SetIndividualMessages(FWas);
    } catch (...) {
    }
  }

 private:
  THL7MsgTranslator& FTranslator;
  bool FWas;
};

bool IsEnvelope(const std::string& name) {
  return name == "FHS" || name == "BHS" || name == "BTS" || name == "FTS";
}

class TPKISigner : public TebInterfacedObject, public virtual IPKISignature {
 public:
  bool CheckPKISignature(const TRef<IMESSAGE_ORX>& message, std::string& signersName) override {
    TPKISignatureCheck result;
    bool valid = CheckPKISignature(message, result);
    signersName = result.SignersName;
    return valid;
  }

  bool CheckPKISignature(THL7ComboBase& hl7Combo, std::string& signersName) override {
    signersName.clear();
    return CheckPKISignature(hl7Combo.HL7Decoder(), signersName);
  }

  bool CheckPKISignature(THL7Translator& translator, std::string& signersName) override {
    TPKISignatureCheck result;
    bool valid = CheckPKISignature(translator, result);
    signersName = result.SignersName;
    return valid;
  }

  // Makes two passes over the segments: the first finds the signature OBX and its kind, the second
  // builds the signed text, which depends on that kind. The signed text is every OBX before the
  // signature, the header included.
  bool CheckPKISignature(THL7Translator& translator, TPKISignatureCheck& result) override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    result = {};
    result.SignersName = kUnknownSigner;
    // Resetting first matters because SetSignatureStrategy keeps the current object when the kind
    // is unchanged. Going through sgNone gives each signature found a fresh strategy with nothing
    // left from an earlier check.
    SetSignatureStrategy(TSignatureType::sgNone);
    std::string buffer;
    const std::int32_t count = translator.GetCount();
    std::int32_t first = -1;
    std::int32_t signature = -1;
    TRef<IOBX> signatureOBX;
    for (std::int32_t index = 0; index < count && signature < 0; ++index) {
      if (translator.GetSegmentName(index) != "OBX") continue;
      TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
      if (!obx) continue;
      if (first < 0) first = index;
      SetSignatureStrategy(KindOf(obx));
      if (FSignatureType != TSignatureType::sgNone) {
        // The search stops at the first signature, so later signature OBX segments are counted
        // among the unsigned ones.
        FStrategy->ExtractSignature(obx);
        signature = index;
        signatureOBX = obx;
      }
    }
    // Without a signature the sgNone strategy decides on an empty text, and no patient is
    // compared.
    if (signature < 0) {
      result.Valid = FStrategy->CheckSignatureIntegrity(buffer);
      result.SignersName = FStrategy->SignerName();
      return result.Valid;
    }
    TRef<IHL7Message> message = translator.GetHL7Message();
    // With OBX segments at 3, 4, 5 and 6 and the signature at 6, the texts of 3, 4 and 5 are
    // signed, 5 being the header. An OBX at 7 would go to UnsignedOBX.
    for (std::int32_t index = first; index < signature; ++index) {
      if (translator.GetSegmentName(index) != "OBX") continue;
      TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
      // The guard is set before PrepareMessage, which may switch raw mode on, so the message
      // leaves each round decoded even if building the text throws.
      TRawOff rawOff(message);
      FStrategy->PrepareMessage(message);
      AddOBXSigningData(obx, buffer);
    }
    for (std::int32_t index = signature + 1; index < count; ++index)
      if (translator.GetSegmentName(index) == "OBX") result.UnsignedOBX.push_back(index);
    result.Valid = FStrategy->CheckSignatureIntegrity(buffer);
    result.SignersName = FStrategy->SignerName();
    // Comes after the signature check because it can only withdraw a positive verdict. It takes
    // message indexes, hence IndexOf and not the translator position in `signature`.
    CheckPatient(*message, IndexOf(signatureOBX), result);
    return result.Valid;
  }

  // Does the same for a parsed ORX, walking its OBX list through SetOBXIndex, which leaves the
  // message's OBX index moved. UnsignedOBX here holds places in that OBX list, whereas the
  // translator form reports segment positions.
  bool CheckPKISignature(const TRef<IMESSAGE_ORX>& message, TPKISignatureCheck& result) override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    result = {};
    result.SignersName = kUnknownSigner;
    SetSignatureStrategy(TSignatureType::sgNone);
    std::string buffer;
    const std::int32_t count = message->GetOBXCount();
    std::int32_t signature = -1;
    TRef<IOBX> signatureOBX;
    for (std::int32_t index = 0; index < count && signature < 0; ++index) {
      message->SetOBXIndex(index);
      TRef<IOBX> obx = message->GetOBX();
      SetSignatureStrategy(KindOf(obx));
      if (FSignatureType != TSignatureType::sgNone) {
        FStrategy->ExtractSignature(obx);
        signature = index;
        signatureOBX = obx;
      }
    }
    if (signature >= 0) {
      for (std::int32_t index = 0; index < signature; ++index) {
        message->SetOBXIndex(index);
        TRef<IOBX> obx = message->GetOBX();
        TRawOff rawOff(MessageOf(obx));
        FStrategy->PrepareSegment(obx);
        AddOBXSigningData(obx, buffer);
      }
      for (std::int32_t index = signature + 1; index < count; ++index)
        result.UnsignedOBX.push_back(index);
    }
    result.Valid = FStrategy->CheckSignatureIntegrity(buffer);
    result.SignersName = FStrategy->SignerName();
    // Skipped without a signature, as there is then no OBX to take the message and index from.
    if (signature >= 0) CheckPatient(*MessageOf(signatureOBX), IndexOf(signatureOBX), result);
    return result.Valid;
  }

  // Checks a result once and rewrites its signature OBX for display. The processed flag sits on
  // the OBR, so a message without an OBR is handled again on each call.
  void ProcessORX(const TRef<IMESSAGE_ORX>& orx) override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    TRef<IOBR> obr = orx->GetOBR();
    if (obr && obr->GetPKIProcessed()) return;
    TRef<IOBX> signatureOBX;
    for (std::int32_t index = 0; index < orx->GetOBXCount() && !signatureOBX; ++index) {
      orx->SetOBXIndex(index);
      TRef<IOBX> obx = orx->GetOBX();
      SetSignatureStrategy(KindOf(obx));
      if (FSignatureType != TSignatureType::sgNone) signatureOBX = obx;
    }
    // Set before the check, so an exception during the check does not lead to a second attempt.
    if (obr) obr->SetPKIProcessed(true);
    if (signatureOBX && FStrategy->CanCheckSignature()) {
      std::string signersName;
      // The check replaces FStrategy with the object that did the checking, and the display change
      // on the next line needs that object. The call takes FLock again, which is why the mutex is
      // recursive.
      CheckPKISignature(orx, signersName);
      FStrategy->AlterSignatureOBXForDisplay(signatureOBX);
    }
  }

  // Has three outcomes: the signed text with wasSigned true; the unchanged text with wasSigned
  // false when the strategy does not initialize; and an empty text with wasSigned false after an
  // error, which is logged and shown to the user.
  std::string SignORUMessage(THL7ComboBase& hl7Combo, bool& wasSigned, TSignatureType signatureType,
                             const TRef<IPKICertificate>& pkiCertificate) override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    TRef<IInterface> trace;
    if (TRef<IebLog> log = FrameworkLog()) trace = log->EnterMethodAutoExit(nullptr, "SignORUMessage");
    wasSigned = false;
    Prepare(signatureType);
    if (!FStrategy->InitializeForSignature(pkiCertificate)) return hl7Combo.AsString();
    try {
      std::string signedText = SignBatch(hl7Combo, false);
      wasSigned = true;
      return signedText;
    } catch (const Exception& e) {
      if (TRef<IebLog> log = FrameworkLog()) {
        LogWithoutRaising([&] { log->SendException(e, "TPKISigner.SignORUMessage", false); });
      }
      ShowMessageBox(TMsgDlgType::mtError, std::string(kPKISigningFailed) + kCRLF + e.Message());
      wasSigned = false;
      return {};
    }
  }

  // Unlike the ORU form, this one does not catch: a failure while signing reaches the caller as an
  // exception, with wasSigned still false.
  std::string SignORMMessage(THL7ComboBase& hl7Combo, bool& wasSigned, TSignatureType signatureType,
                             const TRef<IPKICertificate>& pkiCertificate) override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    wasSigned = false;
    Prepare(signatureType);
    if (!FStrategy->InitializeForSignature(pkiCertificate)) return hl7Combo.AsString();
    std::string signedText = SignBatch(hl7Combo, true);
    wasSigned = true;
    return signedText;
  }

  // Rebuilds the text of one order as ORC, then either OBR or RXO with its RXR and RXC segments,
  // then the header OBX. An order without a signature OBX gives false and the unknown signer.
  bool CheckORMPKISignature(const TRef<IMESSAGE_ORM>& message, int orderIndex,
                            std::string& signersName) override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    signersName = kUnknownSigner;
    std::string buffer;
    message->SetORCIndex(orderIndex);
    SetSignatureStrategy(TSignatureType::sgNone);
    const TORCType type = message->ORCType();
    // Hides the difference between the two order types behind a count and a function that fetches
    // an OBX. The function holds its own reference to the part, so it stays usable after this
    // lambda returns.
    auto obxList = [&](std::int32_t& count) -> std::function<TRef<IOBX>(std::int32_t)> {
      if (type == TORCType::orctOBR) {
        TRef<IMESSAGE_OBR> part = message->OBR_Interface();
        count = part->OBXCount();
        return [part](std::int32_t index) {
          part->SetOBXIndex(index);
          return part->OBX();
        };
      }
      if (type == TORCType::orctRXO) {
        TRef<IMESSAGE_RXO> part = message->RXO_Interface();
        count = part->RXO_OBXCount();
        return [part](std::int32_t index) {
          part->SetRXO_OBXIndex(index);
          return part->RXO_OBX();
        };
      }
      throw Exception(kUnhandledORMType);
    };
    std::int32_t count = 0;
    auto obxAt = obxList(count);
    bool found = false;
    for (std::int32_t index = 0; index < count && !found; ++index) {
      TRef<IOBX> obx = obxAt(index);
      SetSignatureStrategy(KindOf(obx));
      if (FSignatureType != TSignatureType::sgNone) {
        FStrategy->ExtractSignature(obx);
        found = true;
      }
    }
    if (!found) return false;
    TRef<IORC> orc = message->ORC();
    // Created before the first order text is read, because reading those texts leaves the message
    // raw; the guard covers the exits by exception too.
    TRawOff rawOff(MessageOf(orc));
    AddORCSigningData(orc, buffer, FSeparatorChar);
    if (type == TORCType::orctOBR) {
      AddOBRSigningData(message->OBR_Interface()->OBR(), buffer, FSeparatorChar);
    } else {
      TRef<IMESSAGE_RXO> part = message->RXO_Interface();
      AddRXOSigningData(part->RXO(), buffer, FSignatureType, FSeparatorChar);
      for (std::int32_t index = 0; index < part->RXRCount(); ++index) {
        part->SetRXRIndex(index);
        AddRXRSigningData(part->RXR(), buffer, FSeparatorChar);
      }
      for (std::int32_t index = 0; index < part->RXCCount(); ++index) {
        part->SetRXCIndex(index);
        AddRXCSigningData(part->RXC(), buffer, FSeparatorChar);
      }
    }
    // The header is the order's first OBX, since the signer puts header and signature ahead of the
    // order's own OBX segments.
    TRef<IOBX> header = obxAt(0);
    // The signer reads the header as its kind reads values: decoded under version 1 (which
    // never switches raw mode on), raw otherwise. The order texts above left the message raw.
    if (FSignatureType == TSignatureType::sgQDV1) MessageOf(header)->SetRaw(false);
    else FStrategy->PrepareSegment(header);
    AddOBXSigningData(header, buffer);
    MessageOf(header)->SetRaw(false);
    bool valid = FStrategy->CheckSignatureIntegrity(buffer);
    signersName = FStrategy->SignerName();
    return valid;
  }

  // Visits the orders not yet marked, checks those with a signature, and writes OK or BAD into the
  // ORC. An order type that is neither OBR nor RXO throws and ends the loop, leaving that order
  // and the later ones unmarked.
  void ProcessORM(const TRef<IMESSAGE_ORM>& orm) override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    for (std::int32_t order = 0; order < orm->ORCCount(); ++order) {
      orm->SetORCIndex(order);
      TRef<IORC> orc = orm->ORC();
      if (orc->GetPKIProcessed()) continue;
      TRef<IOBX> signatureOBX;
      const TORCType type = orm->ORCType();
      auto consider = [&](std::int32_t count, const std::function<TRef<IOBX>()>& second) {
        // The signature is looked for in the second OBX, where signing puts it after the header.
        // With fewer than two the fetch function is not called, so index 1 is not set on a shorter
        // list.
        if (count < 2) return;
        TRef<IOBX> obx = second();
        SetSignatureStrategy(KindOf(obx));
        if (FSignatureType != TSignatureType::sgNone && FStrategy->CanCheckSignature())
          signatureOBX = obx;
      };
      if (type == TORCType::orctOBR) {
        TRef<IMESSAGE_OBR> part = orm->OBR_Interface();
        if (!part->OBR()->GetPKIProcessed())
          consider(part->OBXCount(), [&] {
            part->SetOBXIndex(1);
            return part->OBX();
          });
      } else if (type == TORCType::orctRXO) {
        TRef<IMESSAGE_RXO> part = orm->RXO_Interface();
        consider(part->RXO_OBXCount(), [&] {
          part->SetRXO_OBXIndex(1);
          return part->RXO_OBX();
        });
      } else {
        throw Exception(kNewORMTypeUnhandled);
      }
      orc->SetPKIProcessed(true);
      if (signatureOBX) {
        std::string signersName;
        // Must come before the display change below, which alters the signature OBX that this
        // check reads.
        bool valid = CheckORMPKISignature(orm, order, signersName);
        orm->SetORCIndex(order);
        orm->ORC()->SetDigitalSignatureStatus(valid ? "OK" : "BAD");
        FStrategy->AlterSignatureOBXForDisplay(signatureOBX);
      }
    }
  }

 private:
  void SetSignatureStrategy(TSignatureType kind) {
    // Kind, strategy and separator have to change together. NewStrategy runs first, so if it
    // throws on an unknown kind the three old values still belong together.
    if (FStrategy && kind == FSignatureType) return;
    FStrategy = NewStrategy(kind);
    FSignatureType = kind;
    FSeparatorChar = SignatureSeparator(kind);
  }

  void Prepare(TSignatureType signatureType) {
    // A new work container for each signing keeps segments of an earlier message out of this one.
    FHL7Combo = std::make_unique<THL7ComboBase>();
    SetSignatureStrategy(signatureType);
  }

  void AddOBXSigningData(const TRef<IOBX>& obx, std::string& buffer) {
    // The writer depends on the OBX's value type. The line break closes each OBX text and is part
    // of what is signed, so the signer and the checkers all go through here.
    FOBXClassMap.WriterFor(obx->GetImmutable_Value_Type())
        .AddOBXData(obx, buffer, FStrategy->SignatureType(), FSeparatorChar);
    buffer += kCRLF;
  }

  // A header verdict also holds only for the patient its header names: the header's patient
  // line must be the message's PID-5 and PID-7 as the signer wrote them.
  void CheckPatient(IHL7Message& message, std::int32_t signatureIndex, TPKISignatureCheck& result) {
    if (!result.Valid) return;
    std::string expected;
    // Walks back to the nearest PID and stops at the MSH, so in a batch the patient of the
    // preceding message is not taken by mistake.
    for (std::int32_t index = signatureIndex - 1; index >= 0; --index) {
      std::string name = message.GetSegmentName(index);
      if (name == "PID") {
        expected = PatientLine(message, index);
        break;
      }
      if (name == "MSH") break;
    }
    std::string stated;
    // The header must stand directly before the signature; with another segment between them the
    // verdict is withdrawn.
    bool header = signatureIndex > 0 && message.GetSegmentName(signatureIndex - 1) == "OBX" &&
                  ReadAt(message, signatureIndex - 1, 3, 1, 1) == kSignatureHeader;
    if (header) {
      std::string text = ReadAt(message, signatureIndex - 1, 5);
      std::size_t start = 0;
      // Splits at line feeds and drops a carriage return before them: "A\r\nB" gives "A" from 0 to
      // 2, then "B" from 3. The next start, 5, exceeds the size of 4 and ends the loop.
      while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The line is recognised only at the start of a line. The signer puts Headertext()
        // directly before it, so that text must be empty or end with a line break.
        if (line.rfind("Patient: ", 0) == 0) {
          stated = line;
          break;
        }
        start = end + 1;
      }
    }
    // Without a PID the signer writes no patient line, so both texts are empty here and the
    // verdict stands. A header must exist in either case.
    if (header && stated == expected) return;
    result.Valid = false;
    result.SignersName += kPatientMismatch;
    // The strategy is told as well, because ProcessORX goes on to use it for altering the
    // displayed OBX.
    FStrategy->Refuse(kPatientMismatch);
  }

  // What one signature covers in the work container: the segments whose texts are signed, in
  // order, then the header OBX; and the OBX the signature goes into.
  struct TPendingSignature {
    // These are message indexes in the work container and not references to segments, since the
    // container is reloaded between building and signing.
    std::vector<std::int32_t> Segments;
    std::int32_t Header = -1;
    std::int32_t Signature = -1;
  };

  // The signed message is assembled first and read back from its own text, and the signing
  // texts are taken from what was read back: a receiver parses that text, so signer and checker
  // read the same values even where the store normalises a segment while copying it.
  std::string SignBatch(THL7ComboBase& source, bool orders) {
    // Works in three steps: copy the messages with empty signature OBX segments, reload the
    // container from its own text, then fill the signatures in. Nothing may insert or remove
    // segments after the copying, or the indexes in `pending` would point at the wrong ones.
    THL7MsgTranslator& translator = source.HL7Decoder();
    THL7MsgTranslator& work = FHL7Combo->HL7Decoder();
    auto copyText = [&](const TRef<IInterface>& segment) {
      // An envelope segment the batch does not have is passed over here.
      if (TRef<IHL7Segment> view = Supports<IHL7Segment>(segment))
        work.AddNewSegmentFromString(view->GetSegmentString());
    };
    std::vector<TPendingSignature> pending;
    copyText(translator.FHSSegment());
    copyText(translator.BHSSegment());
    {
      // The scope ends before the trailer segments are read, so the translator is back in its
      // former mode by then.
      TIndividualMessages individual(translator);
      for (std::int32_t index = 0; index < translator.MessageCount(); ++index) {
        translator.SetMessageIndex(index);
        if (orders) BuildSingleORMMessage(translator, pending);
        else BuildSingleORUMessage(translator, pending);
      }
    }
    copyText(translator.BTSSegment());
    copyText(translator.FTSSegment());
    TRef<IHL7Message> message = work.GetHL7Message();
    message->SetRaw(false);
    // Both the message and its segments must be fetched anew after this load, which is why
    // `message` is assigned again.
    FHL7Combo->LoadFromString(FHL7Combo->AsString());
    message = FHL7Combo->HL7Decoder().GetHL7Message();
    for (const TPendingSignature& signature : pending) {
      // Starts empty for each signature, so a batch of three results gets three independent
      // signing texts.
      std::string buffer;
      for (std::int32_t index : signature.Segments) AddSegmentSigningData(index, orders, buffer);
      TRef<IOBX> header = WorkOBX(signature.Header);
      {
        // Covers the header text only; AddSignature below runs with raw mode off again.
        TRawOff rawOff(message);
        // Version 1 reads values decoded, the other kinds raw (order texts left it raw).
        if (FSignatureType == TSignatureType::sgQDV1) message->SetRaw(false);
        else FStrategy->PrepareSegment(header);
        AddOBXSigningData(header, buffer);
      }
      message->SetRaw(false);
      // Fills an OBX that already exists, so the indexes of the signatures still pending stay
      // valid.
      FStrategy->AddSignature(WorkOBX(signature.Signature), buffer);
    }
    message->SetRaw(false);
    return FHL7Combo->AsString();
  }

  // The signing text of one segment of the read-back work message.
  void AddSegmentSigningData(std::int32_t index, bool orders, std::string& buffer) {
    TRef<IHL7Message> message = FHL7Combo->HL7Decoder().GetHL7Message();
    TRef<IInterface> segment = WorkSegment(index);
    const std::string name = message->GetSegmentName(index);
    // For results the recorded segments are OBX segments, each prepared by the strategy and
    // returned to decoded mode afterwards.
    if (!orders) {
      TRawOff rawOff(message);
      FStrategy->PrepareMessage(message);
      AddOBXSigningData(Supports<IOBX>(segment), buffer);
      return;
    }
    // Order texts are read raw from the ORC on, as a checker reads them.
    message->SetRaw(true);
    if (name == "ORC") AddORCSigningData(Supports<IORC>(segment), buffer, FSeparatorChar);
    if (name == "OBR") AddOBRSigningData(Supports<IOBR>(segment), buffer, FSeparatorChar);
    if (name == "RXO") AddRXOSigningData(Supports<IRXO>(segment), buffer, FSignatureType, FSeparatorChar);
    if (name == "RXR") AddRXRSigningData(Supports<IRXR>(segment), buffer, FSeparatorChar);
    if (name == "RXC") AddRXCSigningData(Supports<IRXC>(segment), buffer, FSeparatorChar);
  }

  // Appends a copy of the segment's text to the work container; the copy's index.
  std::int32_t Copy(const TRef<IInterface>& segment) {
    THL7MsgTranslator& work = FHL7Combo->HL7Decoder();
    work.AddNewSegmentFromString(Supports<IHL7Segment>(segment)->GetSegmentString());
    // The segment was appended at the end, so the last index is its own. It must be read before
    // anything else is added.
    return work.GetHL7Message()->GetSegmentCount() - 1;
  }

  // Adds an OBX with Set ID `setID` to the work container; its index there.
  std::int32_t AddOBX(std::int32_t setID) {
    THL7MsgTranslator& work = FHL7Combo->HL7Decoder();
    // Contains only the Set ID; for setID 4 the segment is "OBX|4". The remaining fields are
    // written later.
    work.AddNewSegmentFromString("OBX|" + std::to_string(setID));
    return work.GetHL7Message()->GetSegmentCount() - 1;
  }

  // The work container's segment at message index `index`.
  TRef<IInterface> WorkSegment(std::int32_t index) {
    THL7MsgTranslator& work = FHL7Combo->HL7Decoder();
    // Translator positions and message indexes can differ, so the segment is found by asking each
    // one for its message index. An index that is not present gives null.
    for (std::int32_t position = work.GetCount() - 1; position >= 0; --position) {
      TRef<IInterface> segment = work.GetSegment(position);
      if (IndexOf(segment) == index) return segment;
    }
    return nullptr;
  }
  TRef<IOBX> WorkOBX(std::int32_t index) { return Supports<IOBX>(WorkSegment(index)); }

  // The header OBX and the (still empty) signature OBX after it; their indexes go to `signature`.
  void AddHeaderAndSignatureOBX(std::int32_t setID, const std::string& value,
                                TPendingSignature& signature) {
    IHL7Message& work = *FHL7Combo->HL7Decoder().GetHL7Message();
    // Header and signature are appended back to back, because CheckPatient looks for the header
    // exactly one segment before the signature.
    const std::int32_t index = AddOBX(setID);
    work.SetRaw(false);
    WriteAt(work, index, "FT", 2);
    WriteAt(work, index, kSignatureHeader, 3, 1);
    WriteAt(work, index, "L", 3, 3);
    WriteAt(work, index, "F", 11);
    WriteAt(work, index, value, 5);
    signature.Header = index;
    // Takes the next Set ID and holds nothing else until SignBatch fills it.
    signature.Signature = AddOBX(setID + 1);
  }

  // Copies one result message, notes its regular OBX segments for signing, and puts header and
  // signature after the copied segments. One display OBX can be held back and placed after the
  // signature, outside the signed text.
  void BuildSingleORUMessage(THL7MsgTranslator& source, std::vector<TPendingSignature>& pending) {
    HALYARD_ASSERT(FStrategy != nullptr, "The signer has no strategy");
    TRef<IHL7Message> message = source.GetHL7Message();
    message->SetRaw(false);
    TPendingSignature signature;
    // Counts the OBX segments to be signed; it also supplies the header's Set ID when the last one
    // is not a number.
    int regular = 0;
    std::string lastSetID;
    TRef<IInterface> held;
    std::string patientLine;
    std::string reportLine;
    TRef<IMSH> msh;
    const std::int32_t count = source.GetCount();
    for (std::int32_t position = 0; position < count; ++position) {
      const std::string name = source.GetSegmentName(position);
      if (IsEnvelope(name)) continue;
      TRef<IInterface> segment = source.GetSegment(position);
      if (name == "MSH") {
        msh = Supports<IMSH>(segment);
      } else if (name == "PID") {
        patientLine = PatientLine(*message, IndexOf(segment));
      } else if (name == "OBR") {
        // With several OBR segments the last one determines the report line.
        const std::int32_t obr = IndexOf(segment);
        reportLine = "Report: " + ReadAt(*message, obr, 4, 1, 2) + " Dated: " +
                     FormatHL7TSSafe(ReadAt(*message, obr, 7, 1, 1), "d.m.yyyy hh:nn");
      } else if (name == "OBX") {
        TRef<IOBX> obx = Supports<IOBX>(segment);
        bool isRegular = true;
        if (IsDisplayObservationCode(obx->GetObservation_Identifier(),
                                     msh ? msh->GetSending_Facility() : nullptr)) {
          // A display OBX that is the last segment, with no regular OBX before it, is signed like
          // a regular one. Otherwise the first display OBX is held back, and further ones count as
          // regular.
          if (regular == 0 && position == count - 1) {
            isRegular = true;
          } else if (!held) {
            held = segment;
            isRegular = false;
          }
        }
        if (!isRegular) continue;
        lastSetID = ReadAt(*message, IndexOf(segment), 1);
        ++regular;
        signature.Segments.push_back(Copy(segment));
        continue;
      }
      Copy(segment);
    }
    std::int32_t header = 0;
    // Continues the numbering: after a last Set ID of 3 the header gets 4 and the signature 5. If
    // the last Set ID is blank and two OBX were copied, the header gets 3.
    if (!TryStrToInt(lastSetID, header)) header = regular;
    ++header;
    AddHeaderAndSignatureOBX(
        header, FStrategy->Headertext() + patientLine + kCRLF + reportLine + kCRLF + SignedLine(),
        signature);
    if (held) {
      std::int32_t index = Copy(held);
      // The held OBX follows header and signature, so in the example with 4 and 5 its old Set ID
      // is replaced by 6.
      WriteAt(*FHL7Combo->HL7Decoder().GetHL7Message(), index, std::to_string(header + 2), 1);
    }
    // Added even when no OBX was copied; the signature then covers the header alone.
    pending.push_back(std::move(signature));
  }

  // Copies one order message and gives each order its own header and signature. Order segments are
  // collected until the next ORC, the first OBX or the end of the message, and flush then closes
  // the order.
  void BuildSingleORMMessage(THL7MsgTranslator& source, std::vector<TPendingSignature>& pending) {
    HALYARD_ASSERT(FStrategy != nullptr, "The signer has no strategy");
    TRef<IHL7Message> message = source.GetHL7Message();
    message->SetRaw(false);
    TPendingSignature order;
    std::int32_t obxNumber = 0;
    std::string patientLine;
    auto flush = [&] {
      // Makes repeated calls harmless: after the first OBX has closed the order, the following OBX
      // segments find nothing to close.
      if (order.Segments.empty()) return;
      AddHeaderAndSignatureOBX(1, FStrategy->Headertext() + patientLine + kCRLF + SignedLine(),
                               order);
      // Header and signature have taken Set IDs 1 and 2, so the order's own OBX segments go on
      // from 3.
      obxNumber = 3;
      pending.push_back(std::move(order));
      // Moving leaves the two integers as they were, so the structure is reset before the next
      // order uses it.
      order = {};
    };
    const std::int32_t count = source.GetCount();
    for (std::int32_t position = 0; position < count; ++position) {
      const std::string name = source.GetSegmentName(position);
      if (IsEnvelope(name)) continue;
      TRef<IInterface> segment = source.GetSegment(position);
      if (name == "PID") patientLine = PatientLine(*message, IndexOf(segment));
      // Runs before the new ORC is copied, so the header and signature of the previous order land
      // in front of it.
      if (name == "ORC") flush();
      if (name == "OBX") {
        // An OBX ahead of the first order is numbered from 1, as no header comes before it. For
        // ORC, OBR, OBX, OBX the flush makes header 1 and signature 2, and the two OBX become 3
        // and 4.
        if (obxNumber == 0) obxNumber = 1;
        flush();
      }
      const std::int32_t copy = Copy(segment);
      // These are the segment types a checker puts into the order text. Others, such as the
      // order's own OBX, are copied but not covered by the signature.
      if (name == "ORC" || name == "OBR" || name == "RXO" || name == "RXR" || name == "RXC")
        order.Segments.push_back(copy);
      if (name == "OBX") {
        IHL7Message& work = *FHL7Combo->HL7Decoder().GetHL7Message();
        work.SetRaw(false);
        WriteAt(work, copy, std::to_string(obxNumber), 1);
        ++obxNumber;
      }
    }
    // Closes an order that has no OBX and no further ORC after it.
    flush();
  }

  // Recursive because ProcessORX and ProcessORM call the checking methods, which lock again.
  std::recursive_mutex FLock;
  std::unique_ptr<THL7ComboBase> FHL7Combo;
  TOBXClassMap FOBXClassMap;
  // Matches the initial kind below, so FStrategy is not null before the first call.
  std::unique_ptr<TSignatureStrategy> FStrategy = std::make_unique<TSignatureStrategy>();
  TSignatureType FSignatureType = TSignatureType::sgNone;
  char FSeparatorChar = '\0';
};

std::mutex gSignerLock;
TRef<IPKISignature> gSigner;

void StartPKISigner() {
  TRef<IPKISignature> signer = NewPKISigner();
  std::lock_guard<std::mutex> guard(gSignerLock);
  gSigner = signer;
}

void StopPKISigner() {
  // Declared before the guard and so destroyed after it: the signer's last reference is dropped
  // once gSignerLock is free.
  TRef<IPKISignature> released;
  std::lock_guard<std::mutex> guard(gSignerLock);
  released = std::move(gSigner);
}

}  // namespace

TRef<IPKISignature> NewPKISigner() { return MakeRef<TPKISigner>(); }

// Throws before the start and after the stop procedure has run. The returned reference keeps the
// signer alive for its holder even if it is stopped meanwhile.
TRef<IPKISignature> GetPKISigner() {
  std::lock_guard<std::mutex> guard(gSignerLock);
  if (!gSigner) throw Exception(kPKISignerNil);
  return gSigner;
}

void RegisterPKISigner() {
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kSignerPriority, kUnitName, StartPKISigner,
                                                    StopPKISigner);
  } catch (const EFrameworkAlreadyRunning&) {
    // A framework that is already running refuses the registration, so the signer is started at
    // once instead.
    StartPKISigner();
  }
}

}  // namespace halyard
