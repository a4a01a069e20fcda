#include "QvPulseGeneratorParser.h"

#include <algorithm>
#include <array>
// The parser framework's match objects trip GCC's flow analysis once inlined
// here; the values it points at are never read unset.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/spirit/include/classic_core.hpp>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Node.h"
#include "QvResultCode.h"

namespace sp = boost::spirit::classic;

namespace {

using Iterator = const char*;
using Rule = sp::rule<>;

struct StackEntry {
  std::unique_ptr<Node> node;
  uint32_t depth;  // of the tree under `node`
};

// Everything one parse works on. The semantic actions build trees on the
// node stack as soon as their part has matched; a part whose enclosing rule
// then fails leaves its nodes on the stack, which makes the program invalid.
struct ParseState {
  std::vector<StackEntry> stack;
  std::array<std::unique_ptr<Node>, QvPulseGeneratorParser::OUTPUT_COUNT> outputs;
  uint32_t nesting = 0;
  bool tooDeep = false;  // a tree grew beyond MAX_TREE_DEPTH
  bool broken = false;   // an action found fewer operands than it needs

  void Push(std::unique_ptr<Node> node, uint32_t depth) {
    if (depth > QvPulseGeneratorParser::MAX_TREE_DEPTH) {
      // The program is rejected; keep the trees shallow until the parse ends.
      tooDeep = true;
      node = std::make_unique<FalseNode>();
      depth = 1;
    }
    stack.push_back({std::move(node), depth});
  }

  bool Pop(StackEntry& entry) {
    if (stack.empty()) {
      broken = true;
      return false;
    }
    entry = std::move(stack.back());
    stack.pop_back();
    return true;
  }
};

// "I3" or "!I3": the input's number is the last character of the match.
struct PushInput {
  ParseState* state;
  bool negated;
  void operator()(Iterator, Iterator last) const {
    const uint32_t mask = 1u << static_cast<uint32_t>(last[-1] - '0');
    std::unique_ptr<Node> node = std::make_unique<NormalNode>(mask);
    if (negated) {
      state->Push(std::make_unique<NotNode>(std::move(node)), 2);
    } else {
      state->Push(std::move(node), 1);
    }
  }
};

struct PushConstant {
  ParseState* state;
  bool value;
  void operator()(Iterator, Iterator) const {
    if (value) {
      state->Push(std::make_unique<TrueNode>(), 1);
    } else {
      state->Push(std::make_unique<FalseNode>(), 1);
    }
  }
};

// "!(...)": the inner expression's tree is on top of the stack.
struct NegateTop {
  ParseState* state;
  void operator()(Iterator, Iterator) const {
    StackEntry inner;
    if (!state->Pop(inner)) return;
    state->Push(std::make_unique<NotNode>(std::move(inner.node)), inner.depth + 1);
  }
};

enum class Operator { And, Or, Xor };

struct Combine {
  ParseState* state;
  Operator op;
  void operator()(Iterator, Iterator) const {
    StackEntry right, left;
    if (!state->Pop(right) || !state->Pop(left)) return;
    const uint32_t depth = 1 + std::max(left.depth, right.depth);
    switch (op) {
      case Operator::And:
        state->Push(std::make_unique<AndNode>(std::move(left.node), std::move(right.node)), depth);
        break;
      case Operator::Or:
        state->Push(std::make_unique<OrNode>(std::move(left.node), std::move(right.node)), depth);
        break;
      case Operator::Xor:
        state->Push(std::make_unique<XorNode>(std::move(left.node), std::move(right.node)), depth);
        break;
    }
  }
};

// "Qn=expression": the tree on top of the stack becomes output n's; an
// earlier tree of the same output is dropped, so the last assignment wins.
struct Assign {
  ParseState* state;
  void operator()(Iterator first, Iterator last) const {
    uint32_t number = 0;
    for (Iterator p = first + 1; p != last && *p != '='; ++p) number = number * 10 + static_cast<uint32_t>(*p - '0');
    StackEntry tree;
    if (!state->Pop(tree)) return;
    if (number >= QvPulseGeneratorParser::OUTPUT_COUNT) {
      state->broken = true;
      return;
    }
    state->outputs[number] = std::move(tree.node);
  }
};

// A parenthesised expression, refused beyond MAX_NESTING levels so that the
// recursive descent stays within the stack.
struct NestedExpression : sp::parser<NestedExpression> {
  using self_t = NestedExpression;
  template <typename ScannerT>
  struct result {
    using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
  };

  NestedExpression(const Rule* expression, ParseState* state) : expression(expression), state(state) {}

