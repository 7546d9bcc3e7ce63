/*
 * Converts the "client_data" of an item between its YAML text and ClientData fields. parse reads
 * the text through YamlConverter and the record helpers and throws RecordError for a field of the
 * wrong kind. fromYaml wraps parse so that error becomes none. toMap and toYaml write the fields
 * back.
 */
#include "objects/client_data.h"

#include "objects/record_reader.h"
#include "utils/yaml_converter.h"

namespace vorlix {

ClientData ClientData::parse(const Value& value) {
  ClientData data;
  // A map value is not read at all: it yields the same defaults as null.
  if (value.isNull() || value.isMap()) return data;
  const std::string* text = value.string();
  // Any other non-text kind, such as a number or a list, is rejected here.
  if (!text) throw RecordError("\"client_data\": expected a YAML text");
  const Map map = YamlConverter().toMap(*text);

  data.shortDescription = record::text(map, "short-description", "");
  data.description = record::text(map, "description", "");
  data.image = record::optionalText(map, "image");
  data.thumb = record::optionalText(map, "thumb");
  data.linkName = record::text(map, "link-name", "");
  data.linkUrl = record::text(map, "link-url", "");
  (void)record::integer(map, "data-rev", 0);
  (void)record::text(map, "created_by", "");

  // Text ids are trimmed, integers become their digits, other elements are dropped: [" 7 ", 8,
  // true] gives ["7", "8"].
  const Value& order = map.get("voting-sort-order");
  if (const List* ids = order.list()) {
    for (const Value& id : *ids) {
      if (id.isString()) {
        data.votingSortOrder.push_back(record::trimmed(id.asString()));
      } else if (id.isInt()) {
        data.votingSortOrder.push_back(std::to_string(id.asInt()));
      }
    }
  } else if (!order.isNull()) {
    // A present value that is neither a list nor null fails the whole record.
    throw RecordError("\"voting-sort-order\": expected a list");
  }
  return data;
}

std::optional<ClientData> ClientData::fromYaml(const Value& value, std::string* error) {
  return record::readOrNone([&] { return parse(value); }, "ClientData", error);
}

Map ClientData::toMap() const {
  Map map;
  map.set("short-description", record::trimmed(shortDescription));
  map.set("description", record::trimmed(description));
  // An empty image or thumb, or a link name that is empty after trimming, is left out; the other
  // text fields are always written.
  if (image && !image->empty()) map.set("image", *image);
  if (thumb && !thumb->empty()) map.set("thumb", *thumb);
  const std::string name = record::trimmed(linkName);
  if (!name.empty()) map.set("link-name", name);
  map.set("link-url", record::trimmed(linkUrl));
  List order;
  for (const auto& id : votingSortOrder) order.emplace_back(id);
  map.set("voting-sort-order", std::move(order));
  // Written as a fixed 1; parse reads "data-rev" but keeps nothing of it.
  map.set("data-rev", 1);
  return map;
}

std::string ClientData::toYaml() const { return YamlConverter().toYaml(toMap()); }

}  // namespace vorlix
