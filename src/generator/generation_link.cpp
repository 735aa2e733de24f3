#include "generator/generation_link.h"

#include <algorithm>
#include <cctype>

#include "platform/failure.h"

namespace generator {

namespace {

[[noreturn]] void refuse(const std::string& why) { throw platform::errors::invalidArgument("link refused: " + why); }

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A query word with "%XX" and "+" (a blank) decoded.
std::string decoded(const std::string& word) {
  std::string text;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '+') {
      text += ' ';
    } else if (word[i] == '%') {
      const int high = i + 2 < word.size() ? hexDigit(word[i + 1]) : -1;
      const int low = i + 2 < word.size() ? hexDigit(word[i + 2]) : -1;
      if (high < 0 || low < 0) refuse("malformed %XX in \"" + word + "\"");
      text += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      text += word[i];
    }
  }
  return text;
}

bool leadsOutOfAFolder(const std::string& name) {
  return name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
         name.find("..") != std::string::npos;
}

bool batchValue(const std::string& value) {
  const std::string flag = lower(value);
  if (flag == "1" || flag == "true") return true;
  if (flag == "0" || flag == "false") return false;
  refuse("batch must be 1 or 0, not \"" + value + "\"");
}

void setOnce(std::optional<std::string>& field, const std::string& name, const std::string& value) {
  if (field) refuse(name + " given twice");
  field = value;
}

}  // namespace

bool isWebUrl(const std::string& url) {
  const std::string start = lower(url.substr(0, 8));
  std::size_t rest = start.starts_with("http://") ? 7 : start.starts_with("https://") ? 8 : 0;
  if (rest == 0 || rest >= url.size()) return false;
  const char first = url[rest];
  return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

GenerationLink parseGenerationLink(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || lower(text.substr(0, colon)) != "talvero") refuse("not a talvero: link");
  const std::size_t question = text.find('?', colon);
  std::string action = text.substr(colon + 1, question == std::string::npos ? std::string::npos : question - colon - 1);
  while (action.starts_with("/")) action.erase(0, 1);
  while (action.ends_with("/")) action.pop_back();
  if (action != "generate") refuse("the only action is generate, not \"" + action + "\"");

  GenerationLink link;
  std::optional<std::string> type, templateId, batch;
  const std::string query = question == std::string::npos ? "" : text.substr(question + 1);
  std::size_t start = 0;
  while (start <= query.size() && !query.empty()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    const std::string name = decoded(pair.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : decoded(pair.substr(equals + 1));
    if (name == "host") setOnce(link.host, name, value);
    else if (name == "type") setOnce(type, name, value);
    else if (name == "template") setOnce(templateId, name, value);
    else if (name == "batch") setOnce(batch, name, value);
    else if (name == "oid") link.oids.push_back(value);
    else refuse("a link may set host, type, template, oid and batch only, not \"" + name + "\"");
    if (end == query.size()) break;
  }
  if (!type || type->empty() || !templateId || templateId->empty() || link.oids.empty()) {
    refuse("type, template and at least one oid are needed");
  }
  if (leadsOutOfAFolder(*type) || leadsOutOfAFolder(*templateId)) refuse("a type or template may not hold / \\ or ..");
  if (std::any_of(link.oids.begin(), link.oids.end(), [](const std::string& oid) { return oid.empty(); })) {
    refuse("an empty oid");
  }
  if (link.host && !isWebUrl(*link.host)) refuse("the host must be an http or https URL, not \"" + *link.host + "\"");
  link.type = *type;
  link.templateId = *templateId;
  link.batch = batch && batchValue(*batch);
  return link;
}

}  // namespace generator