  template <typename ScannerT>
  typename sp::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const {
    if (state->nesting >= QvPulseGeneratorParser::MAX_NESTING) return scan.no_match();
    ++state->nesting;
    auto hit = expression->parse(scan);
    --state->nesting;
    return hit;
  }

  const Rule* expression;
  ParseState* state;
};

// Matches `text` (spaces already removed) against the program grammar,
// character by character; alternatives are tried in the order written and the
// first that matches is taken. Returns whether the whole text was consumed.
bool MatchProgram(const std::string& text, ParseState& state) {
  Rule program, statement, assignment, expression, factor, input, output, trueConstant, falseConstant, lineEnd, newLine,
      comment;

  input = (sp::ch_p('I') >> sp::range_p('0', '7')) | (sp::ch_p('i') >> sp::range_p('0', '7'));

  // Q0, Q2 ... Q9, Q10 ... Q17 and only then Q1, so that "Q10" is output 10;
  // then the same in lower case.
  output = (sp::ch_p('Q') >>
            (sp::ch_p('0') | sp::range_p('2', '9') | (sp::ch_p('1') >> sp::range_p('0', '7')) | sp::ch_p('1'))) |
           (sp::ch_p('q') >>
            (sp::ch_p('0') | sp::range_p('2', '9') | (sp::ch_p('1') >> sp::range_p('0', '7')) | sp::ch_p('1')));

  trueConstant = sp::str_p("1") | sp::str_p("true") | sp::str_p("TRUE");
  falseConstant = sp::str_p("0") | sp::str_p("false") | sp::str_p("FALSE");

  const NestedExpression nested(&expression, &state);
  factor = input[PushInput{&state, false}] |                               //
           (sp::ch_p('!') >> input)[PushInput{&state, true}] |             //
           falseConstant[PushConstant{&state, false}] |                    //
           trueConstant[PushConstant{&state, true}] |                      //
           (sp::ch_p('!') >> falseConstant)[PushConstant{&state, true}] |  //
           (sp::ch_p('!') >> trueConstant)[PushConstant{&state, false}] |  //
           (sp::ch_p('(') >> nested >> sp::ch_p(')')) |                    //
           (sp::ch_p('!') >> sp::ch_p('(') >> nested >> sp::ch_p(')'))[NegateTop{&state}];

  expression = factor >> *((sp::ch_p('&') >> factor)[Combine{&state, Operator::And}] |
                           (sp::ch_p('|') >> factor)[Combine{&state, Operator::Or}] |
                           (sp::ch_p('^') >> factor)[Combine{&state, Operator::Xor}]);

  assignment = (output >> sp::ch_p('=') >> expression)[Assign{&state}];

  comment = sp::str_p("//") >> *sp::range_p('\x20', '\x7e');
  newLine = sp::str_p("\r\n") | sp::str_p("\n\r") | sp::ch_p('\r') | sp::ch_p('\n');
  lineEnd = newLine | (comment >> newLine) | comment;

  statement = (assignment >> *lineEnd) | lineEnd;
  program = *statement;

  const Iterator first = text.data();
  const Iterator last = first + text.size();
  const sp::parse_info<Iterator> info = sp::parse(first, last, program);
  return info.full;
}

}  // namespace

QvPulseGeneratorParser::QvPulseGeneratorParser() : m_signalMap{} {}

QvPulseGeneratorParser::~QvPulseGeneratorParser() = default;

uint32_t QvPulseGeneratorParser::Parse(const char* aText) {
  if (aText == nullptr) return QV_RESULT_INVALID_ARGUMENT;
  try {
    // Spaces go everywhere, inside comments too; tabs and other white space
    // stay and make the program invalid.
    std::string text;
    for (const char* p = aText; *p != '\0'; ++p) {
      if (*p != ' ') text.push_back(*p);
    }

    ParseState state;
    if (!MatchProgram(text, state) || !state.stack.empty() || state.tooDeep || state.broken) {
      return QV_RESULT_INVALID_ARGUMENT;  // the trees and nodes go with `state`
    }

    std::array<uint32_t, ENTRY_COUNT> map{};
    for (uint32_t value = 0; value < ENTRY_COUNT; ++value) {
      for (uint32_t n = 0; n < OUTPUT_COUNT; ++n) {
        if (state.outputs[n] && state.outputs[n]->Evaluate(value)) map[value] |= 1u << n;
      }
    }
    m_signalMap = map;
    return QV_RESULT_OK;
  } catch (const std::bad_alloc&) {
    return QV_RESULT_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return QV_RESULT_UNEXPECTED_EXCEPTION;
  }
}
