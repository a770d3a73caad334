// The one HTTPS client pool of the process, which every pooled HTTP and HTTPS transport borrows
// its clients from, and the HTTP-client proxy settings of the configuration applied to it.
#pragma once

#include "wlt/wltHTTP_SB_SSL_Pool.h"

namespace halyard {

inline constexpr int kHTTPSClientPoolSize = 40;
inline constexpr const char* kHTTPSPoolNotInitialised = "HTTPSClientPool pool not initialised.";

// Registers the start-up procedure that makes the pool and the shut-down procedure that frees it;
// a second call does nothing.
void RegisterHTTPSClientPool();
// What those procedures do: make the pool (40 clients, keyed by the server part, no tunnel
// manager yet) and let go of it (its idle clients go when no transport holds it any more).
void CreateHTTPSClientPool();
void FreeHTTPSClientPool();

// The pool; null before start-up and after shut-down. The first call after the pool is made
// applies the HTTP-client settings of the configuration to it (outside the pool's lock): the
// proxy and the response body bound ("HTTP_CLIENT_MAX_RESPONSE_MB", 64 MiB unless set), so that
// they hold from the first request on.
TRef<IHTTPSClientPool> GetHTTPSClientPool();

// Gives the pool the configured response body bound and a new tunnel manager made from the
// configured proxy URL; with a proxy certificate name, the manager presents that certificate and
// trusts only the PKI's CA certificates. The manager is set up whole before the pool sees it.
// Without a pool, the assertion "HTTPSClientPool pool not initialised." fails and nothing changes.
void ApplyHTTPClientProxySettings();

}  // namespace halyard
