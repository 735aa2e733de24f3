// The one trap-and-report helper of every procedure with effects.
//
// A procedure runs its body under a `Trap`. The body marks the step it is at
// (`at(n)`); a failure thrown inside the body is caught at the boundary and
// shown in one OK box without icon under the library's title, its text made by
// the procedure's own composer from the failure and the step. Nothing crosses
// the boundary: `run` returns whether the body completed.
//
//   Trap trap(box, "talvero");
//   trap.run([&](Step& at) { at(1); open(); at(2); scan(); },
//            composer("Erreur dans parser : ", "\r\nLigne {L}"));
//
// Two shorter forms read like the procedures they guard: a function that
// answers a value, and a property setter.
//
//   return trap.value(false, [&] { return isTableOpener(keyword); }, compose);
//   trap.set(idPage_, value, compose);
//
// A Trap belongs to one control and runs on its owner's thread.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/failure.h"
#include "platform/message_box.h"

namespace platform {

class Step {
 public:
  void operator()(int step) { step_ = step; }
  int value() const { return step_; }

 private:
  int step_ = 0;
};

using Composer = std::function<std::string(const Failure&, int step)>;

class Trap {
 public:
  Trap(MessageBox& box, std::string title) : box_(box), title_(std::move(title)) {}

  template <class Body>
  bool run(Body&& body, const Composer& compose) {
    Step step;
    try {
      body(step);
      return true;
    } catch (...) {
      report(asFailure(std::current_exception()), step.value(), compose);
      return false;
    }
  }

  // What `body()` returns, or `fallback` once its failure was reported. The
  // two forms below mark no step: their composers name none.
  template <class T, class Body>
  T value(T fallback, Body&& body, const Composer& compose) {
    T result = std::move(fallback);
    run([&](Step&) { result = body(); }, compose);
    return result;
  }

  // `target = value`; on a failure, reported, `target` keeps what it had.
  template <class T, class V>
  void set(T& target, V&& value, const Composer& compose) {
    run([&](Step&) { target = std::forward<V>(value); }, compose);
  }

  // Shows the box for a failure met outside `run`.
  void report(const Failure& failure, int step, const Composer& compose);

  MessageBox& box() { return box_; }
  const std::string& title() const { return title_; }

 private:
  MessageBox& box_;
  std::string title_;
};

// "N : D", the core of every report.
std::string numberAndDescription(const Failure& failure);

// A composer for the common form prefix + "N : D" + suffix, where every "{L}"
// of the suffix becomes the step number.
Composer composer(std::string prefix, std::string suffix = {});

}  // namespace platform
