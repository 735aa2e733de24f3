/*
 * Splits a field code in one left-to-right pass of a single cursor: first the kind, then arguments
 * and switches in any mix until the text ends. The kind is put in capitals before any switch is
 * read, because which switches take an argument depends on it. The lookups at the end scan the
 * finished switch list in written order.
 */
#include "word/fields/field_instruction.h"

#include <cctype>

namespace word::fields {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class Reader {
 public:
  explicit Reader(std::string_view code) : code_(code) {}

  FieldInstruction read() {
    FieldInstruction instruction;
    skipBlanks();
    if (at_ < code_.size() && code_[at_] == '=') {
      instruction.kind.push_back('=');
      ++at_;
    } else {
      instruction.written = word();
      instruction.kind = instruction.written;
      for (char& c : instruction.kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (skipBlanks(); at_ < code_.size(); skipBlanks()) {
      // A backslash that ends the code names no switch, so it is read as a one-character argument
      // and the cursor still advances.
      if (code_[at_] == '\\' && at_ + 1 < code_.size()) {
        readSwitch(instruction);
      } else {
        instruction.arguments.push_back(word());
      }
    }
    return instruction;
  }

 private:
  void readSwitch(FieldInstruction& instruction) {
    FieldSwitch field;
    field.name = code_[at_ + 1];
    at_ += 2;
    const bool seq = instruction.kind == "SEQ";
    const bool takesArgument = field.name == '@' || field.name == '#' || field.name == '*' ||
                               (seq && (field.name == 'r' || field.name == 's'));
    if (takesArgument) {
      skipBlanks();
      // A following backslash starts the next switch, so in "\* \h" the first argument stays empty
      // and \h is still read.
      if (at_ < code_.size() && code_[at_] != '\\') field.argument = word();
    }
    instruction.switches.push_back(std::move(field));
  }

  // A quoted text (quotes removed) or a run of characters up to a blank.
  std::string word() {
    std::string text;
    // Quotes count only at the start of a word: ab"c d" gives two arguments, ab"c and d". Without
    // a closing quote, the text runs to the end of the code.
    if (code_[at_] == '"') {
      for (++at_; at_ < code_.size(); ++at_) {
        if (code_[at_] == '\\' && at_ + 1 < code_.size() && code_[at_ + 1] == '"') {
          text += '"';
          ++at_;
        } else if (code_[at_] == '"') {
          ++at_;
          break;
        } else {
          text += code_[at_];
        }
      }
      return text;
    }
    while (at_ < code_.size() && !isBlank(code_[at_]) && !(code_[at_] == '\\' && !text.empty())) text += code_[at_++];
    return text;
  }

  void skipBlanks() {
    while (at_ < code_.size() && isBlank(code_[at_])) ++at_;
  }

  std::string_view code_;
  std::size_t at_ = 0;
};

}  // namespace

bool FieldInstruction::has(char name) const {
  for (const FieldSwitch& s : switches) {
    if (s.name == name) return true;
  }
  return false;
}

std::optional<std::string> FieldInstruction::argumentOf(char name) const {
  for (const FieldSwitch& s : switches) {
    // A flag that is present yields an empty string, distinct from nullopt for an absent one.
    if (s.name == name) return s.argument;
  }
  return std::nullopt;
}

std::vector<std::string> FieldInstruction::generalFormats() const {
  std::vector<std::string> formats;
  for (const FieldSwitch& s : switches) {
    if (s.name == '*') formats.push_back(s.argument);
  }
  return formats;
}

FieldInstruction readInstruction(std::string_view code) { return Reader(code).read(); }

}  // namespace word::fields
