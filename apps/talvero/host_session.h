// `talvero host`: the generator control hosted by a process, driven by one
// JSON object a line on standard input, reporting one JSON object a line on
// standard output (see the README for the protocol and an example).
//
// A thread of its own reads the lines, in time linear in their length; they
// are delivered on the main thread through the platform's message pump,
// every line that may go at each pump, so that while
// a call waits and pumps (a batch's first Start waiting for its options, a
// message box waiting for its answer) the host's clicks, typing, property
// reads and writes and answers reach it, as they did from a page. A call
// ("call") waits until the running call has returned; while a box is open,
// only its answer goes through, ahead of the lines before it.
//
// End of input ends the session: an open box is answered with its first
// button, a waiting batch is ended through `bquit`, the lines read before
// the end are still served, then the control is terminated.
//
// A batch's Starts are accounted (generator::BatchSummary): a host that
// announces its batch ({"batch": N}) gets the count "Document k sur N" on
// the processing panel; each batch ends with its summary, on standard error
// and on the batch end panel, at finTraitement, or at the end of the
// session when that never came; an object failed or never started makes
// the exit status 1.
#pragma once

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "generation_log.h"
#include "generator/batch_summary.h"
#include "generator/container.h"
#include "generator/value_reader_activex.h"
#include "host_screen.h"
#include "platform/message_box.h"

namespace app {

class HostSession : public generator::Container, public platform::MessageBox {
 public:
  // Starts reading lines from the file descriptor `in`, and creates the
  // control; `out` receives the protocol's lines (not owned).
  HostSession(HostScreen& screen, int in, FILE* out, generator::WordFactory word);
  // Stops reading (a session ended by its window stops before the end of
  // input) and waits for the reading thread.
  ~HostSession() override;

  generator::ValueReaderActiveX& control() { return *control_; }

  // Displays the control, then serves the lines until end of input.
  // Returns 0, or 1 when a message box was shown or a batch failed. The control is terminated
  // with the session.
  int run();

  // The user closed the screen (or Ctrl-C, SIGTERM came): the session ends
  // as at end of input, before the lines still unread.
  void screenClosed();

  // Container.
  void PropertyChanged(const std::string& name) override;
  void setMousePointer(generator::MousePointer pointer) override { screen_.setMousePointer(pointer); }
  void Refresh() override { screen_.refresh(); }
  // Message boxes: written out, then answered by an "answer" line or on
  // the screen.
  platform::Answer show(const platform::Message& message) override;

 private:
  // A longer line is answered with an error and dropped as it comes.
  static constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

  struct Line {
    nlohmann::json request;  // discarded when the text is not JSON
    bool end = false;        // end of input
    bool overlong = false;   // longer than kMaxLineBytes
  };

  void startReading(int in);
  // Delivers the next line when the state allows it; runs from the pump.
  void deliverNext();
  std::optional<Line> takeDeliverable();
  void endOfInput();
  void handle(const std::string& text);
  // The line's result; throws RequestError for a refused line.
  nlohmann::ordered_json perform(const nlohmann::json& request);
  nlohmann::ordered_json setProperty(const std::string& name, const nlohmann::json& value);
  nlohmann::ordered_json getProperty(const std::string& name);
  void setFileNames(const std::string& value);
  void call(const std::string& method, const nlohmann::json& args);
  void click(const std::string& name);
  void type(const std::string& name, const nlohmann::json& value);
  void answer(const nlohmann::json& value);
  void announceBatch(const nlohmann::json& value);
  void start();
  // The batch's summary, once, with the announced objects never started.
  void summarise();
  void write(const nlohmann::ordered_json& line);

  HostScreen& screen_;
  FILE* out_;
  // The boxes pass through the log on their way to the host.
  GenerationLog log_{*this, "talvero host"};
  std::string templateId_;  // of the last download, for the log
  std::unique_ptr<generator::ValueReaderActiveX> control_;
  bool reporting_ = false;  // changes are written once the control is loaded
  int boxes_ = 0;

  std::unique_ptr<generator::BatchSummary> summary_;
  int announced_ = 0;  // objects of the batch, as the host announced them
  int started_ = 0;    // Starts of the batch so far
  bool summarised_ = false;
  bool batchFailed_ = false;

  std::thread reader_;
  std::atomic<bool> stopReading_{false};
  std::mutex linesMutex_;
  std::deque<Line> lines_;  // read, not yet delivered
  int running_ = 0;         // lines being handled (nested while they pump)
  bool ended_ = false;
  bool endingBatch_ = false;
  bool screenClosed_ = false;  // the lines still unread are dropped

  // The box waiting for its answer, if any.
  struct OpenBox {
    platform::Message message;
    std::optional<platform::Answer> answer;
  };
  OpenBox* openBox_ = nullptr;
};

}  // namespace app
