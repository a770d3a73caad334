// Whole messages, files and S/MIME texts carried in one ED OBX of an ORU^R01 envelope: the
// parameters of an envelope, its writers, the test that reads an envelope's parameters back, and
// the reader of S/MIME mail headers.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "core/ebInterfaceBase.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

class IHL7XCN;
class IMESSAGE_MDM;
class THL7ComboBase;
class THL7Translator;

inline constexpr const char* kTunnelledID = "QD_TUNNELLED";
inline constexpr const char* kFileTransferID = "QD_FILE";
inline constexpr const char* kTunnelDefaultSender = "0000000Y";
inline constexpr const char* kTunnelledTitle = "Encrypted Tunnelled Message";
inline constexpr const char* kTunnelNoMessageID = "No Message ID";
inline constexpr const char* kTunnelProviderIDInvalid = "ProviderID is invalid";

class ITunnellParams : public virtual IInterface {
 public:
  virtual std::string GetDestinationID() = 0;
  virtual TEncryptionType GetEncryptionType() = 0;
  virtual bool GetIsSMIME() = 0;
  virtual std::string GetMessageID() = 0;
  virtual std::string GetMessageTitle() = 0;
  virtual std::string GetMessageType() = 0;
  virtual std::string GetReason() = 0;
  virtual std::string GetSenderID() = 0;
  virtual void SetDestinationID(const std::string& value) = 0;
  virtual void SetEncryptionType(TEncryptionType value) = 0;
  virtual void SetIsSMIME(bool value) = 0;
  virtual void SetMessageID(const std::string& value) = 0;
  virtual void SetMessageTitle(const std::string& value) = 0;
  virtual void SetMessageType(const std::string& value) = 0;
  virtual void SetReason(const std::string& value) = 0;
  virtual void SetSenderID(const std::string& value) = 0;
};

class TTunnellParams : public TebInterfacedObject, public virtual ITunnellParams {
 public:
  std::string GetDestinationID() override { return FDestinationID; }
  TEncryptionType GetEncryptionType() override { return FEncryptionType; }
  bool GetIsSMIME() override { return FIsSMIME; }
  std::string GetMessageID() override { return FMessageID; }
  std::string GetMessageTitle() override { return FMessageTitle; }
  std::string GetMessageType() override { return FMessageType; }
  std::string GetReason() override { return FReason; }
  std::string GetSenderID() override { return FSenderID; }
  void SetDestinationID(const std::string& value) override { FDestinationID = value; }
  void SetEncryptionType(TEncryptionType value) override { FEncryptionType = value; }
  void SetIsSMIME(bool value) override { FIsSMIME = value; }
  void SetMessageID(const std::string& value) override { FMessageID = value; }
  void SetMessageTitle(const std::string& value) override { FMessageTitle = value; }
  void SetMessageType(const std::string& value) override { FMessageType = value; }
  void SetReason(const std::string& value) override { FReason = value; }
  void SetSenderID(const std::string& value) override { FSenderID = value; }

 private:
  std::string FDestinationID;
  TEncryptionType FEncryptionType = etNone;
  bool FIsSMIME = false;
  std::string FMessageID;
  std::string FMessageTitle;
  std::string FMessageType;
  std::string FReason;
  std::string FSenderID;
};

class IMIMEReader : public virtual IInterface {
 public:
  virtual std::string ContentDisposition() = 0;
  virtual std::string ContentTransferEncoding() = 0;
  virtual std::string ContentType() = 0;
  virtual std::string From() = 0;
  virtual std::string MessageID() = 0;
  virtual std::string MessageTo() = 0;
  virtual std::string MIMEVersion() = 0;
  // The From value when Reply-To is missing or empty.
  virtual std::string ReplyTo() = 0;
  // Not trimmed.
  virtual std::string Subject() = 0;
};

// The headers are the lines before the first CR LF CR LF (a text without one has none); a name
// matches in any letter case, the first line of a name wins, and a folded header gives only its
// first line. Values are trimmed at both ends, Subject excepted.
class TPKIMimeReader : public TebInterfacedObject, public virtual IMIMEReader {
 public:
  explicit TPKIMimeReader(const std::string& mimeMessage);

