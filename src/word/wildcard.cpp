#include "word/wildcard.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/failure.h"

// The pattern is parsed into a small tree, then compiled into a program for a
// Pike VM: every thread advances over the text in lockstep, in priority order,
// so the search costs at most text length times program length whatever the
// pattern, and the first thread to finish among those still alive gives the
// leftmost match with the lazy and greedy preferences respected. A pattern
// without repeats, such as every keyword pattern, is also cut at its runs
// into fixed-width pieces that are looked for one after the other, far
// cheaper than stepping threads through every character of a keyword.

namespace word {

namespace {

// Word refuses counts beyond this; nesting and program size are bounded so
// that neither the parser's recursion nor the compiled program can explode.
constexpr int kMaxCount = 255;
constexpr int kMaxNesting = 64;
constexpr std::size_t kMaxProgram = 1 << 16;
constexpr int kUnbounded = -1;

[[noreturn]] void malformed() {
  throw platform::Failure(5560, "The Find What text contains a Pattern Match expression which is not valid.");
}

struct CharSet {
  std::vector<std::pair<char32_t, char32_t>> ranges;
  bool negated = false;

  bool contains(char32_t c) const {
    for (const auto& [low, high] : ranges) {
      if (low <= c && c <= high) return !negated;
    }
    return negated;
  }
};

enum class Kind { Char, Any, Set, Run, WordStart, WordEnd, Group, Repeat };

struct Node {
  Kind kind;
  char32_t c = 0;              // Char
  std::uint32_t set = 0;       // Set: index into the sets
  int min = 0, max = 0;        // Repeat
  std::vector<Node> children;  // Group: its sequence; Repeat: the repeated node

  explicit Node(Kind k) : kind(k) {}
};

bool repeatable(const Node& node) {
  return node.kind == Kind::Char || node.kind == Kind::Any || node.kind == Kind::Set || node.kind == Kind::Group;
}

class Parser {
 public:
  Parser(std::u32string_view pattern, std::vector<CharSet>& sets) : pattern_(pattern), sets_(sets) {}

  std::vector<Node> parse() {
    if (pattern_.empty()) malformed();
    std::vector<Node> sequence = parseSequence(0);
    if (!atEnd()) malformed();  // a ")" without its "("
    return sequence;
  }

 private:
  bool atEnd() const { return pos_ >= pattern_.size(); }
  char32_t peek() const { return pattern_[pos_]; }
  char32_t take() {
    if (atEnd()) malformed();
    return pattern_[pos_++];
  }

  std::vector<Node> parseSequence(int depth) {
    if (depth > kMaxNesting) malformed();
    std::vector<Node> sequence;
    while (!atEnd() && peek() != U')') {
      char32_t c = take();
      if (c == U'{' || c == U'@') {
        if (sequence.empty() || !repeatable(sequence.back())) malformed();
        auto [min, max] = c == U'@' ? std::pair{1, kUnbounded} : parseCount();
        Node repeat(Kind::Repeat);
        repeat.min = min;
        repeat.max = max;
        repeat.children.push_back(std::move(sequence.back()));
        sequence.back() = std::move(repeat);
      } else {
        sequence.push_back(parseAtom(c, depth));
      }
    }
    return sequence;
  }

  Node parseAtom(char32_t c, int depth) {
    switch (c) {
      case U'(': {
        Node group(Kind::Group);
        group.children = parseSequence(depth + 1);
        if (take() != U')') malformed();
        return group;
      }
      case U'[': return parseSet();
      case U'?': return Node(Kind::Any);
      case U'*': return Node(Kind::Run);
      case U'<': return Node(Kind::WordStart);
      case U'>': return Node(Kind::WordEnd);
      case U'\\': return literal(take());
      default: return literal(c);
    }
  }

  static Node literal(char32_t c) {
    Node node(Kind::Char);
    node.c = c;
    return node;
  }

  // After "[": inside a set only "!" (first), "-" (between two characters),
  // "\" and the closing "]" mean anything.
  Node parseSet() {
    CharSet set;
    if (!atEnd() && peek() == U'!') {
      set.negated = true;
      ++pos_;
    }
    while (true) {
      char32_t low = take();
      if (low == U']') break;
      if (low == U'\\') low = take();
      char32_t high = low;
      if (pos_ + 1 < pattern_.size() && peek() == U'-' && pattern_[pos_ + 1] != U']') {
        ++pos_;
        high = take();
        if (high == U'\\') high = take();
        if (high < low) malformed();
      }
      set.ranges.emplace_back(low, high);
    }
    if (set.ranges.empty()) malformed();
    Node node(Kind::Set);
    node.set = static_cast<std::uint32_t>(sets_.size());
    sets_.push_back(std::move(set));
    return node;
  }

