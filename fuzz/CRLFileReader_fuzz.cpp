// The key ring's CRL file read from random text, and from files of CRLs made at start (two lists
// with text around them, and one list alone) with bytes flipped and cut: every CRL it gives
// encodes as PEM again, the concatenated encodings read back to as many CRLs and whole (nothing
// left out, so the save of a file read whole sets nothing aside), and a text said to be read
// whole loses no CRL block.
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
  std::string leftOut;
  std::vector<TX509CRLRef> crls = ReadCRLFileText(text, &leftOut);
  std::string written;
  for (const TX509CRLRef& crl : crls) {
    std::string pem = CRLToPEM(crl.get());
    if (pem.empty()) __builtin_trap();
    written += pem;
  }
  std::string writtenLeftOut;
  if (ReadCRLFileText(written, &writtenLeftOut).size() != crls.size()) __builtin_trap();
  if (!writtenLeftOut.empty()) __builtin_trap();
  // Read whole: every end marker closed a CRL that loaded.
  if (leftOut.empty()) {
    std::size_t ends = 0;
    for (std::size_t at = text.find("-----END X509 CRL-----"); at != std::string::npos;
         at = text.find("-----END X509 CRL-----", at + 1))
      ++ends;
    if (ends != crls.size()) __builtin_trap();
  }
  return 0;
}
