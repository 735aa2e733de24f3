/*
 * Renders a JSON value as one line by recursion: objects and arrays are assembled here to control
 * the blanks, while keys and scalars go through the library's dump, which quotes and escapes them.
 */
#include "json_line.h"

namespace app {

namespace {

std::string scalarText(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string jsonLine(const nlohmann::ordered_json& value) {
  if (value.is_object()) {
    std::string text = "{";
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it != value.begin()) text += ", ";
      text += scalarText(it.key()) + ": " + jsonLine(it.value());
    }
    return text + "}";
  }
  if (value.is_array()) {
    std::string text = "[";
    for (std::size_t i = 0; i < value.size(); ++i) text += (i == 0 ? "" : ", ") + jsonLine(value[i]);
    return text + "]";
  }
  return scalarText(value);
}

}  // namespace app