  // After "{": "n}", "n,}" or "n,m}".
  std::pair<int, int> parseCount() {
    int min = parseNumber();
    int max = min;
    char32_t after = take();
    if (after == U',') {
      max = !atEnd() && peek() == U'}' ? kUnbounded : parseNumber();
      after = take();
    }
    if (after != U'}') malformed();
    if (max != kUnbounded && max < min) malformed();
    return {min, max};
  }

  int parseNumber() {
    int value = 0;
    std::size_t start = pos_;
    while (!atEnd() && peek() >= U'0' && peek() <= U'9') {
      value = value * 10 + static_cast<int>(take() - U'0');
      if (value > kMaxCount) malformed();
    }
    if (pos_ == start) malformed();
    return value;
  }

  std::u32string_view pattern_;
  std::vector<CharSet>& sets_;
  std::size_t pos_ = 0;
};

// Appends the literal characters every match of `sequence` begins with;
// true when the whole sequence is such characters, so the caller may go on.
bool appendPrefix(const std::vector<Node>& sequence, std::u32string& prefix) {
  for (const Node& node : sequence) {
    switch (node.kind) {
      case Kind::Char: prefix += node.c; break;
      case Kind::WordStart:
      case Kind::WordEnd: break;
      case Kind::Group:
        if (!appendPrefix(node.children, prefix)) return false;
        break;
      case Kind::Repeat:
        if (node.min > 0) appendPrefix(node.children, prefix);
        return false;
      default: return false;
    }
  }
  return true;
}

bool isWordCharacter(char32_t c) {
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (c == U'_') return true;
  if (unicode == locale_t{}) return c < 128 && iswalnum(static_cast<wint_t>(c));
  return iswalnum_l(static_cast<wint_t>(c), unicode);
}

bool atWordStart(std::u32string_view text, std::size_t p) {
  return p < text.size() && isWordCharacter(text[p]) && (p == 0 || !isWordCharacter(text[p - 1]));
}

bool atWordEnd(std::u32string_view text, std::size_t p) {
  return p > 0 && isWordCharacter(text[p - 1]) && (p == text.size() || !isWordCharacter(text[p]));
}

enum class Op : std::uint8_t { Char, Any, Set, Split, Jump, WordStart, WordEnd, Match };

// Split goes to `x` first, then to `y`; Jump goes to `x`. Char (`x` the
// character), Any, Set (`x` the set) and the word assertions go on to `y`.
struct Instruction {
  Op op;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

bool consumes(Op op) { return op == Op::Char || op == Op::Any || op == Op::Set || op == Op::Match; }

class Compiler {
 public:
  std::vector<Instruction> compile(const std::vector<Node>& sequence) {
    emitSequence(sequence);
    emit({Op::Match});
    link();
    return std::move(program_);
  }

 private:
  std::uint32_t here() const { return static_cast<std::uint32_t>(program_.size()); }

  std::uint32_t emit(Instruction instruction) {
    if (program_.size() >= kMaxProgram) malformed();
    program_.push_back(instruction);
    return here() - 1;
  }

  void emitSequence(const std::vector<Node>& sequence) {
    for (const Node& node : sequence) emitNode(node);
  }

  void emitNode(const Node& node) {
    switch (node.kind) {
      case Kind::Char: emit({Op::Char, node.c}); break;
      case Kind::Any: emit({Op::Any}); break;
      case Kind::Set: emit({Op::Set, node.set}); break;
      case Kind::WordStart: emit({Op::WordStart}); break;
      case Kind::WordEnd: emit({Op::WordEnd}); break;
      case Kind::Group: emitSequence(node.children); break;
      case Kind::Run: emitRun(); break;
      case Kind::Repeat: emitRepeat(node); break;
    }
  }

  // Lazy: the split prefers leaving the run to taking one more character.
  void emitRun() {
    std::uint32_t split = emit({Op::Split});
    std::uint32_t any = emit({Op::Any});
    emit({Op::Jump, split});
    program_[split].x = here();
    program_[split].y = any;
  }

