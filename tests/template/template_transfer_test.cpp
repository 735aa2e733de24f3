// The transfer components against small raw-socket peers on 127.0.0.1: a
// canned reply (recording the request), one that stalls, one that resets.
#include <chrono>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "failure_of.h"
#include "raw_peer.h"

#include "platform/failure.h"
#include "platform/message_pump.h"
#include "template/detail/transfer_errors.h"
#include "template/internet_transfer.h"
#include "template/server_answer.h"
#include "template/url.h"
#include "template/xml_http_request.h"

namespace {

using templating::InternetTransfer;
using templating::XmlHttpRequest;
using testing::HasSubstr;
using testsupport::Behaviour;
using testsupport::closedPort;
using testsupport::httpReply;
using testsupport::RawPeer;
namespace errors = templating::transfer_errors;

// Pumps the owner's messages until the transfer has ended.
std::vector<int> pumpUntilDone(InternetTransfer& transfer, std::vector<int>& states) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (transfer.StillExecuting() && std::chrono::steady_clock::now() < deadline) {
    platform::pumpMessages();
    platform::sleepMilliseconds(1);
  }
  return states;
}

using testsupport::failureOf;

TEST(QueryValueEncoding, KeepsUnreservedAndEncodesEveryOtherUtf8Byte) {
  struct Case {
    std::string value, encoded;
  } cases[] = {
      {"0000000000000123", "0000000000000123"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a&b=c", "a%26b%3Dc"},
      {"x#y?z", "x%23y%3Fz"},
      {"two words", "two%20words"},
      {"é", "%C3%A9"},
      {"100%/+", "100%25%2F%2B"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(templating::encodeQueryValue(c.value), c.encoded) << c.value;
}

TEST(ServerAnswer, NamesAStatusOutsideTwoHundredsAndNothingElse) {
  EXPECT_EQ(templating::serverAnswerSuffix(404, "Not Found"), " (the server answered 404 Not Found)");
  EXPECT_EQ(templating::serverAnswerSuffix(500, ""), " (the server answered 500)");
  EXPECT_EQ(templating::serverAnswerSuffix(200, "OK"), "");
  EXPECT_EQ(templating::serverAnswerSuffix(204, ""), "");
}

TEST(XmlHttpRequestExchange, SendsOnlyTheCallersHeadersAndParsesTheReply) {
  RawPeer peer(Behaviour::Reply, httpReply("200 OK", "<object><field name=\"a\" value=\"1\"/></object>",
                                           "Set-Cookie: session=1\r\nContent-Type: text/xml\r\n"));
  XmlHttpRequest request;
  EXPECT_EQ(request.readyState(), 0);
  request.open("POST", peer.url("/ValueReader"));
  EXPECT_EQ(request.readyState(), 1);
  request.setRequestHeader("Content-Type", "text/xml");
  request.send("<object name=\"Order\" id=\"1\"/>");

  EXPECT_EQ(request.readyState(), 4);
  EXPECT_EQ(request.status(), 200);
  EXPECT_EQ(request.statusText(), "OK");
  EXPECT_EQ(std::string(request.responseXML().first_child().name()), "object");
  std::string sent = peer.request();
  EXPECT_THAT(sent, testing::StartsWith("POST /ValueReader HTTP/1.1\r\n"));
  EXPECT_THAT(sent, HasSubstr("\r\nContent-Type: text/xml\r\n"));
  EXPECT_THAT(sent, testing::EndsWith("\r\n\r\n<object name=\"Order\" id=\"1\"/>"));
  for (const char* absent : {"Accept:", "Expect:", "Cookie:", "Authorization:", "User-Agent:"}) {
    EXPECT_THAT(sent, testing::Not(HasSubstr(absent))) << sent;
  }
}

TEST(XmlHttpRequestExchange, PostWithoutHeadersCarriesNoContentType) {
  RawPeer peer(Behaviour::Reply, httpReply("200 OK", "<dataBase/>"));
  XmlHttpRequest request;
  request.open("POST", peer.url("/ValueParser"));
  request.send("<dataBase radical=\"ORD\"/>");
  EXPECT_THAT(peer.request(), testing::Not(HasSubstr("Content-Type")));
}

TEST(XmlHttpRequestExchange, AnyHttpStatusIsAReplyAndAnUnparsableBodyGivesAnEmptyDocument) {
  struct Case {
    std::string status, body;
    bool parses;
  } cases[] = {
      {"500 Internal Server Error", "<html><body>Server error<br></body></html>", false},
      {"404 Not Found", "Unknown template", false},
      {"200 OK", "not xml at all", false},
      {"200 OK", "", false},
      {"200 OK", "<?xml version=\"1.0\"?><object/>", true},
  };
  for (const auto& c : cases) {
    RawPeer peer(Behaviour::Reply, httpReply(c.status, c.body));
    XmlHttpRequest request;
    request.open("POST", peer.url());
    request.send("<object/>");
    EXPECT_EQ(request.readyState(), 4) << c.status;
    EXPECT_EQ(request.status(), std::stol(c.status)) << c.status;
    EXPECT_EQ(request.responseText(), c.body);
    EXPECT_EQ(static_cast<bool>(request.responseXML().first_child()), c.parses) << c.body;
  }
}

TEST(XmlHttpRequestExchange, ARedirectIsNotFollowed) {
  RawPeer peer(Behaviour::Reply, httpReply("302 Found", "moved", "Location: http://127.0.0.2:1/elsewhere\r\n"));
  XmlHttpRequest request;
  request.open("GET", peer.url());
  request.send();
  EXPECT_EQ(request.status(), 302);
  EXPECT_EQ(request.responseText(), "moved");
}

TEST(XmlHttpRequestExchange, RefusesMisuse) {
  XmlHttpRequest request;
  EXPECT_EQ(failureOf([&] { request.send("x"); }).number(), 5);
  EXPECT_EQ(failureOf([&] { request.setRequestHeader("A", "b"); }).number(), 5);
  EXPECT_EQ(failureOf([&] { request.open("POST", "http://127.0.0.1:1/", true); }).number(), 5);
  request.open("POST", "http://127.0.0.1:1/");
  EXPECT_EQ(failureOf([&] { request.setRequestHeader("X-A", "b\r\nInjected: yes"); }).number(), 5);
  EXPECT_EQ(failureOf([&] { request.setRequestHeader("Bad:Name", "b"); }).number(), 5);
}

struct TransportCase {
  const char* name;
  std::function<std::string()> url;  // made once the peers exist
  std::int32_t number;
  const char* cause;
};

TEST(TransferFailures, NameTheCauseAndTheUrlWithTheWinInetNumbers) {
  RawPeer stall(Behaviour::Stall);
  RawPeer reset(Behaviour::Reset);
  RawPeer empty(Behaviour::Reply, "");
  int closed = closedPort();
  TransportCase cases[] = {
      {"unreachable", [&] { return "http://127.0.0.1:" + std::to_string(closed) + "/x"; }, errors::cannotConnect,
       "could not be established"},
      {"name not resolved", [] { return std::string("http://nohost.invalid/x"); }, errors::nameNotResolved,
       "could not be resolved"},
      {"stalls", [&] { return stall.url("/x"); }, errors::timeout, "timed out"},
      {"resets", [&] { return reset.url("/x"); }, errors::connectionReset, "was reset"},
      {"closes without reply", [&] { return empty.url("/x"); }, errors::connectionAborted, "terminated abnormally"},
      {"not http", [] { return std::string("file:///etc/passwd"); }, errors::unrecognizedScheme, "protocol"},
  };
  for (const auto& c : cases) {
    std::string url = c.url();
    XmlHttpRequest request;
    request.setTimeout(1);
    request.open("POST", url);
    platform::Failure failure = failureOf([&] { request.send("<x/>"); });
    EXPECT_EQ(failure.number(), c.number) << c.name << ": " << failure.description();
    EXPECT_THAT(failure.description(), HasSubstr(c.cause)) << c.name;
    EXPECT_THAT(failure.description(), HasSubstr(url)) << c.name;
    EXPECT_EQ(request.readyState(), 1) << c.name;

    InternetTransfer transfer;
    transfer.RequestTimeout(1);
    EXPECT_EQ(failureOf([&] { transfer.OpenURL(url, InternetTransfer::icByteArray); }).number(), c.number) << c.name;
  }
  EXPECT_EQ(errors::cannotConnect, -2147012867);  // 0x80072EFD
}

// Peers that answer, but not as a server should.
struct FaultCase {
  const char* name;
  Behaviour behaviour;
  std::string reply;
  std::int32_t number;
  const char* cause;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class FaultyPeer : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultyPeer, FailsTheTransferWithItsCause) {
  RawPeer peer(GetParam().behaviour, GetParam().reply);
  templating::TransferLimits limits;
  limits.totalSeconds = 1;
  limits.maxReplyBytes = 1 << 20;

  XmlHttpRequest request;
  request.setTimeout(5);
  request.setLimits(limits);
  request.open("POST", peer.url("/ValueReader"));
  platform::Failure failure = failureOf([&] { request.send("<x/>"); });
  EXPECT_EQ(failure.number(), GetParam().number) << failure.description();
  EXPECT_THAT(failure.description(), HasSubstr(GetParam().cause));
  EXPECT_THAT(failure.description(), HasSubstr(peer.url("/ValueReader")));
  EXPECT_EQ(request.readyState(), 1);

  InternetTransfer transfer;
  transfer.RequestTimeout(5);
  transfer.Limits(limits);
  EXPECT_EQ(failureOf([&] { transfer.OpenURL(peer.url("/t"), InternetTransfer::icByteArray); }).number(),
            GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Peers, FaultyPeer,
                         testing::Values(FaultCase{"TrickleBeyondTheWholeTransfersLimit", Behaviour::Trickle,
                                                   httpReply("200 OK", std::string(100, 'x')), errors::timeout,
                                                   "the whole transfer took more than 1 seconds"},
                                         FaultCase{"ResetAfterTheHead", Behaviour::ResetAfterHead,
                                                   httpReply("200 OK", std::string(1000, 'x')), errors::connectionReset,
                                                   "was reset"},
                                         FaultCase{"AnnouncesABodyBeyondTheLimit", Behaviour::Reply,
                                                   "HTTP/1.1 200 OK\r\nContent-Length: 10000000000\r\n\r\nxxxx",
                                                   errors::replyTooLarge, "larger than the limit of 1048576 bytes"},
                                         FaultCase{"SendsABodyBeyondTheLimitWithoutALength", Behaviour::Flood,
                                                   "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
                                                   errors::replyTooLarge, "larger than the limit of 1048576 bytes"}),
                         [](const testing::TestParamInfo<FaultCase>& named) { return std::string(named.param.name); });

// A server sending 10 bytes a second holds neither request for its whole
// 60 s: below the lowest speed for 1 s, each ends with the time-out.
TEST(TransferLimits, ATrickleBelowTheLowestSpeedEndsTheTransfer) {
  RawPeer peer(Behaviour::Trickle, httpReply("200 OK", std::string(1000, 'x')));
  templating::TransferLimits limits;
  limits.totalSeconds = 60;
  limits.lowSpeedBytesPerSecond = 1024;
  limits.lowSpeedSeconds = 1;
  const auto start = std::chrono::steady_clock::now();

  XmlHttpRequest request;
  request.setLimits(limits);
  request.open("POST", peer.url("/ValueReader"));
  platform::Failure failure = failureOf([&] { request.send("<x/>"); });
  EXPECT_EQ(failure.number(), errors::timeout) << failure.description();
  EXPECT_THAT(failure.description(), HasSubstr("less than 1024 bytes a second for 1 seconds"));

  InternetTransfer transfer;
  transfer.Limits(limits);
  failure = failureOf([&] { transfer.OpenURL(peer.url("/t"), InternetTransfer::icByteArray); });
  EXPECT_EQ(failure.number(), errors::timeout) << failure.description();
  EXPECT_THAT(failure.description(), HasSubstr("less than 1024 bytes a second for 1 seconds"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(TransferLimits, DefaultToTenMinutesAnd256MiBAndAtLeast1KiBASecondOver30Seconds) {
  templating::TransferLimits limits;
  EXPECT_EQ(limits.totalSeconds, 600);
  EXPECT_EQ(limits.maxReplyBytes, 256u << 20);
  EXPECT_EQ(limits.lowSpeedBytesPerSecond, 1024);
  EXPECT_EQ(limits.lowSpeedSeconds, 30);
  EXPECT_EQ(InternetTransfer().Limits().totalSeconds, 600);
}

TEST(InternetTransferFetch, GivesTheBodyAsReceivedForBothDataTypes) {
  std::string bytes("PK\x03\x04\0\x01\xff rest", 12);
  RawPeer peer(Behaviour::Reply, httpReply("200 OK", bytes));
  InternetTransfer transfer;
  EXPECT_EQ(transfer.OpenURL(peer.url("/ValueReader?mid=1"), InternetTransfer::icByteArray), bytes);
  EXPECT_EQ(transfer.URL(), peer.url("/ValueReader?mid=1"));
  EXPECT_EQ(transfer.OpenURL(peer.url("/ValueParser"), InternetTransfer::icString), bytes);
  EXPECT_THAT(peer.request(), testing::StartsWith("GET /ValueParser HTTP/1.1\r\n"));

  RawPeer errorPage(Behaviour::Reply, httpReply("404 Not Found", "<html>no such template</html>"));
  EXPECT_EQ(transfer.OpenURL(errorPage.url()), "<html>no such template</html>");
  EXPECT_EQ(transfer.ResponseCode(), 404);
}

TEST(InternetTransferExecute, PostsInTheBackgroundAndReportsStatesOnTheOwnersThread) {
  RawPeer peer(Behaviour::Reply, httpReply("200 OK", "0000000000000007"));
  InternetTransfer transfer;
  std::vector<int> states;
  std::thread::id owner = std::this_thread::get_id();
  bool onOwner = true;
  bool executingAtEnd = true;
  transfer.subscribeStateChanged([&](int state) {
    states.push_back(state);
    onOwner = onOwner && std::this_thread::get_id() == owner;
    if (state == InternetTransfer::icResponseCompleted) executingAtEnd = transfer.StillExecuting();
  });
  transfer.Protocol(InternetTransfer::icHTTP);
  transfer.URL(peer.url("/UploadDocument?ObjSql=ORD"));
  std::string body("PK\x03\x04 binary \0 body", 19);
  transfer.Execute("POST", body);
  EXPECT_TRUE(transfer.StillExecuting());
  EXPECT_TRUE(states.empty());  // nothing runs before the owner pumps
  pumpUntilDone(transfer, states);

  EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 12}));
  EXPECT_TRUE(onOwner);
  EXPECT_FALSE(executingAtEnd);
  EXPECT_EQ(transfer.ResponseCode(), 200);
  EXPECT_EQ(transfer.ResponseInfo(), "OK");
  EXPECT_EQ(transfer.GetChunk(10), "0000000000");
  EXPECT_EQ(transfer.GetChunk(10, InternetTransfer::icByteArray), "000007");
  EXPECT_EQ(transfer.GetChunk(10), "");
  std::string sent = peer.request();
  EXPECT_THAT(sent, testing::StartsWith("POST /UploadDocument?ObjSql=ORD HTTP/1.1\r\n"));
  EXPECT_THAT(sent, testing::EndsWith(body));
  EXPECT_THAT(sent, testing::Not(HasSubstr("Content-Type")));
}

TEST(InternetTransferExecute, ASecondExecuteWhileRunningFailsAndATimeOutArrivesAsIcError) {
  RawPeer stall(Behaviour::Stall);
  InternetTransfer transfer;
  transfer.RequestTimeout(1);
  std::vector<int> states;
  transfer.subscribeStateChanged([&](int state) { states.push_back(state); });
  transfer.Execute(stall.url("/UploadDocument?ObjSql=ORD"), "POST", "first", "");

  platform::Failure busy = failureOf([&] { transfer.Execute("POST", "second"); });
  EXPECT_EQ(busy.number(), 35764);
  EXPECT_EQ(busy.description(), "Still executing last request");
  EXPECT_EQ(failureOf([&] { transfer.OpenURL(stall.url()); }).number(), 35764);

  pumpUntilDone(transfer, states);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), InternetTransfer::icError);
  EXPECT_EQ(transfer.ResponseCode(), errors::timeout);
  EXPECT_THAT(transfer.ResponseInfo(), HasSubstr("timed out"));
  EXPECT_FALSE(transfer.StillExecuting());
}

TEST(InternetTransferExecute, AnUnreachableServerEndsWithIcErrorAndTheNextRequestMayStart) {
  InternetTransfer transfer;
  std::vector<int> states;
  transfer.subscribeStateChanged([&](int state) { states.push_back(state); });
  transfer.Execute("http://127.0.0.1:" + std::to_string(closedPort()) + "/UploadDocument?ObjSql=ORD", "POST", "x");
  pumpUntilDone(transfer, states);
  EXPECT_EQ(states.back(), InternetTransfer::icError);
  EXPECT_EQ(transfer.ResponseCode(), errors::cannotConnect);
  EXPECT_EQ(transfer.GetChunk(100), "");

  RawPeer peer(Behaviour::Reply, httpReply("201 Created", "ok"));
  states.clear();
  transfer.Execute(peer.url(), "PUT", "again", "X-Template-Name: demo\r\nX-Other: 2\r\n");
  pumpUntilDone(transfer, states);
  EXPECT_EQ(states.back(), InternetTransfer::icResponseCompleted);
  EXPECT_EQ(transfer.ResponseCode(), 201);
  EXPECT_EQ(transfer.GetChunk(100), "ok");
  EXPECT_THAT(peer.request(), HasSubstr("\r\nX-Template-Name: demo\r\nX-Other: 2\r\n"));
}

TEST(InternetTransferExecute, RefusesUnknownOperationsAndBadHeaders) {
  InternetTransfer transfer;
  EXPECT_EQ(failureOf([&] { transfer.Execute("http://127.0.0.1:1/", "DELETE", ""); }).number(), 5);
  EXPECT_EQ(failureOf([&] { transfer.Execute("http://127.0.0.1:1/", "POST", "", "no colon"); }).number(), 5);
  EXPECT_EQ(failureOf([&] { transfer.OpenURL("http://127.0.0.1:1/", 7); }).number(), 5);
  EXPECT_FALSE(transfer.StillExecuting());
}

TEST(InternetTransferExecute, DestroyingTheControlCancelsItsRequestAndDropsItsEvents) {
  RawPeer stall(Behaviour::Stall);
  std::vector<int> states;
  auto start = std::chrono::steady_clock::now();
  {
    InternetTransfer transfer;  // default time-out: 60 s
    transfer.subscribeStateChanged([&](int state) { states.push_back(state); });
    transfer.Execute(stall.url(), "POST", "x");
    platform::sleepMilliseconds(100);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  platform::pumpMessages();
  EXPECT_TRUE(states.empty());
}

}  // namespace
