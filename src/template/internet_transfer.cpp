#include "template/internet_transfer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "platform/message_pump.h"
#include "template/detail/transfer_errors.h"
#include "template/transfer_request.h"

namespace templating {

// Everything the owner's thread reads; the worker only reads `cancel` and
// posts messages that carry their own data.
struct InternetTransfer::Shared {
  int protocol = icHTTP;
  std::string url;
  int timeoutSeconds = 60;
  TransferLimits limits;
  long responseCode = 0;
  std::string responseInfo;
  std::string responseBody;
  std::size_t bodyRead = 0;  // how much of responseBody GetChunk has given
  bool executing = false;
  bool orphaned = false;  // the control is gone: pending events do nothing
  std::vector<std::function<void(int)>> handlers;
  std::atomic<bool> cancel{false};
  std::thread worker;

  void raise(int state) {
    auto copy = handlers;  // a handler may subscribe while we walk
    for (const auto& handler : copy) handler(state);
  }
};

namespace {

using SharedPtr = std::shared_ptr<InternetTransfer::Shared>;

bool hasScheme(const std::string& url) { return url.find("://") != std::string::npos; }

std::string schemeOf(const std::string& url) {
  std::string scheme = url.substr(0, url.find("://"));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string operationMethod(const std::string& operation) {
  std::string method = operation.empty() ? "GET" : upperCase(operation);
  for (const char* known : {"GET", "POST", "HEAD", "PUT"}) {
    if (method == known) return method;
  }
  throw platform::errors::invalidArgument("operation \"" + operation + "\"");
}

std::vector<std::string> headerLines(const std::string& inputHdrs) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= inputHdrs.size()) {
    std::size_t end = inputHdrs.find("\r\n", start);
    if (end == std::string::npos) end = inputHdrs.size();
    std::string line = inputHdrs.substr(start, end - start);
    if (!line.empty()) {
      if (!isHeaderLine(line)) throw platform::errors::invalidArgument("request header \"" + line + "\"");
      lines.push_back(line);
    }
    start = end + 2;
  }
  return lines;
}

void failIfExecuting(const InternetTransfer::Shared& shared) {
  if (shared.executing) throw platform::Failure(transfer_errors::stillExecuting, "Still executing last request");
}

// Posts `states` in order; runs `update` on the owner's thread before the
// first of them is raised.
template <class Update>
void post(const SharedPtr& shared, std::vector<int> states, Update update) {
  platform::postMessage([shared, states = std::move(states), update = std::move(update)]() mutable {
    if (shared->orphaned) return;
    update(*shared);
    for (int state : states) shared->raise(state);
  });
}

void post(const SharedPtr& shared, std::vector<int> states) {
  post(shared, std::move(states), [](InternetTransfer::Shared&) {});
}

void reportStage(const SharedPtr& shared, TransferStage stage) {
  using T = InternetTransfer;
  switch (stage) {
    case TransferStage::Resolving: return post(shared, {T::icHostResolvingHost});
    case TransferStage::Connecting: return post(shared, {T::icHostResolved, T::icConnecting});
    case TransferStage::Connected: return post(shared, {T::icConnected, T::icRequesting});
    case TransferStage::Receiving: return post(shared, {T::icRequestSent, T::icReceivingResponse});
  }
}

void runInBackground(const SharedPtr& shared, const TransferRequest& request) {
  using T = InternetTransfer;
  try {
    TransferReply reply = performTransfer(request);
    post(shared, {T::icResponseReceived},
         [status = reply.status, reason = reply.reason, body = std::move(reply.body)](T::Shared& s) mutable {
           s.responseCode = status;
           s.responseInfo = reason;
           s.responseBody = std::move(body);
         });
    post(shared, {T::icResponseCompleted}, [](T::Shared& s) { s.executing = false; });
  } catch (...) {
    platform::Failure failure = platform::asFailure(std::current_exception());
    post(shared, {T::icError}, [failure](T::Shared& s) {
      s.responseCode = failure.number();
      s.responseInfo = failure.description();
      s.executing = false;
    });
  }
}

std::string requestUrl(const InternetTransfer::Shared& shared) {
  if (hasScheme(shared.url)) return shared.url;
  return std::string(shared.protocol == InternetTransfer::icHTTPS ? "https://" : "http://") + shared.url;
}

}  // namespace

