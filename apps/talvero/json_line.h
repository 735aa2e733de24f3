// One JSON object a line, as `talvero host` writes them: blanks after ":"
// and ",", UTF-8 as it is (invalid bytes replaced), no line break inside.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace app {

std::string jsonLine(const nlohmann::ordered_json& value);

}  // namespace app
