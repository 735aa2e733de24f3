/*
 * Parses a link in two stages: readLink splits the text and decodes its words, then validated
 * decides whether what they say is allowed. Because names are judged after decoding, a "%2F" in an
 * oid is refused just as a plain "/" is. Each refusal throws through refuse, so a caller gets
 * either a complete GenerationLink or a failure, never a half-filled one.
 */
#include "generator/generation_link.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "generator/detail/outside_names.h"
#include "platform/failure.h"
#include "platform/percent_encoding.h"

namespace generator {

namespace {

// Callers count on this not returning: decoded dereferences its optional right after the check,
// and batchValue ends on it without a value.
[[noreturn]] void refuse(const std::string& why) { throw platform::errors::invalidArgument("link refused: " + why); }

std::string lower(std::string text) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool isControlOrBlank(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

// What a link says, read but not yet judged: its action and its query's
// name and value pairs, decoded, in order.
struct LinkQuery {
  std::string action;
  std::vector<std::pair<std::string, std::string>> parameters;
};

// A query word with "%XX" and "+" (a blank) decoded.
std::string decoded(const std::string& word) {
  std::optional<std::string> text = platform::percentDecoded(word, /*plusIsBlank=*/true);
  if (!text) refuse("malformed %XX in \"" + word + "\"");
  return *text;
}

std::vector<std::pair<std::string, std::string>> readQuery(const std::string& query) {
  std::vector<std::pair<std::string, std::string>> parameters;
  // The query is cut at "&" before decoding, so a "%26" stays inside its value. After the last
  // pair, start lies beyond the size and ends the loop.
  for (std::size_t start = 0; start < query.size();) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    start = end + 1;
    // Doubled or trailing "&" signs are tolerated.
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    parameters.emplace_back(decoded(pair.substr(0, equals)),
                            equals == std::string::npos ? "" : decoded(pair.substr(equals + 1)));
  }
  return parameters;
}

// The reading: scheme, action ("talvero:generate", "talvero://generate/"),
// then the query.
LinkQuery readLink(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || lower(text.substr(0, colon)) != "talvero") refuse("not a talvero: link");
  const std::size_t question = text.find('?', colon);
  LinkQuery link;
  link.action = text.substr(colon + 1, question == std::string::npos ? std::string::npos : question - colon - 1);
  while (link.action.starts_with("/")) link.action.erase(0, 1);
  while (link.action.ends_with("/")) link.action.pop_back();
  if (question != std::string::npos) link.parameters = readQuery(text.substr(question + 1));
  return link;
}

bool batchValue(const std::string& value) {
  const std::string flag = lower(value);
  if (flag == "1" || flag == "true") return true;
  if (flag == "0" || flag == "false") return false;
  refuse("batch must be 1 or 0, not \"" + value + "\"");
}

// A repeat is refused even when both values agree, so no rule is needed about which one wins.
void setOnce(std::optional<std::string>& field, const std::string& name, const std::string& value) {
  if (field) refuse(name + " given twice");
  field = value;
}

// Names that become parts of file names and commands.
void requireAcceptable(const char* what, const std::string& name) {
  if (name.empty()) refuse("type, template and at least one oid are needed");
  if (!isAcceptableName(name)) {
    refuse(std::string("the ") + what + " may not hold / \\ .. or a control character, nor begin with -");
  }
}

// The judging: only what a page may choose, each name acceptable.
GenerationLink validated(const LinkQuery& query) {
  if (query.action != "generate") refuse("the only action is generate, not \"" + query.action + "\"");
  GenerationLink link;
  std::optional<std::string> type, templateId, batch;
  // Parameter names are compared exactly, so "Host" is refused as unknown. Several oid parameters
  // add up in link order, and duplicates are kept.
  for (const auto& [name, value] : query.parameters) {
    if (name == "host") setOnce(link.host, name, value);
    else if (name == "type") setOnce(type, name, value);
    else if (name == "template") setOnce(templateId, name, value);
    else if (name == "batch") setOnce(batch, name, value);
    else if (name == "oid") link.oids.push_back(value);
    else refuse("a link may set host, type, template, oid and batch only, not \"" + name + "\"");
  }
  if (!type || !templateId || link.oids.empty()) refuse("type, template and at least one oid are needed");
  requireAcceptable("type", *type);
  requireAcceptable("template", *templateId);
  for (const std::string& oid : link.oids) {
    // Tested ahead of requireAcceptable, whose message for an empty name speaks of a missing
    // parameter.
    if (oid.empty()) refuse("an empty oid");
    requireAcceptable("oid", oid);
  }
  // The host is optional: when absent, link.host stays unset and the caller can tell.
  if (link.host && !isWebUrl(*link.host)) {
    refuse("the host must be an http or https URL without blanks or control characters");
  }
  link.type = *type;
  link.templateId = *templateId;
  // Without a batch parameter the result is false and batchValue is not called; an empty value, by
  // contrast, is refused there.
  link.batch = batch && batchValue(*batch);
  return link;
}

}  // namespace

bool isWebUrl(const std::string& url) {
  const std::string start = lower(url.substr(0, 8));
  std::size_t rest = start.starts_with("http://") ? 7 : start.starts_with("https://") ? 8 : 0;
  if (rest == 0 || rest >= url.size()) return false;
  if (std::any_of(url.begin(), url.end(), isControlOrBlank)) return false;
  const char first = url[rest];
  return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

GenerationLink parseGenerationLink(const std::string& text) { return validated(readLink(text)); }

}  // namespace generator
