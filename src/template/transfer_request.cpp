/*
 * Runs one blocking HTTP exchange on a libcurl easy handle. performTransfer checks the method and
 * the header lines, sets limits and callbacks on the handle, and turns the outcome into a
 * TransferReply or a thrown failure. During easy_perform the callbacks share one Exchange: they
 * gather the reply, report stages and stop the transfer through their return values. libcurl then
 * tells only that a callback stopped it, so Exchange also keeps the reason, which has to be looked
 * at before error codes are translated in general.
 */
#include "template/transfer_request.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "platform/failure.h"
#include "template/detail/curl_library.h"
#include "template/detail/transfer_errors.h"

namespace templating {

namespace {

using detail::libcurl;

// Has to run before the first easy_init; call_once keeps two threads making their first transfer
// together from initialising the library twice.
void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { libcurl().global_init(CURL_GLOBAL_DEFAULT); });
}

struct Cause {
  std::int32_t number;
  const char* text;
};

// Several curl codes share one failure number. Codes not listed end as internalError, so a size
// overrun has to be caught before this is asked.
Cause causeOf(CURLcode code) {
  namespace e = transfer_errors;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return {e::nameNotResolved, "The server name or address could not be resolved"};
    case CURLE_COULDNT_CONNECT: return {e::cannotConnect, "A connection with the server could not be established"};
    case CURLE_OPERATION_TIMEDOUT: return {e::timeout, "The operation timed out"};
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return {e::connectionReset, "The connection with the server was reset"};
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return {e::connectionAborted, "The connection with the server was terminated abnormally"};
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_BAD_CONTENT_ENCODING:
      return {e::invalidServerResponse, "The server returned an invalid or unrecognized response"};
    case CURLE_UNSUPPORTED_PROTOCOL: return {e::unrecognizedScheme, "The URL does not use a recognized protocol"};
    case CURLE_URL_MALFORMAT: return {e::invalidUrl, "The URL is invalid"};
    case CURLE_ABORTED_BY_CALLBACK: return {e::operationCancelled, "The operation was canceled"};
    default: return {e::internalError, "An internal error occurred in the transfer"};
  }
}

// A null or empty detail falls back to libcurl's general text for the code. A stall of 60 seconds
// reads "The operation timed out (URL; curl 28: no data for 60 seconds)".
platform::Failure transferFailure(CURLcode code, const std::string& url, const char* detail) {
  Cause cause = causeOf(code);
  std::string curlText = detail && *detail ? detail : libcurl().easy_strerror(code);
  return platform::Failure(cause.number, std::string(cause.text) + " (" + url + "; curl " +
                                             std::to_string(static_cast<int>(code)) + ": " + curlText + ")");
}

// Plain ASCII ranges, independent of the locale. Blanks and line breaks are refused, so the method
// cannot spill into the rest of the request line.
bool isToken(const std::string& method) {
  if (method.empty()) return false;
  for (char c : method) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// The size test comes first so that the index stays inside the line. With "Content-Type", the line
// "content-type: text/xml" matches, while "Content-Type-X: 1" does not, having "-" at index 12
// where the colon must be.
bool namesHeader(const std::string& line, const std::string& name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  return libcurl().strnequal(line.c_str(), name.c_str(), name.size()) != 0;
}

using Clock = std::chrono::steady_clock;

// State of one exchange, reached from libcurl's callbacks.
struct Exchange {
  // A reference, so the request must outlive the exchange.
  const TransferRequest& request;
  TransferReply reply;
  bool receiving = false;
  // libcurl's own low-speed check averages over several seconds, so a
  // small request body delays it; the stall is timed here instead.
  curl_off_t bytesSeen = 0;
  // The silence clock starts here, before the transfer, so resolving and connecting count as
  // silence too.
  Clock::time_point lastActivity = Clock::now();
  bool stalled = false;
  bool tooLarge = false;

  void stage(TransferStage stage) const {
    if (request.onStage) request.onStage(stage);
  }
};

// A body that grows beyond the limit stops the transfer (a short count
// makes libcurl fail it).
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t limit = exchange->request.limits.maxReplyBytes;
  // With a limit of 1000 and 900 bytes held, a chunk of 200 makes 1100 and is refused whole;
  // reaching exactly 1000 still passes.
  if (limit > 0 && exchange->reply.body.size() + size * count > limit) {
    // libcurl will report only a write error, so this flag is what lets performTransfer name the
    // size as the cause.
    exchange->tooLarge = true;
    return 0;
  }
  exchange->reply.body.append(data, size * count);
  return size * count;
}

