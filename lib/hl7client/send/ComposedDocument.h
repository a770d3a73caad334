// A document composed in the main window, as the send road needs it: the patient, the order and
// visit it belongs to, the addressee, the report title, the copies-to list, the body as HL7
// formatted text and an optional attached PDF; and the result message (ORU) made from them into
// a message container. The editing library installs the documents, held in editing models,
// through SetComposedDocumentFactory.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7XCN;
class IOBR;
class IORC;
class IPID;
class IPV1;
class THL7ComboBase;

// How ORUCreateMessage writes the body.
struct TComposeOptions {
  bool AddRTF = true;   // the original rich text as an encapsulated OBX, when there is one
  bool ORUFixes = true; // OBR/OBX clean-ups a receiving system expects
  bool AddFT = true;    // the body as formatted text
};

// An attached PDF: the file's base name and its bytes.
struct TAttachedPDF {
  std::string FileName;
  std::string Bytes;
  bool Empty() const { return Bytes.empty(); }
};

class IComposedDocument : public virtual IInterface {
 public:
  // The live segments of the document; callers may change them before ORUCreateMessage.
  virtual TRef<IPID> Patient() = 0;
  virtual TRef<IOBR> Order() = 0;
  virtual TRef<IORC> CommonOrder() = 0;
  virtual TRef<IPV1> Visit() = 0;

  // The "Referral to" provider: the first ordering provider of the order (OBR-16).
  virtual TRef<IHL7XCN> Addressee() = 0;
  virtual void SetAddressee(const TRef<IHL7XCN>& provider) = 0;
  // The report title: the text of the universal service identifier (OBR-4.2).
  virtual std::string Title() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // The copies-to providers (OBR-28), in order.
  virtual std::vector<TRef<IHL7XCN>> CopiesTo() = 0;
  virtual void SetCopiesTo(const std::vector<TRef<IHL7XCN>>& providers) = 0;

  // The body as formatted text: its lines separated by CR LF, unescaped (the message escapes
  // it).
  virtual std::string BodyFT() = 0;
  virtual void SetBodyFT(const std::string& ft) = 0;
  // The rich text the body came from; empty when there is none.
  virtual std::string OriginalRTF() = 0;
  virtual void SetOriginalRTF(const std::string& rtf) = 0;

  virtual TAttachedPDF AttachedPDF() = 0;
  virtual void SetAttachedPDF(const TAttachedPDF& pdf) = 0;

  // Appends one ORU^R01 message (MSH, PID, PV1 when it has content, ORC, OBR, OBX...) made from
  // the document to `combo`'s translator.
  virtual void ORUCreateMessage(THL7ComboBase& combo, const TComposeOptions& options) = 0;
};

using TComposedDocumentFactory = std::function<TRef<IComposedDocument>()>;

inline constexpr const char* kNoComposedDocumentFactory =
    "No document composition is installed";

// Installs the factory CreateComposedDocument uses; an empty one removes it.
void SetComposedDocumentFactory(TComposedDocumentFactory factory);
// A new, empty document from the installed factory. Raises Exception
// kNoComposedDocumentFactory when none is installed.
TRef<IComposedDocument> CreateComposedDocument();

}  // namespace halyard
