/*
 * Parses a program's arguments against the options declared on it and composes the usage and help
 * texts from the same list. Declarations are chained first; parse then walks the arguments once,
 * storing each value as it meets it, so options before a faulty one have already taken effect. An
 * empty result means the program goes on; a number is the exit status to end with, 0 after help
 * and 2 after a usage error.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform {

namespace {

// A lone "-" counts as a positional argument, while "--" is looked up as an option of that name.
bool isOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Every line of `text` after the first starts at column `indent`.
std::string indented(const std::string& text, std::size_t indent) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out.append(indent, ' ');
  }
  return out;
}

}  // namespace

CommandLine::CommandLine(std::string command, std::string synopsis)
    : command_(std::move(command)), synopsis_(std::move(synopsis)) {}

CommandLine& CommandLine::describe(std::string text) {
  description_ = std::move(text);
  return *this;
}

CommandLine& CommandLine::epilogue(std::string text) {
  epilogue_ = std::move(text);
  return *this;
}

CommandLine& CommandLine::flag(std::string name, std::string help, bool& set) {
  // A flag is told from an option with a value by its empty take. The address of `set` is kept, so
  // the variable must outlive the parsing.
  options_.push_back({std::move(name), {}, std::move(help), {}, &set});
  return *this;
}

CommandLine& CommandLine::option(std::string name, std::string placeholder, std::string help, std::string& value) {
  return option(std::move(name), std::move(placeholder), std::move(help),
                [&value](const std::string& given) -> std::optional<std::string> {
                  value = given;
                  return std::nullopt;
                });
}

CommandLine& CommandLine::option(std::string name, std::string placeholder, std::string help, Take take) {
  options_.push_back({std::move(name), std::move(placeholder), std::move(help), std::move(take), nullptr});
  return *this;
}

// The first option declared under a name wins. The pointer goes into options_ and is no longer
// valid once another option is added.
const CommandLine::Option* CommandLine::find(const std::string& name) const {
  for (const Option& option : options_) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

std::optional<int> CommandLine::parse(const std::vector<std::string>& args, std::vector<std::string>* positional) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(help().c_str(), stdout);
      return 0;
    }
    if (!isOption(arg)) {
      if (!positional) return usageError("unexpected argument '" + arg + "'");
      positional->push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without "=" the position is npos and the whole argument is the name. "--out=a=b" splits at
    // the first one, into "--out" and "a=b".
    const std::string name = arg.substr(0, equals);
    const Option* option = find(name);
    if (!option) return usageError("unknown option '" + name + "'");
    if (!option->take) {
      if (equals != std::string::npos) return usageError(name + " takes no value");
      *option->set = true;
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like: after an option that needs a value,
      // even "--help" is that value.
      value = args[++i];
    } else {
      return usageError(name + " needs a value");
    }
    // take returns the text of a problem, or nothing when it accepts the value.
    if (std::optional<std::string> problem = option->take(value)) return usageError(*problem);
  }
  return std::nullopt;
}

int CommandLine::usageError(const std::string& problem) const {
  std::fprintf(stderr, "%s: %s\n%s\n'%s --help' explains every option.\n", command_.c_str(), problem.c_str(),
               usageLine().c_str(), command_.c_str());
  return 2;
}

std::string CommandLine::usageLine() const { return "usage: " + command_ + " " + synopsis_; }

std::string CommandLine::help() const {
  std::vector<std::string> heads;
  std::size_t width = std::string("--help").size();
  for (const Option& option : options_) {
    heads.push_back(option.name + (option.placeholder.empty() ? "" : " " + option.placeholder));
    width = std::max(width, heads.back().size());
  }
  // Two blanks before the longest head and two after it: with "--output FILE", 13 characters, the
  // help starts at column 17. A shorter "--quiet" is followed by 13 - 7 + 2 = 8 blanks to reach
  // the same column.
  const std::size_t column = 2 + width + 2;
  std::string text = usageLine() + "\n\n" + description_ + (description_.empty() ? "" : "\n");
  for (std::size_t k = 0; k < options_.size(); ++k) {
    text += "  " + heads[k] + std::string(width - heads[k].size() + 2, ' ') + indented(options_[k].help, column) + "\n";
  }
  // The 6 is the length of "--help"; width starts from it, so the subtraction cannot go below
  // zero.
  text += "  --help" + std::string(width - 6 + 2, ' ') + "this text\n";
  if (!epilogue_.empty()) text += "\n" + epilogue_;
  return text;
}

}  // namespace platform
