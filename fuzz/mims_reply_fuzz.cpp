// Fuzzed drug-database replies through the reply reader: every view's counts, and every record
// within the counts, of each message of the reply; the lists it builds from the rows. Only the
// program's exceptions may come out, and a record inside its count is always there.
#include <string>

#include "FuzzSupport.h"
#include "HL7FuzzFramework.h"
#include "medication/UMIMSSeverity.h"
#include "medication/dmMimsIntf.h"
#include "medication/ebMIMS.h"

using namespace halyard;

namespace {

// Opens the fuzzed text as one access object, reads the lists built from it, then selects up to
// four messages in turn and walks the views of each. The record getters take no index, so a walk
// first sets the position on the view and then asks for the record. Nested walks rely on that
// order: a child's count is asked only after its parent's index is set. Present turns a null
// record into a trap.
template <class Get>
void Present(Get&& get) {
  if (!get()) __builtin_trap();
}

// Walks `count` records, reading each.
template <class SetIndex, class Count, class Read>
void Each(SetIndex&& set, Count&& count, Read&& read) {
  // The count is read once, before the first index is set. With 12 records, indexes 0 to 7 are
  // visited; with 0, neither callback runs. The cap matters because walks nest and their sizes
  // multiply.
  const std::int32_t total = count();
  for (std::int32_t index = 0; index < total && index < 8; ++index) {
    set(index);
    read();
  }
}

// Walks product, then form, then pack, then the four lists under a pack. At the cap that is 8 x 8
// x 8 x 8 = 4096 reads for each of those lists, so raising the limit in Each by a little costs a
// lot here.
void ReadAbbreviated(const TRef<IMIMS_ABBREV_DRUG>& drug) {
  Each([&](std::int32_t i) { drug->SetPRODDAT_Index(i); }, [&] { return drug->GetPRODDAT_Count(); },
       [&] {
         Present([&] { return drug->GetPRODDAT(); });
         // Records read without an index are fetched once, and only when their count is above 0,
         // because a null is a fair answer for a count of 0.
         if (drug->GetCMPDAT_Count() > 0) Present([&] { return drug->GetCMPDAT(); });
         if (drug->GetSPORTDAT_Count() > 0) Present([&] { return drug->GetSPORTDAT(); });
         Each([&](std::int32_t i) { drug->SetAbbrevDrug_Index(i); },
              [&] { return drug->GetAbbrevDrug_Count(); },
              [&] { Present([&] { return drug->GetAbbrevDrug(); }); });
         // The lists of a form are walked inside this callback, after its index is set, so their
         // counts are asked again for each form.
         Each([&](std::int32_t i) { drug->SetFORMDAT_Index(i); },
              [&] { return drug->GetFORMDAT_Count(); },
              [&] {
                Present([&] { return drug->GetFORMDAT(); });
                if (drug->GetFOODDAT_Count() > 0) Present([&] { return drug->GetFOODDAT(); });
                Each([&](std::int32_t i) { drug->SetGENDAT_Index(i); },
                     [&] { return drug->GetGENDAT_Count(); },
                     [&] { Present([&] { return drug->GetGENDAT(); }); });
                Each([&](std::int32_t i) { drug->SetGENPREG_Index(i); },
                     [&] { return drug->GetGENPREG_Count(); },
                     [&] { Present([&] { return drug->GetGENPREG(); }); });
                // The same holds one level down: everything under a pack is read while that pack's
                // index is the current one.
                Each([&](std::int32_t i) { drug->SetPACKDAT_Index(i); },
                     [&] { return drug->GetPACKDAT_Count(); },
                     [&] {
                       Present([&] { return drug->GetPACKDAT(); });
                       if (drug->GetPPSDAT_Count() > 0) Present([&] { return drug->GetPPSDAT(); });
                       if (drug->GetTGPDAT_Count() > 0) Present([&] { return drug->GetTGPDAT(); });
                       Each([&](std::int32_t i) { drug->SetEQUIVDAT_Index(i); },
                            [&] { return drug->GetEQUIVDAT_Count(); },
                            [&] { Present([&] { return drug->GetEQUIVDAT(); }); });
                       Each([&](std::int32_t i) { drug->SetINDDAT_Index(i); },
                            [&] { return drug->GetINDDAT_Count(); },
                            [&] { Present([&] { return drug->GetINDDAT(); }); });
                       Each([&](std::int32_t i) { drug->SetStreamlinedAuthority_Index(i); },
                            [&] { return drug->GetStreamlinedAuthority_Count(); },
                            [&] { Present([&] { return drug->GetStreamlinedAuthority(); }); });
                       Each([&](std::int32_t i) { drug->SetACTIVECOMPOSITION_Index(i); },
                            [&] { return drug->GetACTIVECOMPOSITION_Count(); },
                            [&] { Present([&] { return drug->GetACTIVECOMPOSITION(); }); });
                     });
              });
       });
}

// The same scheme with one level of nesting: five lists under each MANXXDAT, at most 8 x 8 = 64
// reads for each list.
void ReadFull(const TRef<IMESSAGE_MIMS_FULL_DRUG>& full) {
  Each([&](std::int32_t i) { full->SetMANXXDAT_Index(i); },
       [&] { return full->GetMANXXDAT_Count(); },
       [&] {
         Present([&] { return full->GetMANXXDAT(); });
         if (full->GetCMPMAN_Count() > 0) Present([&] { return full->GetCMPMAN(); });
         if (full->GetSECTMAN_Count() > 0) Present([&] { return full->GetSECTMAN(); });
         if (full->GetSUBMAN_Count() > 0) Present([&] { return full->GetSUBMAN(); });
         Each([&](std::int32_t i) { full->SetGENMAN_Index(i); },
              [&] { return full->GetGENMAN_Count(); },
              [&] { Present([&] { return full->GetGENMAN(); }); });
         Each([&](std::int32_t i) { full->SetMANIDDAT_Index(i); },
              [&] { return full->GetMANIDDAT_Count(); },
              [&] { Present([&] { return full->GetMANIDDAT(); }); });
         Each([&](std::int32_t i) { full->SetDrug_Image_Index(i); },
              [&] { return full->GetDrug_Image_Count(); },
              [&] { Present([&] { return full->GetDrug_Image(); }); });
         Each([&](std::int32_t i) { full->SetMANBMDAT_Index(i); },
              [&] { return full->GetMANBMDAT_Count(); },
              [&] { Present([&] { return full->GetMANBMDAT(); }); });
         Each([&](std::int32_t i) { full->SetAbbrevDrug_Index(i); },
              [&] { return full->GetAbbrevDrug_Count(); },
              [&] { Present([&] { return full->GetAbbrevDrug(); }); });
       });
}

// Reads the views whatever type the message is, so a view must also give counts that match its
// records when the message belongs to another view.
void ReadMessage(const TRef<IMIMS_ACCESS>& access) {
  if (access->GetMims_Header_Count() > 0) Present([&] { return access->GetMims_Header(); });
  // The two type answers are discarded and do not choose which views are read; the calls only
  // exercise the tests themselves.
  access->IsMIMS_ABBREV_DRUG_Message();
  access->IsMIMS_FULL_DRUG_Message();
  ReadAbbreviated(access->GetMIMS_ABBREV_DRUG());
  ReadFull(access->GetMIMS_FULL_DRUG());
  TRef<IMESSAGE_MIMS_TOC> toc = access->MIMS_TOC();
  Each([&](std::int32_t i) { toc->SetTOC_SECTMAN_Index(i); },
       [&] { return toc->GetTOC_SECTMAN_Count(); },
       [&] {
         Present([&] { return toc->GetTOC_SECTMAN(); });
         // Sub-sections are counted afresh for each section, while that section's index is set.
         Each([&](std::int32_t i) { toc->SetTOC_SUBMAN_Index(i); },
              [&] { return toc->GetTOC_SUBMAN_Count(); },
              [&] { Present([&] { return toc->GetTOC_SUBMAN(); }); });
       });
  TRef<IMESSAGE_MIMS_DRUG_RESULT> results = access->MIMS_DRUG_RESULTS();
  Each([&](std::int32_t i) { results->SetDrugIndex(i); },
       [&] { return results->GetDrug_Result_Count(); },
       [&] { Present([&] { return results->GetDrug_Result(); }); });
  TRef<IMESSAGE_MIMS_DRUG_IMAGES> images = access->GetMIMS_DRUG_IMAGE();
  Each([&](std::int32_t i) { images->SetDrug_Image_Index(i); },
       [&] { return images->GetDrug_Image_Count(); },
       [&] { Present([&] { return images->GetDrug_Image(); }); });
  TRef<IMESSAGE_MIMS_MANIDDAT_LIST> colours = access->GetMIMS_MANIDDAT_LIST();
  Each([&](std::int32_t i) { colours->SetMANIDDAT_Index(i); },
       [&] { return colours->GetMANIDDAT_Count(); },
       [&] { Present([&] { return colours->GetMANIDDAT(); }); });
}

// Each list or document has its own try block, so a program exception in one does not keep the
// others from being read. Other exception types pass through to the caller.
void ReadLists(const TRef<IMIMS_ACCESS>& access) {
  try {
    TRef<IMIMS_CMIList> list = access->GetMIMS_CMIList();
    // Unlike the walks through Each, this loop has no cap: it renders each row, and the title is
    // reached only if no row raises.
    for (std::int32_t i = 0; i < list->GetCount(); ++i) list->GetItem(i)->RenderHTML();
    list->RenderHTMLTitle();
  } catch (const Exception&) {
  }
  try {
    TRef<IMIMSSeverityList> severities = access->GetMIMS_SeverityList();
    for (std::int32_t i = 0; i < severities->GetCount(); ++i)
      severities->GetSeverity(i)->GetDescription();
    // An empty severity list may have no safest entry, but one with rows must name one.
    if (severities->GetCount() > 0 && !severities->GetSafest()) __builtin_trap();
  } catch (const Exception&) {
  }
  try {
    access->GetMIMS_CMI()->GetSource();
  } catch (const Exception&) {
  }
  try {
    access->GetMIMS_IMAGE()->GetImage();
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHL7FuzzFramework();
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IMIMS_ACCESS> access;
  try {
    access = CreateMimsAccess(text);
  } catch (const Exception&) {
    // Text that does not open as a reply is an ordinary outcome, not a failure.
    return 0;
  }
  // Runs before any message is selected here, so the lists are read at the access object's initial
  // position.
  ReadLists(access);
  const std::int32_t messages = access->MessageCount();
  // With six messages, only indexes 0 to 3 are read.
  for (std::int32_t index = 0; index < messages && index < 4; ++index) {
    try {
      access->SetMessageIndex(index);
    } catch (const Exception&) {
      // A message that cannot be selected is skipped, as the views would not be known to show it.
      continue;
    }
    // Stands outside the try block: an exception from a view's walk is not caught here and ends
    // the run as a failure.
    ReadMessage(access);
  }
  return 0;
}
