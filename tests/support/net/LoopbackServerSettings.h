// The stored settings of a messaging server that the connection manager reaches over plain HTTP
// at a test server on 127.0.0.1: section "SERVERS\<name>", path "/qd/", messages enciphered with
// the PKI engine for "Server Key".
#pragma once

#include <string>

#include "support/FakeStore.h"

namespace halyard::testnet {

inline void WriteLoopbackServerSettings(TFakeSharedStorage& shared, const std::string& name,
                                        int port) {
  const std::string section = "SERVERS\\" + name;
  shared.Set(section, "CLASSNAME", "THTTPServer");
  shared.Set(section, "HOSTNAME", "127.0.0.1");
  shared.Set(section, "PORT", std::to_string(port));
  shared.Set(section, "PATH", "/qd/");
  shared.Set(section, "ENCRYPTION", "etPKI");
  shared.Set(section, "KEY", "Server Key");
}

}  // namespace halyard::testnet

namespace halyard::testnet {

// The same server reached over MLLP on plain TCP ("TIdHL7Server"), the practice signing with
// "Practice Key".
inline void WriteLoopbackMllpServerSettings(TFakeSharedStorage& shared, const std::string& name,
                                            int port) {
  const std::string section = "SERVERS\\" + name;
  shared.Set(section, "CLASSNAME", "TIdHL7Server");
  shared.Set(section, "HOSTNAME", "127.0.0.1");
  shared.Set(section, "PORT", std::to_string(port));
  shared.Set(section, "ENCRYPTION", "etPKI");
  shared.Set(section, "KEY", "Server Key");
  shared.Set(section, "SIGNING_KEY", "Practice Key");
}

// The same server over HTTPS ("THTTPS_Server"): path "/qd/", the server's TLS certificate
// checked against the certificate authorities the PKI trusts.
inline void WriteLoopbackHttpsServerSettings(TFakeSharedStorage& shared, const std::string& name,
                                             int port) {
  WriteLoopbackServerSettings(shared, name, port);
  const std::string section = "SERVERS\\" + name;
  shared.Set(section, "CLASSNAME", "THTTPS_Server");
  shared.Set(section, "SIGNING_KEY", "Practice Key");
}

}  // namespace halyard::testnet
