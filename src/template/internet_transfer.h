// The Internet Transfer control: a synchronous URL fetch, and an HTTP request
// that runs in the background and reports its progress as state events.
//
// State events are posted through platform::postMessage, so subscribers run
// on the owner's thread when it pumps (platform::pumpMessages), never on the
// transfer's worker thread. The control's properties change only there too:
// StillExecuting stays true until the final event (icResponseCompleted or
// icError) has been pumped, and a second request before that fails with
// transfer_errors::stillExecuting, "Still executing last request".
//
// Failures are platform::Failure with the numbers of detail/transfer_errors.h.
// Requests follow the rules of transfer_request.h (no credentials, cookies,
// redirects or proxy; http and https only).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "template/transfer_request.h"

namespace templating {

class InternetTransfer {
 public:
  enum DataType { icString = 0, icByteArray = 1 };
  enum ProtocolKind { icUnknown = 0, icDefault = 1, icFTP = 2, icHTTP = 4, icHTTPS = 5 };
  // The published state values. A successful request reports 1 to 8, then
  // 12; a failed one ends with 11 instead, once it has failed.
  enum State {
    icNone = 0,
    icHostResolvingHost = 1,
    icHostResolved = 2,
    icConnecting = 3,
    icConnected = 4,
    icRequesting = 5,
    icRequestSent = 6,
    icReceivingResponse = 7,
    icResponseReceived = 8,
    icDisconnecting = 9,
    icDisconnected = 10,
    icError = 11,
    icResponseCompleted = 12,
  };

  InternetTransfer();
  // Cancels a request still running and waits for its thread; its pending
  // events are then dropped.
  ~InternetTransfer();
  InternetTransfer(const InternetTransfer&) = delete;
  InternetTransfer& operator=(const InternetTransfer&) = delete;

  // GETs `url` (which becomes URL) and returns the body as received, for
  // either data type. Any HTTP status gives its body.
  std::string OpenURL(const std::string& url, int dataType = icString);

  // Starts `operation` ("GET", "POST", "HEAD" or "PUT"; empty means GET) on
  // URL with `inputData` as the body and returns at once. `inputHdrs` holds
  // request header lines separated by CR LF.
  void Execute(const std::string& operation, const std::string& inputData);
  void Execute(const std::string& url, const std::string& operation, const std::string& inputData,
               const std::string& inputHdrs = {});

  // A URL without "scheme://" is reached with Protocol's scheme (https for
  // icHTTPS, else http); setting a URL with a scheme sets Protocol.
  int Protocol() const;
  void Protocol(int protocol);
  const std::string& URL() const;
  void URL(const std::string& url);
  // Seconds without a byte (connecting or receiving) before a time-out; 0
  // waits for ever. Default 60.
  int RequestTimeout() const;
  void RequestTimeout(int seconds);
  // The whole transfer's time and the reply's size (transfer_request.h).
  const TransferLimits& Limits() const;
  void Limits(const TransferLimits& limits);

  // After a completed request: its HTTP status and reason phrase. After
  // icError: the failure's number and description. 0 and empty before.
  long ResponseCode() const;
  const std::string& ResponseInfo() const;
  bool StillExecuting() const;
  // The body of the last completed Execute, read in order: the next `size`
  // bytes not read yet (fewer at its end, empty once all were read), for
  // either data type. Empty before the reply has come and after icError.
  std::string GetChunk(std::size_t size, int dataType = icString);

  // `handler` receives every state event, on the owner's thread.
  void subscribeStateChanged(std::function<void(int state)> handler);

  // The state shared with the worker and with pending events (defined in
  // the implementation).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace templating
