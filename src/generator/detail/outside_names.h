// The names that reach the generator from outside: an object type, a
// template id, an object id, given by a page, a link, a script or the
// command line. They become parts of file names, of output written one path
// a line, and of the arguments of print commands.
#pragma once

#include <string_view>

namespace generator {

// False for a name that holds "/", "\" or ".." (it would lead out of its
// folder), a NUL or another control character (it would cut a path short
// or break a line), or that begins with "-" (it would pass for an option).
bool isAcceptableName(std::string_view name);

}  // namespace generator
