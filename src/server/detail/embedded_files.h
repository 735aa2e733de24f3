// Files built into the server at build time (the demo templates), so the
// program needs nothing beside it.
#pragma once

#include <string_view>

namespace valueserver {

// The bytes of the embedded file `name` ("order.docx"); empty when unknown.
std::string_view embeddedFile(std::string_view name);

}  // namespace valueserver
