#include "word/find.h"

#include "word/constants.h"
#include "word/detail/errors.h"
#include "word/detail/search.h"
#include "word/detail/utf.h"
#include "word/selection.h"
#include "word/wildcard.h"

namespace word {

bool Find::Execute(const ExecuteOptions& options) {
  detail::DocumentState& state = *selection_.state_;
  state.checkOpen();
  if (options.Wrap) wrap_ = *options.Wrap;
  const int replace = options.Replace.value_or(wdReplaceNone);
  if (replace < wdReplaceNone || replace > wdReplaceAll) throw detail::errors::badParameter("Replace");
  found_ = false;
  if (text_.empty()) return false;

  const WildcardPattern& pattern = this->pattern();
  const std::u32string replacement = detail::toUtf32(options.ReplaceWith.value_or(""));
  if (replace == wdReplaceAll) {
    found_ = detail::replaceAll(state, pattern, replacement) > 0;
    state.keepSelectionInText();
    return found_;
  }

  const bool wrap = wrap_ == wdFindContinue;
  const detail::Range whole = state.wholeStory();
  std::optional<detail::Range> match;
  if (options.Forward.value_or(true)) {
    match =
        detail::findForward(state, pattern, state.selectionIsWholeStory() ? whole.start : state.selection().end, wrap);
  } else {
    match =
        detail::findBackward(state, pattern, state.selectionIsWholeStory() ? whole.end : state.selection().start, wrap);
  }
  if (!match) return false;
  state.select(replace == wdReplaceOne
                   ? state.replace(match->start.para, match->start.offset, match->end.offset, replacement)
                   : *match);
  found_ = true;
  return true;
}

const WildcardPattern& Find::pattern() {
  if (!compiled_ || compiledText_ != text_ || compiledWildcards_ != matchWildcards_) {
    const std::u32string text = detail::toUtf32(text_);
    compiled_ = std::make_shared<const WildcardPattern>(matchWildcards_ ? WildcardPattern::wildcard(text)
                                                                        : WildcardPattern::literal(text));
    compiledText_ = text_;
    compiledWildcards_ = matchWildcards_;
  }
  return *compiled_;
}

}  // namespace word
