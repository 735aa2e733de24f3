#include "word/fields/formula_syntax.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "word/fields/text_units.h"

namespace word::fields {
namespace {

// Deeper input is refused rather than risking the stack.
constexpr int kMaxDepth = 100;

struct Token {
  enum class Kind { Number, Name, Operator, Separator, Open, Close, Colon, Invalid, End };
  Kind kind = Kind::End;
  std::string text;
  double number = 0;
};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

class Tokenizer {
 public:
  Tokenizer(std::string_view text, const NumberConventions& conventions, std::string_view otherDecimal)
      : text_(text), conventions_(conventions), otherDecimal_(otherDecimal) {}

  std::vector<Token> tokens() {
    std::vector<Token> result;
    for (;;) {
      while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
      if (at_ >= text_.size()) break;
      result.push_back(next());
    }
    result.push_back({Token::Kind::End, "", 0});
    return result;
  }

 private:
  Token next() {
    char c = text_[at_];
    if (isDigit(c) || decimalAt(at_)) return number();
    if (isLetter(c) || c == '_') return name();
    if (startsWith(conventions_.listSeparator)) return take(Token::Kind::Separator, conventions_.listSeparator.size());
    for (std::string_view op : {"<=", ">=", "<>"}) {
      if (startsWith(op)) return take(Token::Kind::Operator, 2);
    }
    switch (c) {
      case '+':
      case '-':
      case '*':
      case '/':
      case '^':
      case '%':
      case '=':
      case '<':
      case '>': return take(Token::Kind::Operator, 1);
      case '(': return take(Token::Kind::Open, 1);
      case ')': return take(Token::Kind::Close, 1);
      case ':': return take(Token::Kind::Colon, 1);
      default: return take(Token::Kind::Invalid, utf8Length(static_cast<unsigned char>(c)));
    }
  }

  // The length of a decimal symbol followed by a digit at `at`, or 0.
  std::size_t decimalAt(std::size_t at) const {
    for (std::string_view symbol : {std::string_view(conventions_.decimalSymbol), otherDecimal_}) {
      if (!symbol.empty() && text_.substr(at, symbol.size()) == symbol && at + symbol.size() < text_.size() &&
          isDigit(text_[at + symbol.size()])) {
        return symbol.size();
      }
    }
    return 0;
  }

  Token number() {
    std::size_t start = at_;
    std::string ascii = "0";
    while (at_ < text_.size() && isDigit(text_[at_])) ascii += text_[at_++];
    if (std::size_t symbol = decimalAt(at_)) {
      ascii += '.';
      at_ += symbol;
      while (at_ < text_.size() && isDigit(text_[at_])) ascii += text_[at_++];
    }
    Token token{Token::Kind::Number, std::string(text_.substr(start, at_ - start)), 0};
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), token.number);
    return token;
  }

  Token name() {
    std::size_t start = at_;
    while (at_ < text_.size() && isNameChar(text_[at_])) ++at_;
    return {Token::Kind::Name, std::string(text_.substr(start, at_ - start)), 0};
  }

  bool startsWith(std::string_view symbol) const {
    return !symbol.empty() && text_.substr(at_, symbol.size()) == symbol;
  }

  Token take(Token::Kind kind, std::size_t length) {
    Token token{kind, std::string(text_.substr(at_, length)), 0};
    at_ += length;
    return token;
  }

  std::string_view text_;
  const NumberConventions& conventions_;
  std::string_view otherDecimal_;
  std::size_t at_ = 0;
};

struct Arity {
  int least;
  int most;  // -1: any number
};

const std::map<std::string, Arity>& functions() {
  static const std::map<std::string, Arity> table = {
      {"ABS", {1, 1}},   {"AND", {1, -1}}, {"AVERAGE", {1, -1}}, {"COUNT", {1, -1}},   {"DEFINED", {1, 1}},
      {"FALSE", {0, 0}}, {"IF", {3, 3}},   {"INT", {1, 1}},      {"MAX", {1, -1}},     {"MIN", {1, -1}},
      {"MOD", {2, 2}},   {"NOT", {1, 1}},  {"OR", {1, -1}},      {"PRODUCT", {1, -1}}, {"ROUND", {2, 2}},
      {"SIGN", {1, 1}},  {"SUM", {1, -1}}, {"TRUE", {0, 0}},
  };
  return table;
}

struct SyntaxFailure {
  std::string text;
};

