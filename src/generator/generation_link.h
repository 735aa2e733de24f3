// A link of the business web application that asks for a generation:
//
//   talvero:generate?host=URL&type=T&template=MID&oid=ID&oid=ID&batch=1
//
// A link comes from any web page, so it sets only what a page may choose:
// the server, the object type, the template, the objects and batch mode.
// It can never choose a save folder, a print or a file path: those stay the
// user's choices on the screen. Anything else in a link refuses it whole.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace generator {

struct GenerationLink {
  std::optional<std::string> host;  // http or https only
  std::string type;
  std::string templateId;
  std::vector<std::string> oids;
  bool batch = false;
};

// The link `text` parsed; throws platform::Failure 5 ("Invalid procedure
// call or argument") naming what is refused: another scheme or action, a
// parameter other than host, type, template, oid and batch, a repeated
// host, type, template or batch, a missing type, template or oid, a host
// that isWebUrl refuses, a type, template or oid holding "/", "\", "..",
// a NUL or another control character, or beginning with "-", a malformed
// "%XX".
GenerationLink parseGenerationLink(const std::string& text);

// Whether `url` is an http:// or https:// URL with a server name, and no
// blank or control character anywhere (it could hide a second line).
bool isWebUrl(const std::string& url);

}  // namespace generator