// Keeps the reason phrase of the last status line (a "100 Continue" comes
// before the final one).
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  // Header lines arrive one per call; the flag makes Receiving go out once, at the first of them.
  if (!exchange->receiving) {
    exchange->receiving = true;
    exchange->stage(TransferStage::Receiving);
  }
  // The data is not NUL-terminated, so the length has to be given.
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    // The reason follows the second blank: in "HTTP/1.1 404 Not Found" the blanks are at 8 and 12,
    // so the text from 13 on is kept. A status line without a second blank leaves the reason
    // empty.
    std::size_t code = line.find(' ');
    std::size_t reason = code == std::string::npos ? std::string::npos : line.find(' ', code + 1);
    exchange->reply.reason = reason == std::string::npos ? "" : line.substr(reason + 1);
    while (!exchange->reply.reason.empty() &&
           (exchange->reply.reason.back() == '\r' || exchange->reply.reason.back() == '\n')) {
      exchange->reply.reason.pop_back();
    }
  }
  return size * count;
}

// Called for each address libcurl tries, so Connecting may be reported more than once. A failed
// socket() gives -1, which libcurl takes as its bad-socket value.
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
  static_cast<Exchange*>(user)->stage(TransferStage::Connecting);
  return socket(address->family, address->socktype, address->protocol);
}

// libcurl calls this once the connection is up and before the request goes out.
int onConnected(void* user, char*, char*, int, int) {
  static_cast<Exchange*>(user)->stage(TransferStage::Connected);
  return CURL_PREREQFUNC_OK;
}

// A non-zero result aborts the transfer. A cancel and a stall give the same curl code, and only
// the stalled flag tells them apart. libcurl also calls this while nothing moves, which is what
// lets silence be noticed.
int onProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto* exchange = static_cast<Exchange*>(user);
  const auto* cancel = exchange->request.cancel;
  if (cancel && cancel->load()) return 1;
  // Movement in either direction restarts the clock. With a limit of 60 and the last change at
  // second 10, the first call from second 70 on aborts.
  if (received + sent != exchange->bytesSeen) {
    exchange->bytesSeen = received + sent;
    exchange->lastActivity = Clock::now();
    return 0;
  }
  int limit = exchange->request.timeoutSeconds;
  exchange->stalled = limit > 0 && Clock::now() - exchange->lastActivity >= std::chrono::seconds(limit);
  return exchange->stalled ? 1 : 0;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { libcurl().easy_cleanup(curl); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { libcurl().slist_free_all(list); }
};

// Returns the head to keep: libcurl makes a new one for a null list and otherwise returns the head
// it was given.
curl_slist* append(curl_slist* list, const std::string& line) {
  curl_slist* grown = libcurl().slist_append(list, line.c_str());
  if (!grown) throw platform::errors::outOfMemory();
  return grown;
}

// The caller's headers, and empty values that stop libcurl adding its own.
std::unique_ptr<curl_slist, SlistDeleter> headerList(const TransferRequest& request) {
  std::unique_ptr<curl_slist, SlistDeleter> list;
  bool contentType = false;
  for (const auto& line : request.headers) {
    if (!isHeaderLine(line)) {
      throw platform::errors::invalidArgument("request header \"" + line + "\"");
    }
    contentType = contentType || namesHeader(line, "Content-Type");
    // The list is released first because appending usually returns the same head, and reset would
    // then free the list just extended.
    list.reset(append(list.release(), line));
  }
  for (const char* suppressed : {"Accept:", "Expect:"}) list.reset(append(list.release(), suppressed));
  if (!contentType) list.reset(append(list.release(), "Content-Type:"));
  return list;
}

void setMethod(CURL* curl, const TransferRequest& request) {
  if (request.method == "GET") {
    libcurl().easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    return;
  }
  if (request.method == "HEAD") {
    libcurl().easy_setopt(curl, CURLOPT_NOBODY, 1L);
    return;
  }
  // The custom request only replaces the method word; the body options below still make libcurl
  // send the body, as for a PUT.
  if (request.method != "POST") libcurl().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method == "POST" || !request.body.empty()) {
    // libcurl does not copy these bytes, so the request has to live until the transfer ends. The
    // explicit size lets the body hold NUL bytes.
    libcurl().easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    libcurl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
}

void setSafety(CURL* curl) {
  // Without this libcurl may use signals for time-outs, which does not suit a program with several
  // threads.
  libcurl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  libcurl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  libcurl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  libcurl().easy_setopt(curl, CURLOPT_PROXY, "");
  libcurl().easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
}

bool lowSpeedBounded(const TransferRequest& request) {
  return request.limits.lowSpeedBytesPerSecond > 0 && request.limits.lowSpeedSeconds > 0;
}

// The casts matter: easy_setopt takes variable arguments and reads these options as long, so a
// plain int could be misread.
void setTimeouts(CURL* curl, const TransferRequest& request) {
  if (request.timeoutSeconds > 0) {
    libcurl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.timeoutSeconds));
  }
  if (request.limits.totalSeconds > 0) {
    libcurl().easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.limits.totalSeconds));
  }
  if (lowSpeedBounded(request)) {
    libcurl().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, request.limits.lowSpeedBytesPerSecond);
    libcurl().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.limits.lowSpeedSeconds));
  }
}

