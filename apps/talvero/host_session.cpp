/*
 * Drives the control from lines of JSON and writes answers and events back as JSON. A reading
 * thread parses lines into a queue guarded by a mutex; the message pump takes them out and
 * performs them on the thread that pumps. A message box waits by pumping too, so further lines can
 * be served inside a running call. The count of running lines and the pointer to the open box
 * decide which line may go next. End of input, a closed window and an interruption all travel
 * through the same queue.
 */
#include "host_session.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <thread>

#include "generator/user_actions.h"
#include "json_line.h"
#include "platform/interruption.h"
#include "platform/line_splitter.h"
#include "platform/message_pump.h"

namespace app {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// A line the session refuses; the session goes on.
struct RequestError {
  std::string message;
};

// These names are part of the output format. The return after the switch covers a value outside
// the enumeration.
const char* buttonsName(platform::Buttons buttons) {
  switch (buttons) {
    case platform::Buttons::OK: return "OK";
    case platform::Buttons::OKCancel: return "OKCancel";
    case platform::Buttons::YesNo: return "YesNo";
  }
  return "OK";
}

const char* iconName(platform::Icon icon) {
  switch (icon) {
    case platform::Icon::None: return "none";
    case platform::Icon::Exclamation: return "exclamation";
    case platform::Icon::Information: return "information";
    case platform::Icon::Question: return "question";
    case platform::Icon::Critical: return "critical";
  }
  return "none";
}

// The button a box falls back on when nobody answers it.
platform::Answer firstButton(platform::Buttons buttons) {
  return buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::OK;
}

// Keeps an answer within the buttons shown: Cancel is refused for a YesNo box.
bool offers(platform::Buttons buttons, platform::Answer answer) {
  switch (buttons) {
    case platform::Buttons::OK: return answer == platform::Answer::OK;
    case platform::Buttons::OKCancel: return answer == platform::Answer::OK || answer == platform::Answer::Cancel;
    case platform::Buttons::YesNo: return answer == platform::Answer::Yes || answer == platform::Answer::No;
  }
  return false;
}

// The result refers into `value`, which must outlive it; `what` only names the culprit in the
// error.
const std::string& textOf(const json& value, const char* what) {
  if (!value.is_string()) throw RequestError{std::string("wrong type: ") + what + " must be a string"};
  return value.get_ref<const std::string&>();
}

// setProperty() gives any name accepted here that has no branch of its own to `host`, so a new
// name needs a branch there and one in getProperty().
bool isTextProperty(const std::string& name) {
  return name == "oid" || name == "mid" || name == "objectType" || name == "host" || name == "fileNames";
}

bool isFlagProperty(const std::string& name) {
  return name == "batchProcess" || name == "bquit" || name == "keepFields";
}

}  // namespace

HostSession::HostSession(HostScreen& screen, int in, FILE* out, generator::WordFactory word)
    : screen_(screen), out_(out) {
  // Lines that arrive before the control exists only collect in the queue; they are served from
  // the pump.
  startReading(in);
  platform::addPumpSource([this] { deliverNext(); });
  control_ = std::make_unique<generator::ValueReaderActiveX>(
      log_, *this, screen.surface(), screen.printerDialog(), std::move(word), generator::StampedNames(),
      generator::CommandDialogs{&screen.saveDialog(), &screen.viewer()});
  summary_ = std::make_unique<generator::BatchSummary>(*control_);
  screen.attach(*control_);
  screen.closed = [this] { screenClosed(); };
  control_->ready.subscribe([this] { write({{"event", "ready"}}); });
  control_->quit.subscribe([this] { write({{"event", "quit"}}); });
}

HostSession::~HostSession() {
  stopReading_ = true;
  // The thread uses the queue and its mutex, so it has to end before they do; destroying a
  // joinable thread would also terminate the program.
  if (reader_.joinable()) reader_.join();
}