  // Greedy: every split prefers one more repetition to stopping.
  void emitRepeat(const Node& node) {
    const Node& body = node.children.front();
    bool unbounded = node.max == kUnbounded;
    int copies = unbounded ? std::max(node.min - 1, 0) : node.min;
    for (int i = 0; i < copies; ++i) emitNode(body);
    if (unbounded) {
      emitLoop(body, node.min == 0);
      return;
    }
    std::vector<std::uint32_t> splits;
    for (int i = node.min; i < node.max; ++i) {
      std::uint32_t split = emit({Op::Split});
      program_[split].x = split + 1;
      splits.push_back(split);
      emitNode(body);
    }
    for (std::uint32_t split : splits) program_[split].y = here();
  }

  // The test follows the body, so that an iteration matching nothing leaves
  // the loop rather than dying on the point it has just been through.
  void emitLoop(const Node& body, bool optional) {
    std::uint32_t skip = optional ? emit({Op::Split}) : 0;
    std::uint32_t start = here();
    emitNode(body);
    emit({Op::Split, start, here() + 1});
    if (optional) {
      program_[skip].x = start;
      program_[skip].y = here();
    }
  }

  // Gives every instruction its successor and lets every reference skip
  // the jumps on its way, so that the matcher never stops at one. A jump
  // always leads to a split, so the chains end.
  void link() {
    for (std::uint32_t at = 0; at < here(); ++at) {
      Instruction& instruction = program_[at];
      switch (instruction.op) {
        case Op::Split:
          instruction.x = throughJumps(instruction.x);
          instruction.y = throughJumps(instruction.y);
          break;
        case Op::Jump: instruction.x = throughJumps(instruction.x); break;
        case Op::Match: break;
        default: instruction.y = throughJumps(at + 1);
      }
    }
  }

  std::uint32_t throughJumps(std::uint32_t at) const {
    while (program_[at].op == Op::Jump) at = program_[at].x;
    return at;
  }

  std::vector<Instruction> program_;
};

// A fixed-width piece of a pattern: characters, "?", sets and word
// assertions, no run and no repeat. `lead` holds the characters it begins
// with, so that a search can skip the places that cannot begin it.
struct Piece {
  std::vector<Instruction> atoms;  // Char, Any, Set, WordStart, WordEnd
  std::u32string lead;
  std::size_t width = 0;
};

// Splits `sequence` at its runs into fixed-width pieces; false when it holds
// a repeat, which the pieces cannot express.
bool appendPieces(const std::vector<Node>& sequence, std::vector<Piece>& pieces) {
  for (const Node& node : sequence) {
    Piece& piece = pieces.back();
    const bool leading = piece.lead.size() == piece.width;
    switch (node.kind) {
      case Kind::Char:
        piece.atoms.push_back({Op::Char, node.c});
        if (leading) piece.lead += node.c;
        ++piece.width;
        break;
      case Kind::Any:
        piece.atoms.push_back({Op::Any});
        ++piece.width;
        break;
      case Kind::Set:
        piece.atoms.push_back({Op::Set, node.set});
        ++piece.width;
        break;
      case Kind::WordStart: piece.atoms.push_back({Op::WordStart}); break;
      case Kind::WordEnd: piece.atoms.push_back({Op::WordEnd}); break;
      case Kind::Run: pieces.emplace_back(); break;
      case Kind::Group:
        if (!appendPieces(node.children, pieces)) return false;
        break;
      case Kind::Repeat: return false;
    }
  }
  return true;
}

}  // namespace

struct WildcardPattern::Program {
  bool literal = false;
  std::u32string prefix;  // for a literal pattern, its whole text
  std::vector<Instruction> instructions;
  std::vector<CharSet> sets;
  // For a pattern without repeats: its pieces between runs, matched without
  // the machine (see matchPieces).
  std::vector<Piece> pieces;

  std::optional<std::pair<std::size_t, std::size_t>> matchPieces(std::u32string_view text, std::size_t from) const;
  std::size_t earliest(const Piece& piece, std::u32string_view text, std::size_t from) const;
  bool matchesAt(const Piece& piece, std::u32string_view text, std::size_t at) const;

  std::optional<std::pair<std::size_t, std::size_t>> run(std::u32string_view text, std::size_t from) const;
};

namespace {

struct Thread {
  std::uint32_t pc;
  std::size_t start;
};

// A list of threads in priority order. It never holds two threads at one
// program point, so room for one per instruction is enough.
class ThreadList {
 public:
  void reserve(std::size_t points) {
    if (threads_.size() < points) threads_.resize(points);
  }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  void push(Thread thread) { threads_[size_++] = thread; }
  const Thread* begin() const { return threads_.data(); }
  const Thread* end() const { return threads_.data() + size_; }
  void swap(ThreadList& other) noexcept {
    threads_.swap(other.threads_);
    std::swap(size_, other.size_);
  }

