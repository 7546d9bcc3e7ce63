#pragma once
// The update service's index: "revision/index.yaml.php?appClient=<kind>"
// answers the published revision and where to download it.

#include <libsoup/soup.h>

#include <optional>
#include <string>

namespace vorlix::devserver {

class UpdateIndex {
 public:
  explicit UpdateIndex(std::string revision) : _revision(std::move(revision)) {}
  void attach(SoupServer* server);
  // The index text for a client kind; none for a kind that is not published.
  [[nodiscard]] std::optional<std::string> index(const std::string& clientKind) const;

 private:
  static void onRequest(SoupServer*, SoupServerMessage* msg, const char*, GHashTable* query,
                        gpointer self);
  std::string _revision;
};

}  // namespace vorlix::devserver