bool columnName(const std::string& name, int& cell) {
  if (name.empty() || name.size() > 2 || !std::all_of(name.begin(), name.end(), isLetter)) return false;
  cell = 0;
  for (char c : upper(name)) cell = cell * 26 + (c - 'A' + 1);
  return true;
}

// A cell name such as "B12": one or two letters, then the row number.
bool splitCellName(const std::string& name, int& cell, int& row) {
  std::size_t letters = 0;
  while (letters < name.size() && isLetter(name[letters])) ++letters;
  if (letters == 0 || letters > 2 || letters == name.size()) return false;
  if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(letters), name.end(), isDigit) ||
      name.size() - letters > 5)
    return false;
  if (!columnName(name.substr(0, letters), cell)) return false;
  row = std::stoi(name.substr(letters));
  if (row == 0) throw SyntaxFailure{"!Table Index Cannot be Zero"};
  return true;
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  Expression formula() {
    if (peek().kind == Token::Kind::End) fail(peek());
    Expression expression = comparison();
    if (peek().kind != Token::Kind::End) failAfterOperand();
    return expression;
  }

 private:
  const Token& peek(std::size_t ahead = 0) const { return tokens_[std::min(at_ + ahead, tokens_.size() - 1)]; }
  const Token& advance() {
    const Token& token = peek();
    if (at_ < tokens_.size() - 1) ++at_;
    return token;
  }
  bool isOperator(std::initializer_list<std::string_view> ops) const {
    if (peek().kind != Token::Kind::Operator) return false;
    return std::find(ops.begin(), ops.end(), peek().text) != ops.end();
  }

  [[noreturn]] void fail(const Token& token) const {
    if (token.kind == Token::Kind::End) throw SyntaxFailure{"!Unexpected End of Formula"};
    throw SyntaxFailure{"!Syntax Error, " + token.text};
  }

  // An operand ended; what follows is neither an operator nor a closing mark.
  [[noreturn]] void failAfterOperand() const {
    Token::Kind kind = peek().kind;
    if (kind == Token::Kind::Number || kind == Token::Kind::Name || kind == Token::Kind::Open) {
      throw SyntaxFailure{"!Missing Operator"};
    }
    fail(peek());
  }

  // Operands of one precedence level joined by any of `ops`.
  template <typename Operand>
  Expression chain(std::initializer_list<std::string_view> ops, Operand operand) {
    Expression first = (this->*operand)();
    if (!isOperator(ops)) return first;
    Expression node;
    node.type = Expression::Type::Chain;
    node.operands.push_back(std::move(first));
    while (isOperator(ops)) {
      node.operators.push_back(advance().text);
      node.operands.push_back((this->*operand)());
    }
    return node;
  }

  Expression comparison() { return chain({"=", "<", ">", "<=", ">=", "<>"}, &Parser::additive); }
  Expression additive() { return chain({"+", "-"}, &Parser::term); }
  Expression term() { return chain({"*", "/"}, &Parser::power); }
  Expression power() { return chain({"^"}, &Parser::unary); }

  Expression unary() {
    DepthGuard guard(*this);
    if (isOperator({"+"})) {
      advance();
      return unary();
    }
    if (isOperator({"-"})) {
      advance();
      Expression node;
      node.type = Expression::Type::Negate;
      node.operands.push_back(unary());
      return node;
    }
    return postfix();
  }

  Expression postfix() {
    Expression operand = primary();
    if (!isOperator({"%"})) return operand;
    Expression node;
    node.type = Expression::Type::Percent;
    node.operands.push_back(std::move(operand));
    for (; isOperator({"%"}); advance()) ++node.number;
    return node;
  }

  Expression primary() {
    const Token& token = peek();
    switch (token.kind) {
      case Token::Kind::Number: return peek(1).kind == Token::Kind::Colon ? rowRange() : number(advance().number);
      case Token::Kind::Name: return name();
      case Token::Kind::Open: {
        advance();
        Expression inner = comparison();
        expectClose();
        return inner;
      }
      default: fail(token);
    }
  }

  void expectClose() {
    if (peek().kind != Token::Kind::Close) failAfterOperand();
    advance();
  }

  static Expression number(double value) {
    Expression node;
    node.number = value;
    return node;
  }

  Expression name() {
    const Token& token = advance();
    std::string key = upper(token.text);
    if (peek().kind == Token::Kind::Open) return call(key);
    if (key == "TRUE") return number(1);
    if (key == "FALSE") return number(0);
    using Direction = CellReference::Direction;
    static const std::map<std::string, Direction> directions = {{"ABOVE", Direction::Above},
                                                                {"BELOW", Direction::Below},
                                                                {"LEFT", Direction::Left},
                                                                {"RIGHT", Direction::Right}};
    if (auto found = directions.find(key); found != directions.end()) {
      Expression node = reference(token.text);
      node.reference.direction = found->second;
      return node;
    }
    int cell = 0, row = 0;
    if (splitCellName(token.text, cell, row)) return cellRange(token.text, cell, row);
    if (peek().kind == Token::Kind::Colon && columnName(token.text, cell)) return columnRange(token.text, cell);
    Expression node;
    node.type = Expression::Type::Bookmark;
    node.text = token.text;
    return node;
  }

  static Expression reference(std::string text) {
    Expression node;
    node.type = Expression::Type::Reference;
    node.text = std::move(text);
    return node;
  }

  // "B2" or "B2:C5".
  Expression cellRange(const std::string& first, int cell, int row) {
    Expression node = reference(first);
    CellReference& ref = node.reference;
    ref.firstCell = ref.lastCell = cell;
    ref.firstRow = ref.lastRow = row;
    if (peek().kind != Token::Kind::Colon) return node;
    advance();
    const Token& end = advance();
    if (end.kind != Token::Kind::Name || !splitCellName(end.text, cell, row)) fail(end);
    node.text += ":" + end.text;
    ref.firstCell = std::min(ref.firstCell, cell);
    ref.lastCell = std::max(ref.lastCell, cell);
    ref.firstRow = std::min(ref.firstRow, row);
    ref.lastRow = std::max(ref.lastRow, row);
    return node;
  }

  // "A:A", every row of the columns.
  Expression columnRange(const std::string& first, int cell) {
    Expression node = reference(first);
    advance();
    const Token& end = advance();
    int last = 0;
    if (end.kind != Token::Kind::Name || !columnName(end.text, last)) fail(end);
    node.text += ":" + end.text;
    node.reference.firstCell = std::min(cell, last);
    node.reference.lastCell = std::max(cell, last);
    return node;
  }

  // "1:1", every cell of the rows.
  Expression rowRange() {
    const Token& first = advance();
    advance();
    const Token& end = advance();
    if (end.kind != Token::Kind::Number) fail(end);
    auto whole = [](double v) { return v >= 1 && v <= 32767 && v == static_cast<int>(v); };
    if (!whole(first.number)) fail(first);
    if (!whole(end.number)) fail(end);
    Expression node = reference(first.text + ":" + end.text);
    node.reference.firstRow = static_cast<int>(std::min(first.number, end.number));
    node.reference.lastRow = static_cast<int>(std::max(first.number, end.number));
    return node;
  }

  Expression call(const std::string& key) {
    auto function = functions().find(key);
    if (function == functions().end()) fail(peek());
    advance();
    Expression node;
    node.type = Expression::Type::Call;
    node.text = key;
    if (peek().kind != Token::Kind::Close) {
      node.operands.push_back(comparison());
      while (peek().kind == Token::Kind::Separator) {
        if (function->second.most >= 0 && static_cast<int>(node.operands.size()) >= function->second.most) fail(peek());
        advance();
        node.operands.push_back(comparison());
      }
    }
    if (peek().kind != Token::Kind::Close) failAfterOperand();
    if (static_cast<int>(node.operands.size()) < function->second.least) throw SyntaxFailure{"!Missing Argument"};
    if (function->second.most >= 0 && static_cast<int>(node.operands.size()) > function->second.most) fail(peek());
    advance();
    return node;
  }

  class DepthGuard {
   public:
    explicit DepthGuard(Parser& parser) : parser_(parser) {
      if (++parser_.depth_ > kMaxDepth) parser_.fail(parser_.peek());
    }
    ~DepthGuard() { --parser_.depth_; }

   private:
    Parser& parser_;
  };

  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace

ParsedFormula parseFormula(std::string_view text, const NumberConventions& conventions, std::string_view otherDecimal) {
  ParsedFormula parsed;
  try {
    parsed.expression = Parser(Tokenizer(text, conventions, otherDecimal).tokens()).formula();
  } catch (const SyntaxFailure& failure) {
    parsed.error = failure.text;
  }
  return parsed;
}

}  // namespace word::fields
