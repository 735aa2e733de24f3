// One HTTP exchange on libcurl, as the transfer components make it.
//
// No credentials, no cookies, no redirect followed (a 3xx is a reply like
// any other), only http and https, and no proxy: the environment's proxy
// settings are ignored so that a request goes where its URL says. The only
// request headers are the caller's (plus Host and Content-Length); libcurl's
// default Accept, Expect and form Content-Type are not sent.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace templating {

// Where a transfer has got to, for callers that report progress.
enum class TransferStage { Resolving, Connecting, Connected, Receiving };

// Bounds of one transfer beyond its silence time-out.
struct TransferLimits {
  // The whole transfer, however steadily bytes come: beyond it the transfer
  // fails with the time-out failure. 0: no bound.
  int totalSeconds = 600;
  // The reply's body: a larger one fails with transfer_errors::replyTooLarge
  // as soon as it is announced or has come this far. 0: no bound.
  std::size_t maxReplyBytes = std::size_t{256} << 20;
  // A transfer that moves fewer than lowSpeedBytesPerSecond bytes a second
  // for lowSpeedSeconds in a row fails with the time-out failure, so that a
  // server that trickles does not hold it for the whole totalSeconds.
  // Either 0: no bound.
  long lowSpeedBytesPerSecond = 1024;
  int lowSpeedSeconds = 30;
};

struct TransferRequest {
  std::string method = "GET";  // a token of letters only
  std::string url;
  std::string body;                  // sent when not empty, or always for POST
  std::vector<std::string> headers;  // "Name: value" lines, without CR or LF
  // A transfer fails with a time-out when connecting takes longer than this,
  // or when no byte goes either way for this long; 0 waits for ever.
  int timeoutSeconds = 60;
  TransferLimits limits;
  const std::atomic<bool>* cancel = nullptr;   // set to abort the transfer
  std::function<void(TransferStage)> onStage;  // called on the transfer's thread
};

struct TransferReply {
  long status = 0;     // the HTTP status code
  std::string reason;  // the status line's reason phrase ("OK")
  std::string body;    // byte for byte as received
};

// A request header line: "Name: value", no CR or LF, a non-empty name.
bool isHeaderLine(const std::string& line);

// Runs the exchange on the calling thread. A reply with any HTTP status is a
// reply; failing to get one throws platform::Failure (detail/transfer_errors.h).
TransferReply performTransfer(const TransferRequest& request);

}  // namespace templating
