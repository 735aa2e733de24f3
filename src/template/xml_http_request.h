// The XML HTTP request object: one synchronous HTTP exchange whose reply is
// also offered parsed as XML.
//
//   XmlHttpRequest request;
//   request.open("POST", host + "/ValueReader");
//   request.setRequestHeader("Content-Type", "text/xml");
//   request.send(requestText);
//   if (request.readyState() == 4) use(request.responseXML());
//
// Failures are platform::Failure; a transfer that gets no reply throws with
// the numbers of detail/transfer_errors.h (unreachable, name not resolved, time-out,
// connection reset) and leaves readyState at 1. Requests follow the rules of
// transfer_request.h (no credentials, cookies, redirects or proxy).
#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "template/transfer_request.h"

namespace templating {

class XmlHttpRequest {
 public:
  enum ReadyState { uninitialized = 0, loading = 1, completed = 4 };

  // Starts a new request, forgetting the previous one's headers and reply.
  // Only synchronous requests exist here: `async` true fails (number 5).
  void open(const std::string& method, const std::string& url, bool async = false);
  // Only between open and send; a name or value holding CR or LF fails.
  void setRequestHeader(const std::string& name, const std::string& value);
  // Sends `body` and returns once the whole reply is in.
  void send(const std::string& body = {});

  // 0 before open, 1 from open until a reply has arrived, then 4 whatever
  // the HTTP status.
  int readyState() const { return readyState_; }
  long status() const { return status_; }
  const std::string& statusText() const { return statusText_; }
  const std::string& responseText() const { return responseText_; }
  // The reply parsed as XML, every node kept (a declaration included); empty
  // when the reply does not parse. Parsed at the first call, so that a caller
  // that parses responseText() itself pays for one parse only.
  const pugi::xml_document& responseXML() const;

  // No byte for this long (connecting or receiving) fails with a time-out.
  void setTimeout(int seconds) { timeoutSeconds_ = seconds; }
  // The whole transfer's time and the reply's size (transfer_request.h).
  void setLimits(const TransferLimits& limits) { limits_ = limits; }

 private:
  std::string method_;
  std::string url_;
  std::vector<std::string> headers_;
  int timeoutSeconds_ = 60;
  TransferLimits limits_;
  int readyState_ = uninitialized;
  long status_ = 0;
  std::string statusText_;
  std::string responseText_;
  mutable bool responseParsed_ = false;
  mutable pugi::xml_document responseXML_;
};

}  // namespace templating
