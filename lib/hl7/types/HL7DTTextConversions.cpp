// Values to and from their one-line HL7 text through the data-type decoders.
#include "hl7/types/HL7DTTextConversions.h"

#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

namespace {

// The two steps every converter shares: value into item 0 of an emptied decoder, then its
// text; text into an emptied decoder, then its item 0 when it has one.
template <class Decoder, class I, class Setter>
std::string ValueToText(Decoder& decoder, const TRef<I>& value, Setter set) {
  // Empties the decoder as Clear would, but keeps its carrier when no item is held outside.
  decoder.SetasText("");
  (decoder.*set)(0, value);
  // The setter wrote through a live view of the carrier, so the text already holds the new value
  // and no flush step is needed.
  return decoder.GetasText();
}

// `I` appears only in the return type and cannot be deduced, so callers name both template
// arguments.
template <class Decoder, class I>
TRef<I> TextToItem(Decoder& decoder, const std::string& text) {
  decoder.SetasText(text);  // empties the decoder first
  // The count has to be tested first: GetItem at or past the count returns an empty item and not
  // null, so "no item" would otherwise look like a blank value. With two repeats the count is 2
  // and only the first is returned.
  if (decoder.GetCount() > 0) return decoder.GetItem(0);
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Converters

TXCNToText::TXCNToText() : FXCNDecoder(MakeRef<TXCNDecoder>()) {}
// Defined here because the header only forward-declares the decoder, while releasing the reference
// belongs where its type is complete.
TXCNToText::~TXCNToText() = default;
std::string TXCNToText::XCNToText(const TRef<IHL7XCN>& xcn) {
  return ValueToText(*FXCNDecoder, xcn, &TXCNDecoder::SetXCN);
}
// A later call on the same converter makes a new carrier, so the item returned here stays attached
// to the old one and keeps its content.
TRef<IHL7XCN> TXCNToText::TextToXCN(const std::string& xcnText) {
  return TextToItem<TXCNDecoder, IHL7XCN>(*FXCNDecoder, xcnText);
}

TXADToText::TXADToText() : FXADDecoder(MakeRef<TXADDecoder>()) {}
TXADToText::~TXADToText() = default;
std::string TXADToText::XADToText(const TRef<IHL7XAD>& xad) {
  return ValueToText(*FXADDecoder, xad, &TXADDecoder::SetXAD);
}
TRef<IHL7XAD> TXADToText::TextToXAD(const std::string& xadText) {
  return TextToItem<TXADDecoder, IHL7XAD>(*FXADDecoder, xadText);
}

TCEToText::TCEToText() : FCEDecoder(MakeRef<TCEDecoder>()) {}
TCEToText::~TCEToText() = default;
std::string TCEToText::CEToText(const TRef<IHL7CE>& ce) {
  return ValueToText(*FCEDecoder, ce, &TCEDecoder::SetCE);
}
TRef<IHL7CE> TCEToText::TextToCE(const std::string& ceText) {
  return TextToItem<TCEDecoder, IHL7CE>(*FCEDecoder, ceText);
}

THDToText::THDToText() : FHDDecoder(MakeRef<THDDecoder>()) {}
THDToText::~THDToText() = default;
std::string THDToText::HDToText(const TRef<IHL7HD>& hd) {
  return ValueToText(*FHDDecoder, hd, &THDDecoder::SetHD);
}
TRef<IHL7HD> THDToText::TextToHD(const std::string& hdText) {
  return TextToItem<THDDecoder, IHL7HD>(*FHDDecoder, hdText);
}

TRPToText::TRPToText() : FRPDecoder(MakeRef<THL7RPDecoder>()) {}
TRPToText::~TRPToText() = default;
// The pointer decoder is not a list and its setter takes no index, so the shared ValueToText does
// not fit.
std::string TRPToText::RPToText(const TRef<IHL7RP>& rp) {
  // Starts from a fresh carrier so that nothing from an earlier conversion stays in the text.
  FRPDecoder->SetasText("");
  FRPDecoder->SetRP(rp);
  return FRPDecoder->GetasText();
}
TRef<IHL7RP> TRPToText::TextToRP(const std::string& rpText) {
  FRPDecoder->Clear();
  FRPDecoder->SetasText(rpText);
  // No count test as in TextToItem: GetRP adds what it needs, so a blank text still yields a
  // pointer.
  return FRPDecoder->GetRP();
}

TEIToText::TEIToText() : FEIDecoder(MakeRef<TEIDecoder>()) {}
TEIToText::~TEIToText() = default;
std::string TEIToText::EIToText(const TRef<IHL7EI>& ei) {
  return ValueToText(*FEIDecoder, ei, &TEIDecoder::SetEI);
}
TRef<IHL7EI> TEIToText::TextToEI(const std::string& eiText) {
  return TextToItem<TEIDecoder, IHL7EI>(*FEIDecoder, eiText);
}

TCXToText::TCXToText() : FCXDecoder(MakeRef<TCXDecoder>()) {}
TCXToText::~TCXToText() = default;
std::string TCXToText::CXToText(const TRef<IHL7CX>& cx) {
  return ValueToText(*FCXDecoder, cx, &TCXDecoder::SetCX);
}
TRef<IHL7CX> TCXToText::TextToCX(const std::string& cxText) {
  return TextToItem<TCXDecoder, IHL7CX>(*FCXDecoder, cxText);
}

TSNToText::TSNToText() : FSNDecoder(MakeRef<TSNDecoder>()) {}
TSNToText::~TSNToText() = default;
std::string TSNToText::SNToText(const TRef<IHL7SN>& sn) {
  return ValueToText(*FSNDecoder, sn, &TSNDecoder::SetSN);
}
TRef<IHL7SN> TSNToText::TextToSN(const std::string& snText) {
  return TextToItem<TSNDecoder, IHL7SN>(*FSNDecoder, snText);
}

// ---------------------------------------------------------------------------------------------
// Free routines

std::string XCNToText(const TRef<IHL7XCN>& xcn) {
  // The temporary converter lives until the end of the full expression, long enough for the text
  // to be returned by value.
  return xcn ? TXCNToText().XCNToText(xcn) : std::string();
}

TRef<IHL7XCN> TextToXCN(const std::string& xcnText) {
  // The converter and its decoder are gone once this returns; the item stays usable because it
  // holds its own carrier and message.
  return xcnText.empty() ? nullptr : TXCNToText().TextToXCN(xcnText);
}

std::string XADToText(const TRef<IHL7XAD>& xad) {
  return xad ? TXADToText().XADToText(xad) : std::string();
}

TRef<IHL7XAD> TextToXAD(const std::string& xadText) {
  return xadText.empty() ? nullptr : TXADToText().TextToXAD(xadText);
}

std::string CEToText(const TRef<IHL7CE>& ce) {
  return ce ? TCEToText().CEToText(ce) : std::string();
}

TRef<IHL7CE> TextToCE(const std::string& ceText) {
  if (ceText.empty()) return nullptr;
  // This item is still a view of the temporary decoder's message, which it keeps alive; copying it
  // below lets that message go.
  TRef<IHL7CE> item = TCEToText().TextToCE(ceText);
  if (!item) return nullptr;
  TRef<IHL7CE> value = MakeRef<TDefaultCE>();
  // Source comes first and target second; swapping them would write the blank value over the
  // parsed item.
  AssignCE(item, value, THL7Version::hl7v_unknown);
  return value;
}

std::string HDToText(const TRef<IHL7HD>& hd) {
  return hd ? THDToText().HDToText(hd) : std::string();
}

// The result is made before the text is looked at, so each path returns an object and callers need
// no null test, unlike TextToCE and TextToCX.
TRef<IHL7HD> TextToHD(const std::string& hdText) {
  TRef<IHL7HD> value = MakeRef<TDefaultHD>();
  if (hdText.empty()) return value;
  TRef<IHL7HD> item = THDToText().TextToHD(hdText);
  // When the text yields no item the copy is skipped and the new, empty value is returned as it
  // is.
  if (item) AssignHD(item, value, THL7Version::hl7v_unknown);
  return value;
}

std::string CXToText(const TRef<IHL7CX>& cx) {
  return cx ? TCXToText().CXToText(cx) : std::string();
}

TRef<IHL7CX> TextToCX(const std::string& cxText) {
  if (cxText.empty()) return nullptr;
  TRef<IHL7CX> item = TCXToText().TextToCX(cxText);
  if (!item) return nullptr;
  // The value is made for cxNone because the text alone does not tell the caller's identifier
  // kind; AssignCX then fills it, with no version argument.
  TRef<IHL7CX> value = MakeRef<TSpecificCX>(TCXType::cxNone);
  AssignCX(item, value);
  return value;
}

std::string SNToText(const TRef<IHL7SN>& sn) {
  return sn ? TSNToText().SNToText(sn) : std::string();
}

TRef<IHL7EI> TextToEI(const std::string& eiText) {
  return eiText.empty() ? nullptr : TEIToText().TextToEI(eiText);
}

// Empty text goes through the converter too, since the decoder itself supplies the empty pointer;
// a null shortcut as in TextToEI would break callers that rely on a result.
TRef<IHL7RP> TextToRP(const std::string& rpText) { return TRPToText().TextToRP(rpText); }

std::string RPToText(const TRef<IHL7RP>& rp) {
  return rp ? TRPToText().RPToText(rp) : std::string();
}

}  // namespace halyard
