/*
 * Builds a throwaway TLS setup for tests with OpenSSL and serves HTTPS through libsoup on the GLib
 * main loop. TestCertificateAuthority makes an EC P-256 key and a self-signed CA certificate,
 * writes it as PEM into its temporary directory, and then issues server certificates with their
 * keys as one PEM text. TlsTestServer loads that PEM into a GTlsCertificate, listens on a
 * system-chosen IPv4 loopback port, records each request in order and answers with the handler's
 * response, whole, chunked or not at all. SilentListener holds a loopback TCP port that no code
 * reads from, and unusedLoopbackPort returns a port whose listener is already closed.
 */
#include "support/tls_test_server.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace vorlix::test {
namespace {

// Every failure in this file becomes a std::runtime_error with a common prefix, so a broken setup
// stops the test that built the server instead of leaving a half-built object.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("test TLS: " + what); }

// Turns an OpenSSL or GLib success flag into fail(what); what names the step for the message.
void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// These deleters let unique_ptr release keys and certificates with their OpenSSL free functions on
// every path, including when fail throws midway through building a certificate.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Generates a fresh key on the P-256 curve; a null result means OpenSSL failed, and it throws.
KeyPtr newKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

// Builds one X.509v3 extension from its OpenSSL config-text form and appends it. The context names
// issuer and subject because "hash" for the subject key identifier and "keyid:always" for the
// authority key identifier read their keys from them. X509_add_ext stores its own copy, so the
// local extension is freed.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension != nullptr, "certificate extension");
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// A certificate for subject's key, signed by issuerKey; issuer null makes it
// self-signed.
CertPtr newCertificate(EVP_PKEY* subjectKey, const std::string& commonName, X509* issuer,
                       EVP_PKEY* issuerKey, const std::string& altNames) {
  // An empty altNames selects a CA certificate; any other value makes a server certificate with
  // those names as its subjectAltName.
  bool isAuthority = altNames.empty();
  CertPtr cert(X509_new());
  check(cert != nullptr, "certificate");
  // Version value 2 means X.509 v3, which the extensions below require.
  X509_set_version(cert.get(), 2);
  // Eight random bytes form the serial; clearing the top bit of the first byte keeps the DER
  // integer positive, e.g. a first byte 0xC3 becomes 0x43.
  unsigned char serial[8];
  check(RAND_bytes(serial, sizeof serial) == 1, "serial");
  serial[0] &= 0x7f;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
  BN_free(number);
  // Valid from one hour ago, so a small clock difference can't make it not yet valid, until 24
  // hours from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), subjectKey);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  // With no issuer the certificate signs itself: its own subject becomes the issuer name and the
  // source of the authority key identifier. In that case the caller passes the subject key as
  // issuerKey.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  // A CA certificate is marked as a CA and limited to signing certificates and CRLs, both critical
  // so that a verifier must honour them.
  if (isAuthority) {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), signer, NID_subject_alt_name, altNames.c_str());
  }
  // Signing comes last because the signature covers every field and extension set above.
  check(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "signing the certificate");
  return cert;
}

// Copies the whole content of a memory BIO into a string; data points into the BIO, so the copy is
// taken before the caller frees it.
std::string bioText(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(size));
}

std::string certificatePem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  std::string pem = bioText(bio);
  BIO_free(bio);
  return pem;
}

// The private key is written with no cipher and no passphrase, so the PEM loader in start can read
// it back directly.
std::string keyPem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::string pem = bioText(bio);
  BIO_free(bio);
  return pem;
}

}  // namespace

// Holds the CA key and certificate behind the pointer so that the header needs no OpenSSL types.
struct TestCertificateAuthority::Keys {
  KeyPtr key;
  CertPtr cert;
};

