// https against the crafted server's TLS ports: certificate checks are on by default, each
// IGNORE_CERT flag relaxes only its own check, and a certificate from an unknown CA is refused
// whatever the flags. The test CA is trusted only inside scripts/test's mount namespace; cases
// that need the trust skip outside it.
#include <gtest/gtest.h>

#include "http_test_env.h"

namespace {

using namespace http_test;

struct TlsCase {
  const char* server;
  int port;
  int flags;
  int status;  // 200 accepted, 0 refused
};

TEST(Tls, CertificateChecksAndTheirFlags) {
  REQUIRE_SERVERS();
  const Servers& s = TestServers();
  const int both = kIgnoreCertCnInvalid | kIgnoreCertDateInvalid;
  const TlsCase cases[] = {
      {"good", s.tlsGood, 0, 200},
      {"good", s.tlsGood, both, 200},
      {"wrong name", s.tlsWrongName, 0, 0},
      {"wrong name", s.tlsWrongName, kIgnoreCertDateInvalid, 0},
      {"wrong name", s.tlsWrongName, kIgnoreCertCnInvalid, 200},
      {"expired", s.tlsExpired, 0, 0},
      {"expired", s.tlsExpired, kIgnoreCertCnInvalid, 0},
      {"expired", s.tlsExpired, kIgnoreCertDateInvalid, 200},
      {"expired", s.tlsExpired, both, 200},
      {"unknown CA", s.tlsUnknownCa, 0, 0},
      {"unknown CA", s.tlsUnknownCa, kIgnoreCertCnInvalid, 0},
      {"unknown CA", s.tlsUnknownCa, kIgnoreCertDateInvalid, 0},
      {"unknown CA", s.tlsUnknownCa, both, 0},
  };
  if (s.tlsGood == 0) GTEST_SKIP() << "the crafted server has no TLS ports";
  prisk_test::HostSession host;
  int skipped = 0;
  for (const TlsCase& c : cases) {
    SCOPED_TRACE(std::string(c.server) + " flags " + std::to_string(c.flags));
    // An acceptance needs the CA; a refusal of an untrusted chain proves nothing without it,
    // except for the unknown CA, refused either way.
    if (!s.caTrusted && c.port != s.tlsUnknownCa) {
      ++skipped;
      continue;
    }
    const std::string url = HttpsUrl(c.port, "/echo?tls=1");
    json answer = Http(host, kReadFile, HttpArgs(url).Flags(c.flags).Outs("", "h"));
    EXPECT_EQ(OutText(answer, "h").rfind("HTTP/1.1 200 OK", 0) == 0 ? 200 : 0, c.status);
    if (c.status == 200) {
      WireRequest wire = ParseWire(ResultBytes(answer));
      EXPECT_EQ(wire.requestLine, "GET /echo?tls=1 HTTP/1.1");
      EXPECT_EQ(HeaderValue(wire, "Host"), "localhost:" + std::to_string(c.port));
      EXPECT_EQ(HeaderValue(wire, "Referer"), url);
    } else {
      EXPECT_TRUE(IsNull(answer)) << answer.dump();
    }
    EXPECT_EQ(ResultInt(Http(host, kStatus, HttpArgs(url).Flags(c.flags))), c.status);
  }
  host.ExpectCleanAudit();
  if (skipped != 0) {
    GTEST_SKIP() << skipped << " cases need the test CA, which this run does not trust "
                 << "(servers.json: ca_trusted false; scripts/test runs the suites in a mount "
                 << "namespace that trusts it)";
  }
}

}  // namespace
