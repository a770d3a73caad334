// Texts of HL7 values for the merge fields of document templates: the components of a value in
// a fixed order as a comma text (TStringList::CommaText quoting, empty components kept as empty
// items), the lists one trimmed, non-empty item text per entry, and CommaTextToLines, which
// turns a list's comma text into one line per entry.
#pragma once

#include <string>
#include <vector>

#include "collections/HDValue.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

// Repeat pattern, explicit time interval.
std::string TQ2ToCommaText(const TRef<IHL7CM_TQ2>& tq2);
std::string RIToCommaText(const TRef<IHL7RI>& ri);
// Sequence flag, the placer and filler order numbers 2 to 5, condition value, maximum repeats,
// the placer and filler order numbers 8 to 11.
std::string OrderSequenceToCommaText(const TRef<IHL7OrderSequence>& sequence);
// Quantity and the six code and text components of the units.
std::string CQToCommaText(const TRef<IHL7CQ>& cq);
std::string MSGToCommaText(const TRef<IHL7MSG>& msg);
std::string PTToCommaText(const TRef<IHL7PT>& pt);
std::string DLNToCommaText(const TRef<IHL7DLN>& dln);
std::string PV137ToCommaText(const TRef<IHL7CM_PV137>& pv137);
std::string FCToCommaText(const TRef<IHL7FC>& fc);
// Host, path, port, protocol, priority, display name.
std::string SCDToCommaText(const TRef<IHL7SCD>& scd);
// The address on one line without its other designation, the facility's HDToCommaText, building,
// floor, room, bed, person location type, point of care.
std::string RXO8ToCommaText(const TRef<IHL7CM_RXO8>& rxo8);
// Name, name type code, ID number, check digit, its scheme, HDToCommaText of the authority,
// identifier type code, HDToCommaText of the facility.
std::string XONToCommaText(const TRef<IHL7XON>& xon);
// Range start, range end; "" when both are empty.
std::string DRToCommaText(const TRef<IHL7DR>& dr);
// HDToCommaText of the source application, the decoded data, main type, subtype, encoding, the
// data as carried, its hash code.
std::string EDToCommaText(const TRef<IHL7ED>& ed);
// HDToCommaText of the application ID, type of data, subtype (not the pointer).
std::string RPToCommaText(const TRef<IHL7RP>& rp);
// Version ID and the CEToCommaText of both codes.
std::string VIDToCommaText(const TRef<IHL7VID>& vid);

// Lists: the trimmed text of each entry that is not empty.
std::string XADListToCommaText(const TRef<IHL7XADList>& list);
std::string CEListToCommaText(const TRef<IHL7CEList>& list);
std::string XCNListToCommaText(const TRef<IHL7XCNList>& list);
std::string XPNListToCommaText(const TRef<IHL7XPNList>& list);
std::string XTNListToCommaText(const TRef<IHL7XTNList>& list);
std::string CXListToCommaText(const TRef<IHL7CXList>& list);
std::string HDListToCommaText(const TRef<IHL7HDList>& list);
std::string SCDListToCommaText(const std::vector<TRef<IHL7SCD>>& list);
std::string StringListToCommaText(const TRef<IHL7StringList>& list);

// "" when job code and class are both empty; else code + ":" + class.
std::string JCCToText(const TRef<IHL7JCC>& jcc);
// E-mail address + "," + the as-attachment value, unquoted.
std::string EMDToText(const TRef<IHL7EMD>& emd);

// The items of a comma text joined by CR LF (none after the last); "" for "".
std::string CommaTextToLines(const std::string& commaText);

}  // namespace halyard
