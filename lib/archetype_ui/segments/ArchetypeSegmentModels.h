// What the segment panels of the archetype editor hold: the patient (PID), visit (PV1) and
// provider (PRD) segments of a received or template message, each handed whole to the message
// being built. The panels in ArchetypeSegmentPanels.h only show them.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IPID;
class IPRD;
class IPV1;
class IQDBuildResult;

inline constexpr const char* kSelectPatientCaption = "Select patient";
inline constexpr const char* kPIDPanelCaption = "Patient details";
inline constexpr const char* kPV1DetailsCaption = "PV1 details here";
inline constexpr const char* kPV1EditsCaption = "PV1 edits here";
inline constexpr const char* kExpectingPID = "Expecting PID";
inline constexpr const char* kExpectingPV1 = "Expecting PV1";
inline constexpr const char* kExpectingPRD = "Expecting PRD";
// The look-up's search kind: partial matching.
inline constexpr const char* kPatientLookupMode = "Partial";

// The line a segment panel adds to the builder's notes: "<level>: <class name>".
void AddSegmentPanelNote(IQDBuildResult& engine, const std::string& level,
                         const std::string& className);

// The patient look-up: the chosen patient's PID, or null when the user cancelled.
using TPatientLookupRun = std::function<TRef<IPID>()>;
// The patient-details dialog over `pid`: true when the user confirmed, and only then is `pid`
// changed.
using TPatientEditRun = std::function<bool(const TRef<IPID>& pid)>;

// The panel's own copy of the patient: read from a received PID, from the look-up or from the
// details dialog, and written as the message's PID.
class TPIDPanelModel {
 public:
  TPIDPanelModel();

  const TRef<IPID>& PID() const { return FPID; }
  // The first patient name as display text; kSelectPatientCaption when it is empty.
  std::string PatientNameText() const;
  // `segmentName` must be "PID" (kExpectingPID); `data` is copied, never kept.
  void ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data);
  // Runs the look-up; a chosen patient replaces the held one. True when one was chosen.
  bool Lookup(const TPatientLookupRun& run);
  // Runs the details dialog over the held PID; true when the user confirmed.
  bool Edit(const TPatientEditRun& run);
  // The held PID becomes the message's PID, then the notes line.
  void BuildResult(IQDBuildResult& engine, const std::string& level,
                   const std::string& className) const;

 private:
  TRef<IPID> FPID;
};

// The received PV1 itself (not a copy); none until one is read.
class TPV1PanelModel {
 public:
  const TRef<IPV1>& PV1() const { return FPV1; }
  std::string Caption() const { return FPV1 ? kPV1EditsCaption : kPV1DetailsCaption; }
  // `segmentName` must be "PV1" (kExpectingPV1).
  void ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data);
  // The message takes the held PV1; with none read, the message is left without one.
  void BuildResult(IQDBuildResult& engine, const std::string& level,
                   const std::string& className) const;

 private:
  TRef<IPV1> FPV1;
};

// A copy of one received provider segment, written whole as a PRD of the message being built.
class TPRDPanelModel {
 public:
  const TRef<IPRD>& PRD() const { return FPRD; }
  // `segmentName` must be "PRD" (kExpectingPRD); `data` is copied.
  void ReadHL7Segment(const std::string& segmentName, const TRef<IInterface>& data);
  // What the provider editor shows of a PRD (the provider, the roles, the dates the roles start
  // and end) taken from `edited` into the held copy; its other fields stay as received.
  void TakeEdits(const TRef<IPRD>& edited);
  // Appends the held PRD to the model's providers (nothing when none was read).
  void BuildOwnResult(IQDBuildResult& engine) const;
  // Appends the held PRD with `edited` taken into a copy of it, as TakeEdits would take it; the
  // held PRD stays as it is (nothing when none was read).
  void BuildOwnResultWith(IQDBuildResult& engine, const TRef<IPRD>& edited) const;

 private:
  TRef<IPRD> FPRD;
};

}  // namespace halyard
