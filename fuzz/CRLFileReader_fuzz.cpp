// The key ring's CRL file read from random text, and from files of CRLs made at start (two lists
// with text around them, and one list alone) with bytes flipped and cut: every CRL it gives
// encodes as PEM again, and the concatenated encodings read back to as many CRLs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PKIFuzzInput.h"
#include "PKI/PKIKeyRingFile.h"
#include "support/net/TestPKIKeyring.h"

namespace {

using halyard::testnet::DerToPemCrl;
using halyard::testnet::IssueKeyringCert;
using halyard::testnet::KeyringCrlDer;
using halyard::testnet::TTestCert;

struct TCRLFileFixture {
  std::unique_ptr<TTestCert> Root =
      IssueKeyringCert({.CommonName = "Fuzz Root", .IsCA = true}, nullptr);
  std::unique_ptr<TTestCert> Leaf = IssueKeyringCert({.CommonName = "Fuzz Leaf"}, Root.get());
  std::string Two = "leading words\n" + DerToPemCrl(KeyringCrlDer(*Root, {})) +
                    DerToPemCrl(KeyringCrlDer(*Root, {Leaf.get()}, 1)) + "trailing words";
  std::string One = DerToPemCrl(KeyringCrlDer(*Root, {Leaf.get(), Root.get()}, 2));
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static TCRLFileFixture* fixture = new TCRLFileFixture;
  FuzzedDataProvider input(data, size);
  std::string text = fuzz::RawOrMutatedSample(input, fixture->Two, fixture->One);
  std::vector<TX509CRLRef> crls = ReadCRLFileText(text);
  std::string written;
  for (const TX509CRLRef& crl : crls) {
    std::string pem = CRLToPEM(crl.get());
    if (pem.empty()) __builtin_trap();
    written += pem;
  }
  if (ReadCRLFileText(written).size() != crls.size()) __builtin_trap();
  return 0;
}
