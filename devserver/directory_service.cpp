/*
 * Builds a one-entry "Server-List" YAML answer from the name, description and key-manager URL
 * given at construction, and sends it for every request on the attached path. attach registers the
 * static onRequest with this object as user data, so the object must outlive the server's use of
 * that handler.
 */
#include "directory_service.h"

#include "http_util.h"
#include "utils/yaml_converter.h"

namespace vorlix::devserver {

DirectoryService::DirectoryService(std::string serverName, std::string description,
                                   std::string keyManagerUrl)
    : _serverName(std::move(serverName)),
      _description(std::move(description)),
      _keyManagerUrl(std::move(keyManagerUrl)) {}

void DirectoryService::attach(SoupServer* server, const char* path) {
  soup_server_add_handler(server, path, &DirectoryService::onRequest, this, nullptr);
}

std::string DirectoryService::answer() const {
  Map entry{{"name", _serverName}, {"description", _description}, {"key_manager", _keyManagerUrl}};
  return YamlConverter().toYaml(Map{{"Server-List", List{Value(std::move(entry))}}});
}

void DirectoryService::onRequest(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*,
                                 gpointer self) {
  reply(msg, 200, "text/plain; charset=utf-8", static_cast<DirectoryService*>(self)->answer());
}

}  // namespace vorlix::devserver