  std::string ContentDisposition() override { return Trimmed("Content-Disposition"); }
  std::string ContentTransferEncoding() override { return Trimmed("Content-Transfer-Encoding"); }
  std::string ContentType() override { return Trimmed("Content-Type"); }
  std::string From() override { return Trimmed("From"); }
  std::string MessageID() override { return Trimmed("Message-Id"); }
  std::string MessageTo() override { return Trimmed("To"); }
  std::string MIMEVersion() override { return Trimmed("MIME-Version"); }
  std::string ReplyTo() override;
  std::string Subject() override { return Value("Subject"); }

 private:
  std::string Value(const std::string& name) const;
  std::string Trimmed(const std::string& name) const;

  std::string FHeaders;
};

// The trimmed Message-Id of `mimeMessage`, or a new GUID text when it has none.
std::string MIMEMessageID(const std::string& mimeMessage);

// Appends an envelope (MSH, PID, PV1, ORC, OBR, OBX) carrying `encryptedMessage` to what
// `translator` holds.
void TunnellEnvelopeEncryptedMessage(THL7Translator& translator,
                                     const std::string& encryptedMessage,
                                     const TRef<ITunnellParams>& params);
void TunnellEnvelopeEncryptedMessage(THL7Translator& translator,
                                     const std::string& encryptedMessage,
                                     const std::string& destinationID, const std::string& senderID,
                                     TEncryptionType encryptionType, bool isSMIME,
                                     const std::string& messageType, const std::string& reason,
                                     const std::string& messageTitle);
// The envelope alone, titled "Encrypted Tunnelled Message", as ER7 text.
std::string TunnellMessageAsORU(const std::string& message, const std::string& messageType,
                                const std::string& reason, const std::string& providerID,
                                const std::string& senderID, TEncryptionType encryptionType,
                                bool isSMIME);

// Whether the current message of `combo` is an envelope; `params` is always a new object, filled
// as far as the message allows (also for a message that is none).
bool IsMessageAlreadyTunneled(THL7ComboBase& combo, TRef<ITunnellParams>& params);

// Appends a file-transfer ORU carrying `rawFile` in base64 to `outTranslator`. `targetXCN` (may be
// nil) is completed in place from the provider cache and names the recipient. A local transfer
// carries an HL7 message: its MSH-4, PID, TXA-12 and first OBX title are taken over.
void CreateTunnelledFileORU(const std::string& rawFile, const std::string& fileName,
                            const TRef<IHL7XCN>& targetXCN, const std::string& senderID,
                            THL7Translator& outTranslator, bool localTunnel);
// The file-transfer ORU alone as ER7 text: not local, and local.
std::string CreateTunnelledFileORU(const std::string& rawFile, const std::string& fileName,
                                   const TRef<IHL7XCN>& targetXCN, const std::string& senderID);
std::string CreateLocallyTunnelledFileORU(const std::string& rawFile, const std::string& fileName,
                                          const TRef<IHL7XCN>& targetXCN,
                                          const std::string& senderID);

// The envelope of an S/MIME mail as ER7 text: destination from To (or the configured special
// mailbox), sender from Reply-To. Raises EHL7ParameterError "No Message ID" and
// EHL7RoutingException "ProviderID is invalid".
std::string WrapMIMEMessage(const std::string& mimeMessage);

}  // namespace halyard

