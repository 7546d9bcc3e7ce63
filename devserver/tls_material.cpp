/*
 * Makes and stores the local HTTPS material: a self-signed P-256 CA and a P-256 server certificate
 * signed by it, written as PEM files in the data folder. ensureTlsMaterial reuses the three files
 * when all exist. Otherwise it makes all of them anew through makeCertificate, which fills in the
 * names, validity and extensions and signs, and then writes them with writeCert and writeKey. The
 * OpenSSL objects are held in unique_ptr with the Free deleter, so they are freed on every early
 * return.
 */
#include "tls_material.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace vorlix::devserver {

namespace {

// There is one overload per OpenSSL type, so each smart pointer calls the matching free function.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free_all(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Free>;
using CertPtr = std::unique_ptr<X509, Free>;

bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Issuer and subject are both set so that "hash" and "keyid:always" can be computed from the
  // certificates' keys.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Free> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

CertPtr makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                        long validDays, bool isCa) {
  CertPtr cert(X509_new());
  if (!cert || X509_set_version(cert.get(), 2) != 1) return nullptr;
  std::unique_ptr<BIGNUM, Free> serial(BN_new());
  // A random 120-bit serial keeps remade certificates from sharing a serial.
  if (!serial || BN_rand(serial.get(), 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get()))) {
    return nullptr;
  }
  // The certificate is valid from one hour back, so a client clock slightly behind still accepts
  // it. The end is given in seconds; e.g. 825 days gives 71,280,000.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), validDays * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("Vorlix local server"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // With no issuer the certificate is self-signed: its own subject is copied as issuer name, so
  // the subject must be filled in first, and it is signed with its own key.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  bool ok = addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (isCa) {
    ok =
        ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    ok = ok && addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // The authority key identifier is taken from the CA's subject key identifier, which the CA
    // certificate is given in its own call.
    ok = ok && addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    ok = ok && addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    ok = ok && addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    // These are the addresses and the name the server certificate is valid for.
    ok = ok && addExtension(cert.get(), signer, NID_subject_alt_name,
                            "IP:127.0.0.1,IP:::1,DNS:localhost");
  }
  if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0) return nullptr;
  return cert;
}

bool writeCert(const std::filesystem::path& file, X509* cert) {
  std::unique_ptr<BIO, Free> bio(BIO_new_file(file.c_str(), "w"));
  return bio && PEM_write_bio_X509(bio.get(), cert) == 1;
}

bool writeKey(const std::filesystem::path& file, EVP_PKEY* key) {
  std::unique_ptr<BIO, Free> bio(BIO_new_file(file.c_str(), "w"));
  if (!bio) return false;
  // The permissions are narrowed right after the file is created and before the private key is
  // written into it.
  std::filesystem::permissions(
      file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

}  // namespace

std::optional<TlsFiles> ensureTlsMaterial(const std::filesystem::path& dataDir,
                                          std::string& error) {
  TlsFiles files{std::filesystem::absolute(dataDir / "ca.pem"),
                 std::filesystem::absolute(dataDir / "server.pem"),
                 std::filesystem::absolute(dataDir / "server-key.pem")};
  // Existing files are reused without checking their contents or expiry.
  if (std::filesystem::exists(files.caFile) && std::filesystem::exists(files.certFile) &&
      std::filesystem::exists(files.keyFile)) {
    return files;
  }
  KeyPtr caKey(EVP_EC_gen("P-256"));
  KeyPtr serverKey(EVP_EC_gen("P-256"));
  if (!caKey || !serverKey) {
    error = "cannot make TLS keys";
    return std::nullopt;
  }
  // The CA lasts 3650 days and the server certificate 825; the server certificate is made only
  // when the CA was.
  CertPtr ca = makeCertificate(caKey.get(), "Vorlix local CA", nullptr, nullptr, 3650, true);
  CertPtr cert =
      ca ? makeCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), 825, false)
         : nullptr;
  if (!ca || !cert) {
    error = "cannot make TLS certificates";
    return std::nullopt;
  }
  // The CA key is not kept: a new CA is made whenever the files are made again.
  if (!writeCert(files.caFile, ca.get()) || !writeCert(files.certFile, cert.get()) ||
      !writeKey(files.keyFile, serverKey.get())) {
    error = "cannot write TLS files in " + dataDir.string();
    return std::nullopt;
  }
  return files;
}

}  // namespace vorlix::devserver