 private:
  std::vector<Thread> threads_;
  std::size_t size_ = 0;
};

// The buffers of the searches run on one thread, kept from search to search
// so that a search allocates nothing once they have grown. Marks hold the
// generation, unique on the thread, at which a program point was last
// reached: marks left by an earlier search are always older than the
// current one, whatever its pattern. Every point pushes at most two others
// onto the stack, and only the first time it is reached at a position.
struct Scratch {
  ThreadList current, next;
  std::vector<std::uint64_t> marks;
  std::vector<std::uint32_t> stack;
  std::uint64_t generation = 0;

  void reserve(std::size_t points) {
    current.reserve(points);
    next.reserve(points);
    if (marks.size() < points) marks.resize(points, 0);
    if (stack.size() < 2 * points + 1) stack.resize(2 * points + 1);
  }
};

Scratch& threadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// Runs one search; the state lives in the thread's scratch so that the
// program stays shareable between threads.
class Machine {
 public:
  Machine(const std::vector<Instruction>& program, const std::vector<CharSet>& sets, std::u32string_view prefix,
          std::u32string_view text)
      : program_(program), sets_(sets), prefix_(prefix), text_(text), scratch_(threadScratch()) {
    scratch_.reserve(program.size());
  }

  std::optional<std::pair<std::size_t, std::size_t>> run(std::size_t from) {
    std::optional<std::pair<std::size_t, std::size_t>> match;
    ThreadList& current = scratch_.current;
    ThreadList& next = scratch_.next;
    current.clear();
    for (std::size_t p = from;; ++p) {
      if (!match) {
        if (current.empty()) {
          p = text_.find(prefix_, p);
          if (p == std::u32string_view::npos) break;
          ++scratch_.generation;
          add(current, 0, p, p);
        } else if (startsWithPrefix(p)) {
          add(current, 0, p, p);
        }
      }
      if (current.empty()) {
        if (match || p == text_.size()) break;
        continue;  // no thread started here: look for the next candidate
      }
      ++scratch_.generation;
      next.clear();
      for (const Thread& thread : current) {
        const Instruction& instruction = program_[thread.pc];
        if (instruction.op == Op::Match) {
          match = std::pair{thread.start, p};
          break;  // the threads after it have lower priority
        }
        if (p < text_.size() && accepts(instruction, text_[p])) {
          add(next, instruction.y, thread.start, p + 1);
        }
      }
      current.swap(next);
      if (p == text_.size()) break;
    }
    return match;
  }

 private:
  bool startsWithPrefix(std::size_t p) const { return text_.compare(p, prefix_.size(), prefix_) == 0; }

  bool accepts(const Instruction& instruction, char32_t c) const {
    switch (instruction.op) {
      case Op::Char: return c == instruction.x;
      case Op::Any: return true;
      case Op::Set: return sets_[instruction.x].contains(c);
      default: return false;
    }
  }

  // Follows splits and word assertions depth-first in priority order, with
  // an explicit stack so that long chains of splits cannot exhaust the call
  // stack; a program point already reached at this position is skipped,
  // since the thread that reached it first has the higher priority.
  void add(ThreadList& list, std::uint32_t pc, std::size_t start, std::size_t p) {
    std::uint64_t* marks = scratch_.marks.data();
    const std::uint64_t generation = scratch_.generation;
    if (consumes(program_[pc].op)) {  // most threads go straight to one
      if (marks[pc] != generation) {
        marks[pc] = generation;
        list.push({pc, start});
      }
      return;
    }
    std::uint32_t* stack = scratch_.stack.data();
    std::size_t depth = 0;
    stack[depth++] = pc;
    while (depth > 0) {
      const std::uint32_t at = stack[--depth];
      if (marks[at] == generation) continue;
      marks[at] = generation;
      const Instruction& instruction = program_[at];
      switch (instruction.op) {
        case Op::Split:
          stack[depth++] = instruction.y;
          stack[depth++] = instruction.x;
          break;
        case Op::Jump: stack[depth++] = instruction.x; break;
        case Op::WordStart:
          if (atWordStart(text_, p)) stack[depth++] = instruction.y;
          break;
        case Op::WordEnd:
          if (atWordEnd(text_, p)) stack[depth++] = instruction.y;
          break;
        default: list.push({at, start});
      }
    }
  }