InternetTransfer::InternetTransfer() : shared_(std::make_shared<Shared>()) {}

InternetTransfer::~InternetTransfer() {
  shared_->orphaned = true;
  shared_->cancel = true;
  if (shared_->worker.joinable()) shared_->worker.join();
}

std::string InternetTransfer::OpenURL(const std::string& url, int dataType) {
  failIfExecuting(*shared_);
  if (dataType != icString && dataType != icByteArray) {
    throw platform::errors::invalidArgument("data type " + std::to_string(dataType));
  }
  URL(url);
  TransferRequest request;
  request.url = requestUrl(*shared_);
  request.timeoutSeconds = shared_->timeoutSeconds;
  request.limits = shared_->limits;
  try {
    TransferReply reply = performTransfer(request);
    shared_->responseCode = reply.status;
    shared_->responseInfo = reply.reason;
    return std::move(reply.body);
  } catch (const platform::Failure& failure) {
    shared_->responseCode = failure.number();
    shared_->responseInfo = failure.description();
    throw;
  }
}

void InternetTransfer::Execute(const std::string& operation, const std::string& inputData) {
  Execute(shared_->url, operation, inputData);
}

void InternetTransfer::Execute(const std::string& url, const std::string& operation, const std::string& inputData,
                               const std::string& inputHdrs) {
  failIfExecuting(*shared_);
  TransferRequest request;
  request.method = operationMethod(operation);
  request.headers = headerLines(inputHdrs);
  URL(url);
  request.url = requestUrl(*shared_);
  request.body = inputData;
  request.timeoutSeconds = shared_->timeoutSeconds;
  request.limits = shared_->limits;
  request.cancel = &shared_->cancel;

  if (shared_->worker.joinable()) shared_->worker.join();  // finished: its last event was pumped
  shared_->executing = true;
  shared_->responseCode = 0;
  shared_->responseInfo.clear();
  shared_->responseBody.clear();
  shared_->bodyRead = 0;
  SharedPtr shared = shared_;
  request.onStage = [shared](TransferStage stage) { reportStage(shared, stage); };
  shared_->worker = std::thread(runInBackground, shared, std::move(request));
}

int InternetTransfer::Protocol() const { return shared_->protocol; }
void InternetTransfer::Protocol(int protocol) { shared_->protocol = protocol; }

const std::string& InternetTransfer::URL() const { return shared_->url; }
void InternetTransfer::URL(const std::string& url) {
  shared_->url = url;
  if (!hasScheme(url)) return;
  std::string scheme = schemeOf(url);
  if (scheme == "http") shared_->protocol = icHTTP;
  if (scheme == "https") shared_->protocol = icHTTPS;
}

int InternetTransfer::RequestTimeout() const { return shared_->timeoutSeconds; }
void InternetTransfer::RequestTimeout(int seconds) { shared_->timeoutSeconds = seconds; }
const TransferLimits& InternetTransfer::Limits() const { return shared_->limits; }
void InternetTransfer::Limits(const TransferLimits& limits) { shared_->limits = limits; }

long InternetTransfer::ResponseCode() const { return shared_->responseCode; }
const std::string& InternetTransfer::ResponseInfo() const { return shared_->responseInfo; }
bool InternetTransfer::StillExecuting() const { return shared_->executing; }

std::string InternetTransfer::GetChunk(std::size_t size, int dataType) {
  if (dataType != icString && dataType != icByteArray) {
    throw platform::errors::invalidArgument("data type " + std::to_string(dataType));
  }
  std::string chunk = shared_->responseBody.substr(std::min(shared_->bodyRead, shared_->responseBody.size()), size);
  shared_->bodyRead += chunk.size();
  return chunk;
}

void InternetTransfer::subscribeStateChanged(std::function<void(int state)> handler) {
  shared_->handlers.push_back(std::move(handler));
}

}  // namespace templating