namespace halyard {

class IProvideEncryptionInfo;

inline constexpr const char* kTunnelNeedsMSH = "Need a MSH as first segment of message to tunnell";
inline constexpr const char* kTunnelNoCertificates = "Unable to obtain PKI certificates for %s";
inline constexpr const char* kTunnelLostCharacters =
    "%d characters not representable in tunnelled message %s";
inline constexpr const char* kTunnelWithoutEncryption = "Tunnelled without encryption for %s";

// A document message's destination (MSH-6, overridden by PV1-9 ID number), sender (MSH-4, or
// "0000000Y" when empty) and control ID.
void GetMDMAccessTunnelDetails(const TRef<IMESSAGE_MDM>& mdm, std::string& providerID,
                               std::string& senderID, std::string& controlID);

// Enciphers whole messages for one destination and wraps each in an envelope.
class IMessageTunneller : public virtual IInterface {
 public:
  // Enciphers the current message of `combo`, appends its envelope to `outCombo` and returns the
  // enciphered text. The key is the practice's (MSH-6) with `usePracticeEncryptionInfo`, else
  // the provider's: of the ORU's PV1-9 or MSH-5.2, of the MDM's PV1-9 or MSH-6, or
  // `nonORUProviderID` for other messages.
  virtual std::string EncryptCurrentMessage(THL7ComboBase& combo, THL7ComboBase& outCombo,
                                            const TRef<IProvideEncryptionInfo>& encryptionInfo,
                                            const std::string& nonORUProviderID,
                                            bool usePracticeEncryptionInfo) = 0;
  std::string CreateLocallyTunnelledFileORU(const std::string& rawFile,
                                            const std::string& fileName,
                                            const TRef<IHL7XCN>& targetXCN,
                                            const std::string& senderID) {
    return halyard::CreateLocallyTunnelledFileORU(rawFile, fileName, targetXCN, senderID);
  }
  std::string CreateTunnelledFileORU(const std::string& rawFile, const std::string& fileName,
                                     const TRef<IHL7XCN>& targetXCN,
                                     const std::string& senderID) {
    return halyard::CreateTunnelledFileORU(rawFile, fileName, targetXCN, senderID);
  }
  void CreateTunnelledFileORU(const std::string& rawFile, const std::string& fileName,
                              const TRef<IHL7XCN>& targetXCN, const std::string& senderID,
                              THL7Translator& outTranslator, bool localTunnel) {
    halyard::CreateTunnelledFileORU(rawFile, fileName, targetXCN, senderID, outTranslator,
                                    localTunnel);
  }
  // The current message of `combo` enciphered as EncryptCurrentMessage does, without an
  // envelope. S/MIME goes to `destinationEmailAddress`; an ORU's provider and sender are its
  // own, other messages take `nonORUProviderID` and `nonORUSenderID`.
  virtual std::string ExtractCurrentMessageEncrypted(
      THL7ComboBase& combo, const TRef<IProvideEncryptionInfo>& encryptionInfo,
      const std::string& destinationEmailAddress, const std::string& nonORUProviderID,
      const std::string& nonORUSenderID, bool usePracticeEncryptionInfo) = 0;
  void GetMDMAccessTunnelDetails(const TRef<IMESSAGE_MDM>& mdm, std::string& providerID,
                                 std::string& senderID, std::string& controlID) {
    halyard::GetMDMAccessTunnelDetails(mdm, providerID, senderID, controlID);
  }
  // Tunnels every message of `inCombo` into `outCombo`; a batch gets its frame when `outCombo`
  // has none yet. A message that already is an envelope is copied as it is. On a failure the
  // envelopes written stay and the rest are not processed.
  virtual void TunnellMessage(THL7ComboBase& inCombo, THL7ComboBase& outCombo,
                              const TRef<IProvideEncryptionInfo>& encryptionInfo,
                              const std::string& nonORUProviderID, bool preserveIDs,
                              bool usePracticeEncryptionInfo) = 0;
  virtual std::string TunnellMessage(const std::string& message,
                                     const TRef<IProvideEncryptionInfo>& encryptionInfo,
                                     const std::string& nonORUProviderID, bool preserveIDs,
                                     bool usePracticeEncryptionInfo) = 0;
  // The first form with no provider for other messages, IDs preserved, providers' keys.
  virtual std::string ServerToServerTunnel(const std::string& message,
                                           const TRef<IProvideEncryptionInfo>& encryptionInfo) = 0;
};

TRef<IMessageTunneller> CreateMessageTunneller();

}  // namespace halyard
