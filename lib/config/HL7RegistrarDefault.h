// The HL7 registrar the configuration serves until the client queries subsystem registers its
// own ("IHL7Registrar" under "FULL"): the installation's identity operations from THL7Identity.
#pragma once

namespace halyard {

inline constexpr const char* kDefaultHL7RegistrarClass = "THL7RegistrarFromConfig";

// Registers the class for "IHL7Registrar" in every mode ("ANY").
void RegisterDefaultHL7Registrar();
void UnregisterDefaultHL7Registrar();

}  // namespace halyard