// The thread looks at `stopReading_` between waits of a tenth of a second
// for input, so that a session that ends first does not leave it behind.
void HostSession::startReading(int in) {
  reader_ = std::thread([this, in] {
    platform::LineSplitter splitter(kMaxLineBytes);
    auto push = [this](Line line) {
      std::lock_guard<std::mutex> lock(linesMutex_);
      lines_.push_back(std::move(line));
    };
    // An overlong line is queued unparsed with its flag set, so its error comes out in its turn.
    // Text that does not parse becomes a discarded value, which perform() refuses. Parsing happens
    // before push() takes the lock.
    auto pushLine = [&](platform::LineSplitter::Line line) {
      if (line.overlong) push(Line{json(json::value_t::discarded), false, true});
      else push(Line{json::parse(line.text, nullptr, /*allow_exceptions=*/false), false, false});
    };
    char buffer[65536];
    for (;;) {
      pollfd ready{in, POLLIN, 0};
      const int polled = ::poll(&ready, 1, 100);
      if (stopReading_) return;
      if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
      const ssize_t got = ::read(in, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      // Zero is the end of input; a read error other than an interrupted call ends it in the same
      // way.
      if (got <= 0) break;
      splitter.feed(std::string_view(buffer, static_cast<std::size_t>(got)), pushLine);
    }
    // Comes before the end marker, so any line still held by the splitter is queued ahead of the
    // end.
    splitter.finish(pushLine);
    push(Line{json(), true, false});
  });
}

int HostSession::run() {
  // From here on property changes are written out; those made while the properties were loaded
  // were not.
  reporting_ = true;
  // Ctrl-C and SIGTERM end the session as a closed window does: after the
  // running call, a waiting batch through bquit.
  platform::Interruption interruption([this] { screenClosed(); });
  screen_.display();
  control_->Show();
  while (!ended_) {
    platform::sleepMilliseconds(1);
    platform::pumpMessages();
  }
  // Covers a batch whose finTraitement never came; `summarised_` prevents a second account.
  if (started_ > 0 && !summarised_) summarise();
  // A single message box is enough for status 1, even when it was answered and the batch went
  // well.
  return boxes_ == 0 && !batchFailed_ ? 0 : 1;
}

// While a box is open its answer (or the end of input) goes ahead of the
// lines before it; otherwise lines go in order, a call waiting for the
// running one to return, and only the end of input going past it so that a
// waiting batch still ends.
std::optional<HostSession::Line> HostSession::takeDeliverable() {
  std::lock_guard<std::mutex> lock(linesMutex_);
  auto found = lines_.begin();
  // Only the front line is tested. A click behind a held call waits with it, while a click at the
  // front is served during the running call.
  const bool callHeld =
      found != lines_.end() && running_ > 0 && found->request.is_object() && found->request.contains("call");
  if (openBox_ != nullptr || callHeld) {
    const bool boxOpen = openBox_ != nullptr;
    // With a box open and get, answer, end in the queue, the answer is taken and get stays first.
    // With a held call and no box, only the end matches.
    found = std::find_if(lines_.begin(), lines_.end(), [boxOpen](const Line& line) {
      return line.end || (boxOpen && line.request.is_object() && line.request.contains("answer"));
    });
  }
  if (found == lines_.end()) return std::nullopt;
  Line line = std::move(*found);
  lines_.erase(found);
  return line;
}

// Outside any call, every line that may go now goes in this pump, so that
// lines are served as fast as they come. Inside a call that waits and pumps,
// one line goes per pump, so that the wait sees each line's effect (a click,
// bquit) before the next line runs.
void HostSession::deliverNext() {
  // With three lines queued and nothing running, `running_` is back at 0 after each and all three
  // go. Inside a call it is still 1 after the first, so the loop stops there.
  for (bool first = true; !ended_ && (first || running_ == 0); first = false) {
    std::optional<Line> taken = takeDeliverable();
    if (!taken) return;
    Line line = std::move(*taken);
    if (line.end) {
      // Not counted in `running_`, so that endOfInput() sees 0 when no call is under way.
      endOfInput();
      return;  // the end may have gone back behind lines still to serve: the next pump takes them
    }
    // A count and not a flag: a line served inside a waiting call raises it to 2, and it must
    // return to 1, not to 0.
    ++running_;
    try {
      if (line.overlong) throw RequestError{"line longer than 16 MiB"};
      // Written once the request has returned, so nested lines are answered first. A Start that
      // shows a box gives the box line, then the result of the answer, then its own result.
      write({{"result", perform(line.request)}});
    } catch (const RequestError& refused) {
      write({{"error", refused.message}});
    }
    --running_;
  }
}

// What is still waiting is ended first; the end goes back behind the lines
// read before it (unless the screen was closed), so that every one of them
// is still answered once nothing waits any more.
void HostSession::endOfInput() {
  // Nothing waits, so run() can leave its loop.
  if (openBox_ == nullptr && running_ == 0) {
    ended_ = true;
    return;
  }
  if (openBox_ != nullptr) {
    // Set before the box is closed; show() finds it and returns once this pump is done.
    openBox_->answer = firstButton(openBox_->message.buttons);
    screen_.closeBox();
  } else if (!endingBatch_) {
    endingBatch_ = true;
    control_->bquit(true);
  }
  // Locked only after the calls above: the mutex is not recursive, and should one of them lead
  // back to screenClosed(), holding it would block for good.
  std::lock_guard<std::mutex> lock(linesMutex_);
  if (screenClosed_) lines_.push_front(Line{json(), true});
  else lines_.push_back(Line{json(), true});
}

// Only queues the end, so it can be called in the middle of a running call. At the front, it goes
// before lines already read, and endOfInput() then keeps it there.
void HostSession::screenClosed() {
  std::lock_guard<std::mutex> lock(linesMutex_);
  screenClosed_ = true;
  lines_.push_front(Line{json(), true});
}

ordered_json HostSession::perform(const json& request) {
  if (request.is_discarded()) throw RequestError{"not JSON"};
  if (!request.is_object()) throw RequestError{"wrong type: a line must be a JSON object"};
  // The first key found decides: a line with both "set" and "get" is a set. Each key is checked
  // before it is read, because indexing a constant JSON object with a missing key is undefined.
  if (request.contains("set")) {
    if (!request.contains("value")) throw RequestError{"\"set\" needs a \"value\""};
    return setProperty(textOf(request["set"], "\"set\""), request["value"]);
  }
  if (request.contains("get")) return getProperty(textOf(request["get"], "\"get\""));
  if (request.contains("call")) {
    call(textOf(request["call"], "\"call\""), request.contains("args") ? request["args"] : json::array());
  } else if (request.contains("click")) {
    click(textOf(request["click"], "\"click\""));
  } else if (request.contains("type")) {
    if (!request.contains("value")) throw RequestError{"\"type\" needs a \"value\""};
    type(textOf(request["type"], "\"type\""), request["value"]);
  } else if (request.contains("answer")) {
    answer(request["answer"]);
  } else if (request.contains("batch")) {
    announceBatch(request["batch"]);
  } else {
    throw RequestError{"unknown request: expected set, get, call, click, type, answer or batch"};
  }
  // Requests without a value of their own answer {"result": null}.
  return nullptr;
}

ordered_json HostSession::setProperty(const std::string& name, const json& value) {
  generator::ValueReaderActiveX& c = *control_;
  if (isTextProperty(name)) {
    const std::string& text = textOf(value, ("\"" + name + "\"").c_str());
    if (name == "oid") c.oid(text);
    else if (name == "mid") c.mid(text);
    else if (name == "objectType") c.objectType(text);
    else if (name == "fileNames") setFileNames(text);
    else c.host(text);
  } else if (isFlagProperty(name)) {
    if (!value.is_boolean()) throw RequestError{"wrong type: \"" + name + "\" must be true or false"};
    if (name == "batchProcess") c.batchProcess(value.get<bool>());
    else if (name == "bquit") c.bquit(value.get<bool>());
    else c.keepFields(value.get<bool>());
  } else {
    throw RequestError{"unknown property \"" + name + "\""};
  }
  // Answers with what the control now holds, not with the text that was sent.
  return getProperty(name);
}

// Only the names the control knows are taken; another is the line's error.
void HostSession::setFileNames(const std::string& value) {
  // deliverNext() catches only RequestError, so the control's refusal is turned into one; the
  // session then goes on.
  try {
    control_->fileNames(value);
  } catch (const platform::Failure& refused) {
    throw RequestError{refused.what()};
  }
}

// Also builds the reply to a set. A name missing here would be set and still answered with an
// error.
ordered_json HostSession::getProperty(const std::string& name) {
  const generator::ValueReaderActiveX& c = *control_;
  if (name == "oid") return c.oid();
  if (name == "mid") return c.mid();
  if (name == "objectType") return c.objectType();
  if (name == "host") return c.host();
  if (name == "batchProcess") return c.batchProcess();
  if (name == "bquit") return c.bquit();
  if (name == "keepFields") return c.keepFields();
  if (name == "fileNames") return c.fileNames();
  throw RequestError{"unknown property \"" + name + "\""};
}

void HostSession::call(const std::string& method, const json& args) {
  if (!args.is_array()) throw RequestError{"wrong type: \"args\" must be an array"};
  // The name is checked before the count, so an unknown method is reported as such whatever its
  // arguments.
  const std::size_t wanted = method == "download" ? 1 : 0;
  if (method != "download" && method != "Start" && method != "finTraitement") {
    throw RequestError{"unknown method \"" + method + "\""};
  }
  if (args.size() != wanted) {
    throw RequestError{"wrong type: \"" + method + "\" takes " + std::to_string(wanted) + " argument" +
                       (wanted == 1 ? "" : "s")};
  }
  if (method == "download") {
    // Kept for the log entries that start() and summarise() write later.
    templateId_ = textOf(args[0], "the template id");
    control_->download(templateId_);
  } else if (method == "Start") {
    start();
  } else {
    control_->finTraitement();
    if (control_->batchProcess() && started_ > 0) summarise();
  }
}

void HostSession::announceBatch(const json& value) {
  // Accepts 3 but neither -1 nor 3.0.
  if (!value.is_number_unsigned()) throw RequestError{"wrong type: \"batch\" must be a count of objects"};
  announced_ = value.get<int>();
}

void HostSession::start() {
  // Read once, so that started() and finished() stay paired even if the property changes during
  // Start().
  const bool batch = control_->batchProcess();
  if (batch) {
    ++started_;
    // The third Start of 40 announced objects shows "Document 3 sur 40". Without an announced
    // count no line is shown.
    if (announced_ > 0) screen_.showProgress(generator::progressLine(started_, announced_));
    // Must come before Start(), so that boxes shown during the call are counted for this object.
    summary_->started(control_->oid());
  }
  control_->Start();
  if (batch) summary_->finished();
  // Success is judged by whether the control lists a document for this oid once Start() has
  // returned.
  log_.objectDone(control_->objectType(), control_->oid(), templateId_,
                  control_->documentFiles().Exists(control_->oid()));
}

void HostSession::summarise() {
  // With 40 announced and 38 started, k takes 38 and 39, so two objects are entered as not
  // started. Their ids were never received, hence the empty text.
  for (int k = started_; k < announced_; ++k) summary_->notStarted("");
  const std::string text = summary_->text();
  // Goes to standard error, so that it does not mix with the JSON lines.
  std::fprintf(stderr, "%s", text.c_str());
  std::fflush(stderr);
  screen_.showSummary(text);
  log_.batchDone(templateId_, text);
  batchFailed_ = batchFailed_ || summary_->anyFailure();
  summarised_ = true;
}

void HostSession::click(const std::string& name) {
  generator::Element element;
  // `element` has no value until elementNamed() succeeds; the order of the two tests keeps
  // clickable() from reading it before that.
  if (!generator::elementNamed(name, element) || !generator::clickable(element)) {
    throw RequestError{"unknown element \"" + name + "\": the user clicks Check1, Check2, Command1 to Command5"};
  }
  // The press changes the screen first, a check box being toggled, so the handler already finds
  // the new state.
  if (!screen_.press(element)) throw RequestError{"\"" + name + "\" is disabled or hidden"};
  generator::runClickHandler(*control_, element);
}

void HostSession::type(const std::string& name, const json& value) {
  if (name != "Text1") throw RequestError{"unknown element \"" + name + "\": the user types in Text1"};
  if (!screen_.type(generator::Element::Text1, textOf(value, "\"value\""))) {
    throw RequestError{"\"Text1\" is disabled or hidden"};
  }
}

void HostSession::answer(const json& value) {
  // The name, the open box and its buttons are all checked before anything changes; a refused
  // answer leaves the box open for another try.
  const std::string& name = textOf(value, "\"answer\"");
  platform::Answer given;
  if (name == "OK") given = platform::Answer::OK;
  else if (name == "Cancel") given = platform::Answer::Cancel;
  else if (name == "Yes") given = platform::Answer::Yes;
  else if (name == "No") given = platform::Answer::No;
  else throw RequestError{"unknown answer \"" + name + "\": OK, Cancel, Yes or No"};
  if (openBox_ == nullptr) throw RequestError{"no message box is open"};
  if (!offers(openBox_->message.buttons, given)) throw RequestError{"the box has no " + name + " button"};
  openBox_->answer = given;
  screen_.closeBox();
}

void HostSession::PropertyChanged(const std::string& name) {
  if (reporting_) write({{"changed", name}});
}

// Blocks the control until there is an answer, yet keeps pumping, so the answer can come from a
// JSON line, the screen's user or the end of input.
platform::Answer HostSession::show(const platform::Message& message) {
  ++boxes_;
  summary_->reported(message);
  write({{"box",
          {{"text", message.text},
           {"title", message.title},
           {"buttons", buttonsName(message.buttons)},
           {"icon", iconName(message.icon)}}}});
  OpenBox box{message, std::nullopt};
  // Boxes may nest when a line served during the wait opens another. The newest takes the answers,
  // and the outer one is put back once it is done.
  OpenBox* outer = openBox_;
  openBox_ = &box;
  screen_.openBox(message, [&box](platform::Answer answered) {
    // The first answer wins; a click that comes after the host's answer changes nothing. The
    // callback refers to a local variable, so it must not run once show() has returned.
    if (!box.answer) box.answer = answered;
  });
  while (!box.answer) {
    platform::sleepMilliseconds(1);
    platform::pumpMessages();
  }
  openBox_ = outer;
  return *box.answer;
}

void HostSession::write(const ordered_json& line) {
  const std::string text = jsonLine(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), out_);
  // Output to a pipe is fully buffered, so without the flush the driving program could wait for a
  // line still held here.
  std::fflush(out_);
}

}  // namespace app
