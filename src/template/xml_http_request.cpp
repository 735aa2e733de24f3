/*
 * Wraps performTransfer in an object with states: open clears the old reply and allows headers and
 * send, and send stores the new reply, which responseXML parses on demand.
 */
#include "template/xml_http_request.h"

#include "platform/failure.h"
#include "template/transfer_request.h"
#include "template/xml_text.h"

namespace templating {

void XmlHttpRequest::open(const std::string& method, const std::string& url, bool async) {
  // Tested before anything changes, so a refused open leaves the previous reply readable.
  if (async) throw platform::errors::invalidArgument("asynchronous requests are not supported");
  method_ = method;
  url_ = url;
  headers_.clear();
  status_ = 0;
  statusText_.clear();
  responseText_.clear();
  responseXML_.reset();
  // Must be cleared along with the document, or responseXML would go on returning the emptied one.
  responseParsed_ = false;
  readyState_ = loading;
}

void XmlHttpRequest::setRequestHeader(const std::string& name, const std::string& value) {
  if (readyState_ != loading) throw platform::errors::invalidArgument("setRequestHeader needs an open request");
  if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
      value.find_first_of("\r\n") != std::string::npos) {
    throw platform::errors::invalidArgument("request header \"" + name + "\"");
  }
  headers_.push_back(name + ": " + value);
}

void XmlHttpRequest::send(const std::string& body) {
  if (readyState_ != loading) throw platform::errors::invalidArgument("send needs an open request");
  TransferRequest request;
  request.method = method_;
  request.url = url_;
  request.body = body;
  request.headers = headers_;
  request.timeoutSeconds = timeoutSeconds_;
  request.limits = limits_;
  // If this throws, the state stays at loading and the headers are kept, so send may be called
  // again.
  TransferReply reply = performTransfer(request);
  status_ = reply.status;
  statusText_ = std::move(reply.reason);
  responseText_ = std::move(reply.body);
  readyState_ = completed;
}

const pugi::xml_document& XmlHttpRequest::responseXML() const {
  if (readyState_ == completed && !responseParsed_) {
    loadXml(responseXML_, responseText_);
    // Set even when parsing failed, so a bad reply is not parsed again at each call.
    responseParsed_ = true;
  }
  return responseXML_;
}

}  // namespace templating