// Makes the key, then the self-signed certificate, then its PEM file inside _dir, which is
// constructed before this body runs. A failed write throws rather than leaving caFile pointing at
// an empty file.
TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName)
    : _keys(std::make_unique<Keys>()) {
  _keys->key = newKey();
  _keys->cert = newCertificate(_keys->key.get(), commonName, nullptr, _keys->key.get(), "");
  _caFile = (_dir.path() / "ca.pem").string();
  std::ofstream out(_caFile, std::ios::binary);
  out << certificatePem(_keys->cert.get());
  check(static_cast<bool>(out), "writing the CA file");
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

// Each call makes a new key and certificate; the result is certificate PEM followed by key PEM,
// the combined text that start hands to g_tls_certificate_new_from_pem.
std::string TestCertificateAuthority::issueServerPem(const std::string& altNames) const {
  KeyPtr key = newKey();
  CertPtr cert = newCertificate(key.get(), "Vorlix test server", _keys->cert.get(),
                                _keys->key.get(), altNames);
  return certificatePem(cert.get()) + keyPem(key.get());
}

// A linear scan with ASCII case folding, so "content-type" finds "Content-Type"; with repeated
// names the earliest wins.
std::string TestRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (g_ascii_strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return {};
}

// The own authority is created in the initializer list before start stores a pointer to it, so
// _authority stays valid for the server's lifetime.
TlsTestServer::TlsTestServer(Handler handler)
    : _handler(std::move(handler)), _ownAuthority(std::make_unique<TestCertificateAuthority>()) {
  start(*_ownAuthority, TestCertificateAuthority::kLoopbackNames);
}

// Only the address of the given authority is kept, so the caller must keep it alive.
TlsTestServer::TlsTestServer(Handler handler, const TestCertificateAuthority& authority,
                             const std::string& altNames)
    : _handler(std::move(handler)) {
  start(authority, altNames);
}

// Order matters: issue the PEM, turn it into a GTlsCertificate, create the server with it,
// register the handler, listen, then read back the port. The server holds its own reference
// through the property, so the local one is dropped.
void TlsTestServer::start(const TestCertificateAuthority& authority, const std::string& altNames) {
  _authority = &authority;
  std::string pem = authority.issueServerPem(altNames);
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_pem(pem.c_str(), -1, &error);
  if (!certificate) fail(std::string("server certificate: ") + error->message);
  _server = SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "tls-certificate", certificate, nullptr));
  g_object_unref(certificate);
  // A null path registers the handler for every path; this is passed as user data and cast back in
  // onRequest, so the object must not move, which the deleted copy operations ensure.
  soup_server_add_handler(_server, nullptr, &TlsTestServer::onRequest, this, nullptr);
  if (!soup_server_listen_local(_server, 0,
                                static_cast<SoupServerListenOptions>(SOUP_SERVER_LISTEN_HTTPS |
                                                                     SOUP_SERVER_LISTEN_IPV4_ONLY),
                                &error)) {
    fail(std::string("listen: ") + error->message);
  }
  // The listening URI carries the chosen port; the list and its GUri entries belong to the caller
  // and are freed here.
  GSList* uris = soup_server_get_uris(_server);
  check(uris != nullptr, "server address");
  _port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

// Disconnecting stops listening and drops open connections before the last reference to the server
// goes.
TlsTestServer::~TlsTestServer() {
  if (_server) {
    soup_server_disconnect(_server);
    g_object_unref(_server);
  }
}

std::string TlsTestServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(_port) + path;
}

// Runs on the main loop for each request: copies method, path, headers and body into a TestRequest
// and records it before calling the handler, so what is recorded doesn't depend on the answer,
// then maps the TestResponse onto the message.
void TlsTestServer::onRequest(SoupServer*, SoupServerMessage* message, const char* path,
                              GHashTable*, void* self) {
  auto* server = static_cast<TlsTestServer*>(self);
  TestRequest request;
  request.method = soup_server_message_get_method(message);
  request.path = path;
  soup_message_headers_foreach(
      soup_server_message_get_request_headers(message),
      [](const char* name, const char* value, gpointer headers) {
        static_cast<std::vector<std::pair<std::string, std::string>>*>(headers)->emplace_back(
            name, value);
      },
      &request.headers);
  // Flattening joins the body's chunks into one GBytes; for an empty body the data pointer may be
  // null, hence the "" fallback with size 0.
  GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
  request.body.assign(data ? data : "", size);
  g_bytes_unref(body);
  server->_requests.push_back(request);

  TestResponse response = server->_handler(request);
  // A paused message gets no response and nothing here resumes it, so the client waits until the
  // server is destroyed.
  if (response.neverAnswer) {
    soup_server_message_pause(message);
    return;
  }
  // A null reason lets libsoup use the standard phrase for the status.
  soup_server_message_set_status(message, static_cast<guint>(response.status),
                                 response.reason.empty() ? nullptr : response.reason.c_str());
  // Without chunking libsoup copies the body and the response carries a Content-Length.
  if (!response.chunked) {
    soup_server_message_set_response(message, response.contentType.c_str(), SOUP_MEMORY_COPY,
                                     response.body.data(), response.body.size());
    return;
  }
  // Chunked responses append the body in 1 MiB pieces, e.g. 2.5 MiB gives 1, 1 and 0.5 MiB;
  // completing the body marks its end. An empty body appends nothing and ends at once.
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
  soup_message_headers_set_content_type(headers, response.contentType.c_str(), nullptr);
  SoupMessageBody* responseBody = soup_server_message_get_response_body(message);
  constexpr size_t kChunk = 1024 * 1024;
  for (size_t offset = 0; offset < response.body.size(); offset += kChunk) {
    soup_message_body_append(responseBody, SOUP_MEMORY_COPY, response.body.data() + offset,
                             std::min(kChunk, response.body.size() - offset));
  }
  soup_message_body_complete(responseBody);
}

// Binds an IPv4 loopback stream socket to port 0 and reads the chosen port from effective; no
// accept is ever started, so connections wait with no data.
SilentListener::SilentListener() {
  _listener = g_socket_listener_new();
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* effective = nullptr;
  GError* error = nullptr;
  bool ok = g_socket_listener_add_address(_listener, address, G_SOCKET_TYPE_STREAM,
                                          G_SOCKET_PROTOCOL_TCP, nullptr, &effective, &error);
  g_object_unref(address);
  g_object_unref(loopback);
  if (!ok) fail(std::string("silent listener: ") + error->message);
  _port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective));
  g_object_unref(effective);
}

// Closing the listener frees the port again.
SilentListener::~SilentListener() {
  g_socket_listener_close(_listener);
  g_object_unref(_listener);
}

// The listener is destroyed on return, so the port was just free and nothing listens on it any
// more.
int unusedLoopbackPort() {
  SilentListener listener;
  return listener.port();
}

}  // namespace vorlix::test
