#pragma once
// The directory service: answers any request with "Server-List", naming this
// server so that "https://" + name reaches its endpoint.

#include <libsoup/soup.h>

#include <string>

namespace vorlix::devserver {

class DirectoryService {
 public:
  DirectoryService(std::string serverName, std::string description, std::string keyManagerUrl);
  void attach(SoupServer* server, const char* path);
  [[nodiscard]] std::string answer() const;

 private:
  static void onRequest(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*,
                        gpointer self);
  std::string _serverName;
  std::string _description;
  std::string _keyManagerUrl;
};

}  // namespace vorlix::devserver
