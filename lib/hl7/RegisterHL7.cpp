// Registration of the HL7 library: its exception table, the start-up procedures of the date
// display setting and of the fix-up settings, the carrier segments and the segment classes
// generated from the field tables.
#include "hl7/RegisterHL7.h"

#include "core/LibraryRegistration.h"
#include "hl7/segments/HL7CEMessageObjects.h"
#include "hl7/HL7ClassesGen.h"
#include "hl7/segments/HL7CXMessageObjects.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/HL7Exceptions.h"
#include "hl7/segments/HL7HDMessageObjects.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/structures/HL7MapNodes.h"
#include "hl7/segments/HL7PatientCareMessageObjects.h"
#include "hl7/segments/HL7RDTMessageObjects.h"
#include "hl7/segments/HL7SchedulingMessageObjects.h"
#include "hl7/segments/HL7XADMessageobjects.h"
#include "hl7/segments/HL7XCNMessageObjects.h"
#include "hl7/segments/HL7XPNMessageObjects.h"
#include "hl7/segments/HL7XTNMessageObjects.h"
#include "hl7/segments/HL7Z10MessageObjects.h"
#include "hl7/segments/HL7ZADMessageObjects.h"
#include "hl7/segments/HL7ZCBMessageObjects.h"
#include "hl7/segments/HL7ZCDMessageObjects.h"
#include "hl7/segments/HL7ZDEMessageObjects.h"
#include "hl7/segments/HL7ZDGMessageObjects.h"
#include "hl7/segments/HL7ZDSMessageObjects.h"
#include "hl7/segments/HL7ZEDMessageObjects.h"
#include "hl7/segments/HL7ZFDMessageObjects.h"
#include "hl7/segments/HL7ZGDMessageObjects.h"
#include "hl7/segments/HL7ZMEMessageObjects.h"
#include "hl7/segments/HL7ZHFMessageObjects.h"
#include "hl7/segments/HL7ZPPMessageObjects.h"
#include "hl7/segments/HL7ZRSMessageObjects.h"
#include "hl7/segments/HL7ZRTMessageObjects.h"
#include "hl7/segments/HL7ZSCMessageObjects.h"
#include "hl7/segments/HL7ZSNMessageObjects.h"
#include "hl7/segments/HL7ZSUMessageObjects.h"
#include "hl7/segments/HL7ZTBMessageObjects.h"
#include "hl7/segments/HL7ZTDMessageObjects.h"
#include "hl7/segments/HL7ZTVMessageObjects.h"
#include "hl7/segments/HL7ZZ9MessageObjects.h"
#include "util/ebCommon.h"

namespace halyard {

// Gathers the registrations of the HL7 library behind one function, RegisterHL7. That function
// hands a single lambda to the registration object of this unit, and the lambda calls the
// exception table, the start-up procedures, the carrier segments, the generated classes and the
// system's own Z segments in that order. The macro here names the table for the include that
// follows, so it must be defined before that include.
#define HALYARD_EXCEPTION_TABLE "hl7/HL7Exceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

// Calls of RegisterHL7 share this one object. An ordinary local object inside the function would
// remember nothing from one call to the next.
TLibraryRegistration gRegistration;

}  // namespace

void RegisterHL7() {
  gRegistration.Register([] {
    // The table comes first, so an exception raised by a later step finds it already registered.
    RegisterExceptionTable();
    RegisterHL7DateTime();
    RegisterHL7Fixers();
    // The carrier segments register from their own units.
    RegisterHL7XCNMessageObjects();
    // A carrier unit's function ties a class name to the function that makes the segment, here
    // "THL7ZZ2" to MakeHL7Segment<THL7ZZ2>. The unit does not register itself when the program
    // starts; the name is bound when this call runs.
    RegisterHL7XADMessageobjects();
    RegisterHL7XPNMessageObjects();
    RegisterHL7CEMessageObjects();
    RegisterHL7XTNMessageObjects();
    RegisterHL7CXMessageObjects();
    RegisterHL7HDMessageObjects();
    RegisterHL7ZZ9MessageObjects();
    RegisterHL7Z10MessageObjects();
    RegisterHL7ZEDMessageObjects();
    RegisterHL7Classes();
    RegisterHL7RDTMessageObjects();
    RegisterHL7SchedulingMessageObjects();
    RegisterHL7PatientCareMessageObjects();
    // The system's own Z segments, each from its own unit.
    RegisterHL7ZSNMessageObjects();
    // The includes only declare these functions. A new segment unit needs its own call in this
    // list as well: without it the code still compiles, but this function leaves the unit's class
    // unregistered.
    RegisterHL7ZPPMessageObjects();
    RegisterHL7ZSUMessageObjects();
    RegisterHL7ZADMessageObjects();
    RegisterHL7ZTDMessageObjects();
    RegisterHL7ZCDMessageObjects();
    RegisterHL7ZTBMessageObjects();
    RegisterHL7ZCBMessageObjects();
    RegisterHL7ZDSMessageObjects();
    RegisterHL7ZTVMessageObjects();
    RegisterHL7ZRTMessageObjects();
    RegisterHL7ZHFMessageObjects();
    RegisterHL7ZRSMessageObjects();
    RegisterHL7ZSCMessageObjects();
    RegisterHL7ZDGMessageObjects();
    RegisterHL7ZDEMessageObjects();
    RegisterHL7ZFDMessageObjects();
    RegisterHL7ZGDMessageObjects();
    RegisterHL7ZMEMessageObjects();
  });
}

}  // namespace halyard
