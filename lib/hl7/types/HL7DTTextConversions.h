// One HL7 value and its one-line text (the data-type text form), both ways, through a
// data-type decoder: the value is written into item 0 of an emptied decoder and the text read
// back, or the text given to the decoder and its item 0 returned. Converters own one decoder
// and may be kept for many conversions; the free routines make one per call.
#pragma once

#include <memory>
#include <string>

#include "collections/HDValue.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class TXCNDecoder;
class TXADDecoder;
class TCEDecoder;
class THDDecoder;
class THL7RPDecoder;
class TEIDecoder;
class TCXDecoder;
class TSNDecoder;

// ---------------------------------------------------------------------------------------------
// Converters. A value a text-to-value operation returns is the decoder's live item 0: it stays
// readable after the converter is used again or freed, but no longer belongs to it then.

class TXCNToText {
 public:
  TXCNToText();
  ~TXCNToText();
  // Null gives "".
  std::string XCNToText(const TRef<IHL7XCN>& xcn);
  // Item 0 of the text; null when the text gives no item.
  TRef<IHL7XCN> TextToXCN(const std::string& xcnText);

 private:
  TRef<TXCNDecoder> FXCNDecoder;
};

class TXADToText {
 public:
  TXADToText();
  ~TXADToText();
  std::string XADToText(const TRef<IHL7XAD>& xad);
  TRef<IHL7XAD> TextToXAD(const std::string& xadText);

 private:
  TRef<TXADDecoder> FXADDecoder;
};

class TCEToText {
 public:
  TCEToText();
  ~TCEToText();
  std::string CEToText(const TRef<IHL7CE>& ce);
  TRef<IHL7CE> TextToCE(const std::string& ceText);

 private:
  TRef<TCEDecoder> FCEDecoder;
};

class THDToText {
 public:
  THDToText();
  ~THDToText();
  std::string HDToText(const TRef<IHL7HD>& hd);
  TRef<IHL7HD> TextToHD(const std::string& hdText);

 private:
  TRef<THDDecoder> FHDDecoder;
};

class TRPToText {
 public:
  TRPToText();
  ~TRPToText();
  std::string RPToText(const TRef<IHL7RP>& rp);
  // Never null: an empty text gives a pointer with empty components.
  TRef<IHL7RP> TextToRP(const std::string& rpText);

 private:
  TRef<THL7RPDecoder> FRPDecoder;
};

class TEIToText {
 public:
  TEIToText();
  ~TEIToText();
  std::string EIToText(const TRef<IHL7EI>& ei);
  TRef<IHL7EI> TextToEI(const std::string& eiText);

 private:
  TRef<TEIDecoder> FEIDecoder;
};

class TCXToText {
 public:
  TCXToText();
  ~TCXToText();
  std::string CXToText(const TRef<IHL7CX>& cx);
  TRef<IHL7CX> TextToCX(const std::string& cxText);

 private:
  TRef<TCXDecoder> FCXDecoder;
};

class TSNToText {
 public:
  TSNToText();
  ~TSNToText();
  std::string SNToText(const TRef<IHL7SN>& sn);
  TRef<IHL7SN> TextToSN(const std::string& snText);

 private:
  TRef<TSNDecoder> FSNDecoder;
};

// ---------------------------------------------------------------------------------------------
// Free routines: a converter per call, so they may run on several threads at once. Null values
// give "" without making a converter.

std::string XCNToText(const TRef<IHL7XCN>& xcn);
// "" gives null; else the live item 0, or null.
TRef<IHL7XCN> TextToXCN(const std::string& xcnText);
std::string XADToText(const TRef<IHL7XAD>& xad);
TRef<IHL7XAD> TextToXAD(const std::string& xadText);
std::string CEToText(const TRef<IHL7CE>& ce);
// A free-standing copy of item 0 (AssignCE, hl7v_unknown); null for "" or no item. Further
// repeats are ignored.
TRef<IHL7CE> TextToCE(const std::string& ceText);
std::string HDToText(const TRef<IHL7HD>& hd);
// Always a new free-standing HD: item 0's three components, or empty ("" included).
TRef<IHL7HD> TextToHD(const std::string& hdText);
std::string CXToText(const TRef<IHL7CX>& cx);
// A new TSpecificCX made for cxNone, filled from item 0 with AssignCX; null for "" or no item.
// That value keeps no check digit, so the check digit and its scheme read back empty (stored
// texts have always come back that way).
TRef<IHL7CX> TextToCX(const std::string& cxText);
std::string SNToText(const TRef<IHL7SN>& sn);
// "" gives null; else the live item 0, or null.
TRef<IHL7EI> TextToEI(const std::string& eiText);
// Never null; "" gives a pointer with empty components.
TRef<IHL7RP> TextToRP(const std::string& rpText);
std::string RPToText(const TRef<IHL7RP>& rp);

}  // namespace halyard
