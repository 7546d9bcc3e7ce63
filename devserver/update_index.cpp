/*
 * Serves the update index. The handler reads the appClient query field and answers with YAML
 * giving the revision, download folder and file name for that platform, or with 404.
 */
#include "update_index.h"

#include "http_util.h"
#include "utils/value.h"
#include "utils/yaml_converter.h"

namespace vorlix::devserver {

void UpdateIndex::attach(SoupServer* server) {
  soup_server_add_handler(server, "/revision/index.yaml.php", &UpdateIndex::onRequest, this,
                          nullptr);
}

std::optional<std::string> UpdateIndex::index(const std::string& kind) const {
  // Only the three published kinds answer; e.g. revision "42" with kind "windows" gives App-Dir
  // "/downloads/windows/" and App-Filename "vorlix-client-42.msi".
  if (kind != "linux" && kind != "windows" && kind != "apk") return std::nullopt;
  const std::string suffix = kind == "linux" ? ".deb" : kind == "windows" ? ".msi" : ".apk";
  // Revisions are texts; the writer quotes one that would read as a number.
  return YamlConverter().toYaml(Map{{"App-Revision", _revision},
                                    {"App-Dir", "/downloads/" + kind + "/"},
                                    {"App-Filename", "vorlix-client-" + _revision + suffix}});
}

void UpdateIndex::onRequest(SoupServer*, SoupServerMessage* msg, const char*, GHashTable* query,
                            gpointer self) {
  // self is the UpdateIndex passed to attach, so it must outlive the server's handler.
  auto text = static_cast<UpdateIndex*>(self)->index(field(query, "appClient"));
  if (!text) {
    reply(msg, 404, "text/plain; charset=utf-8", "Keine Revision für diese Plattform");
    return;
  }
  reply(msg, 200, "text/yaml; charset=utf-8", *text);
}

}  // namespace vorlix::devserver