  const std::vector<Instruction>& program_;
  const std::vector<CharSet>& sets_;
  std::u32string_view prefix_;
  std::u32string_view text_;
  Scratch& scratch_;
};

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> WildcardPattern::Program::run(std::u32string_view text,
                                                                                 std::size_t from) const {
  if (from > text.size() || (literal && prefix.empty())) return std::nullopt;
  if (!pieces.empty()) return matchPieces(text, from);  // the first piece's lead is the prefix
  std::size_t first = text.find(prefix, from);
  if (first == std::u32string_view::npos) return std::nullopt;
  if (literal) return std::pair{first, first + prefix.size()};
  return Machine(instructions, sets, prefix, text).run(first);
}

// Every run being lazy, the match is the first piece at its earliest place,
// then every other piece at its earliest place after the one before: taking
// a piece later never helps the pieces after it, since a run can always take
// more. A piece that has no place left means that no later start matches
// either, since its places do not depend on where the match began.
std::optional<std::pair<std::size_t, std::size_t>> WildcardPattern::Program::matchPieces(std::u32string_view text,
                                                                                         std::size_t from) const {
  const std::size_t start = earliest(pieces.front(), text, from);
  if (start == std::u32string_view::npos) return std::nullopt;
  std::size_t end = start + pieces.front().width;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::size_t at = earliest(pieces[i], text, end);
    if (at == std::u32string_view::npos) return std::nullopt;
    end = at + pieces[i].width;
  }
  return std::pair{start, end};
}

std::size_t WildcardPattern::Program::earliest(const Piece& piece, std::u32string_view text, std::size_t from) const {
  for (std::size_t at = from; at + piece.width <= text.size(); ++at) {
    if (!piece.lead.empty()) {
      at = text.find(piece.lead, at);
      if (at == std::u32string_view::npos || at + piece.width > text.size()) break;
    }
    if (matchesAt(piece, text, at)) return at;
  }
  return std::u32string_view::npos;
}

bool WildcardPattern::Program::matchesAt(const Piece& piece, std::u32string_view text, std::size_t at) const {
  std::size_t p = at;
  for (const Instruction& atom : piece.atoms) {
    switch (atom.op) {
      case Op::Char:
        if (text[p++] != atom.x) return false;
        break;
      case Op::Any: ++p; break;
      case Op::Set:
        if (!sets[atom.x].contains(text[p++])) return false;
        break;
      case Op::WordStart:
        if (!atWordStart(text, p)) return false;
        break;
      case Op::WordEnd:
        if (!atWordEnd(text, p)) return false;
        break;
      default: return false;
    }
  }
  return true;
}

WildcardPattern WildcardPattern::wildcard(std::u32string_view pattern) {
  auto program = std::make_unique<Program>();
  std::vector<Node> sequence = Parser(pattern, program->sets).parse();
  appendPrefix(sequence, program->prefix);
  program->instructions = Compiler().compile(sequence);
  program->pieces.emplace_back();
  if (!appendPieces(sequence, program->pieces)) program->pieces.clear();
  return WildcardPattern(std::move(program));
}

WildcardPattern WildcardPattern::literal(std::u32string_view text) {
  auto program = std::make_unique<Program>();
  program->literal = true;
  program->prefix = text;
  return WildcardPattern(std::move(program));
}

WildcardPattern::WildcardPattern(std::unique_ptr<Program> program) : program_(std::move(program)) {}
WildcardPattern::WildcardPattern(const WildcardPattern& other) : program_(std::make_unique<Program>(*other.program_)) {}
WildcardPattern::WildcardPattern(WildcardPattern&&) noexcept = default;
WildcardPattern& WildcardPattern::operator=(const WildcardPattern& other) {
  if (this != &other) program_ = std::make_unique<Program>(*other.program_);
  return *this;
}
WildcardPattern& WildcardPattern::operator=(WildcardPattern&&) noexcept = default;
WildcardPattern::~WildcardPattern() = default;

std::optional<std::pair<std::size_t, std::size_t>> WildcardPattern::find(std::u32string_view text,
                                                                         std::size_t from) const {
  return program_->run(text, from);
}

const std::u32string& WildcardPattern::prefix() const { return program_->prefix; }

}  // namespace word
