// What the server answered, for failures that follow from its answer.
//
// A reply that cannot be read (a template that is no document, a value
// document or a table list that is no XML) often comes with an HTTP status
// that explains it: a wrong path gives 404, a broken server 500. Failures
// then end their description with that status, so the user reads the cause
// rather than only its consequence.
#pragma once

#include <string>
#include <string_view>

namespace templating {

// True for the 2xx statuses of a completed exchange.
constexpr bool isSuccessStatus(long status) { return status >= 200 && status < 300; }

// " (the server answered 404 Not Found)" for a status other than 2xx, with
// the reason phrase when the server gave one; empty for 2xx, so callers may
// append it unconditionally.
std::string serverAnswerSuffix(long status, std::string_view reason);

}  // namespace templating
