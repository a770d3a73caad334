// The reader of drug-database replies: a reply text (or stream) becomes an IMIMS_ACCESS whose
// views address the reply's rows. Empty replies and server errors raise EHL7ResponseException.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "html/seams/MimsDisplayDataIntf.h"

namespace halyard {

class TStream;

inline constexpr const char* kEmptyMessage = "Empty Message";
inline constexpr const char* kUnknownDataCMIList = "Unknown data from MIMS_CMIList";
inline constexpr const char* kUnknownDataCMI = "Unknown data from MIMS_CMI. %s: %s";
inline constexpr const char* kUnknownDataImage = "Unknown data from MIMS_IMAGE. %s: %s";
inline constexpr const char* kUnknownDataSeverityList = "Unknown data from MIMS_SeverityList";
inline constexpr const char* kEncodingUTF8 = "UTF-8";

TRef<IMIMS_ACCESS> CreateMimsAccess(const std::string& msg);
// `encoding` "UTF-8", or empty to let the message loader detect the character set.
TRef<IMIMS_ACCESS> CreateMimsAccess(TStream& stream, const std::string& encoding);

}  // namespace halyard