// A time-out once connected: the whole transfer's when it has lasted that
// long, else the low speed's.
std::string connectedTimeoutCause(CURL* curl, const TransferRequest& request) {
  curl_off_t elapsed = 0;
  libcurl().easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &elapsed);
  // Microseconds, widened before the multiplication because a 32-bit int would overflow from 2148
  // seconds on.
  const curl_off_t whole = static_cast<curl_off_t>(request.limits.totalSeconds) * 1'000'000;
  // A tenth of a second of tolerance: with 600 seconds, 599,950,000 microseconds count as the
  // whole time, but 45,000,000 point to low speed if that bound is set. Without a total bound the
  // caller must have made sure that the low-speed one is set.
  if (request.limits.totalSeconds > 0 && (elapsed + 100'000 >= whole || !lowSpeedBounded(request))) {
    return "the whole transfer took more than " + std::to_string(request.limits.totalSeconds) + " seconds";
  }
  return "less than " + std::to_string(request.limits.lowSpeedBytesPerSecond) + " bytes a second for " +
         std::to_string(request.limits.lowSpeedSeconds) + " seconds";
}

// An announced Content-Length beyond the limit fails before any of it comes.
void setSizeLimit(CURL* curl, const TransferRequest& request) {
  if (request.limits.maxReplyBytes > 0) {
    libcurl().easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limits.maxReplyBytes));
  }
}

// Serves both ways of finding a reply too large: the announced length, and the count kept in
// onBody.
platform::Failure tooLargeFailure(const TransferRequest& request) {
  return platform::Failure(transfer_errors::replyTooLarge, "The server's reply is larger than the limit of " +
                                                               std::to_string(request.limits.maxReplyBytes) +
                                                               " bytes (" + request.url + ")");
}

void setCallbacks(CURL* curl, Exchange& exchange) {
  libcurl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  libcurl().easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  libcurl().easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  libcurl().easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  libcurl().easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
  libcurl().easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &exchange);
  libcurl().easy_setopt(curl, CURLOPT_PREREQFUNCTION, onConnected);
  libcurl().easy_setopt(curl, CURLOPT_PREREQDATA, &exchange);
  libcurl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  libcurl().easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
  // Progress calls are off by default; without this line neither cancelling nor the stall check
  // would work.
  libcurl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace

// "Name:" passes and ":value" does not. A line break is refused because it would start another
// header.
bool isHeaderLine(const std::string& line) {
  std::size_t colon = line.find(':');
  return colon != std::string::npos && colon > 0 && line.find_first_of("\r\n") == std::string::npos;
}

TransferReply performTransfer(const TransferRequest& request) {
  if (!isToken(request.method)) throw platform::errors::invalidArgument("HTTP method \"" + request.method + "\"");
  initialiseCurlOnce();
  std::unique_ptr<CURL, CurlDeleter> curl(libcurl().easy_init());
  if (!curl) throw platform::errors::outOfMemory();
  auto headers = headerList(request);
  Exchange exchange{request, {}};
  char errorText[CURL_ERROR_SIZE] = "";

  libcurl().easy_setopt(curl.get(), CURLOPT_URL, request.url.c_str());
  libcurl().easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorText);
  libcurl().easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  setSafety(curl.get());
  setTimeouts(curl.get(), request);
  setSizeLimit(curl.get(), request);
  setMethod(curl.get(), request);
  setCallbacks(curl.get(), exchange);

  // Reported by hand, since the later stages come from callbacks inside easy_perform.
  exchange.stage(TransferStage::Resolving);
  CURLcode code = libcurl().easy_perform(curl.get());
  // Comes before the general translation, which would call a stall a cancelled operation. A real
  // cancel leaves stalled false and goes on to that translation.
  if (code == CURLE_ABORTED_BY_CALLBACK && exchange.stalled) {
    throw transferFailure(CURLE_OPERATION_TIMEDOUT, request.url,
                          ("no data for " + std::to_string(request.timeoutSeconds) + " seconds").c_str());
  }
  // The flag is tested beside the code because a stop in onBody shows up as a write error.
  if (exchange.tooLarge || code == CURLE_FILESIZE_EXCEEDED) throw tooLargeFailure(request);
  curl_off_t connectedAfter = 0;
  libcurl().easy_getinfo(curl.get(), CURLINFO_CONNECT_TIME_T, &connectedAfter);
  // A connect time of 0 means no connection was made, so such a time-out keeps libcurl's own text
  // below.
  if (code == CURLE_OPERATION_TIMEDOUT && connectedAfter > 0 &&
      (request.limits.totalSeconds > 0 || lowSpeedBounded(request))) {
    // Connected, so not the connection's time-out.
    throw transferFailure(code, request.url, connectedTimeoutCause(curl.get(), request).c_str());
  }
  if (code != CURLE_OK) throw transferFailure(code, request.url, errorText);
  libcurl().easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &exchange.reply.status);
  return std::move(exchange.reply);
}

}  // namespace templating
