// The template upload: the picked file's bytes posted in the background,
// and the transfer's outcome reported when its last state event arrives.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analyser/vezezivaz.h"
#include "template/url.h"

namespace analyser {

namespace {

std::string fileBytes(const std::string& path, platform::Step& at) {
  at(5);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) throw platform::errors::fileNotFound(path);
  if (!std::filesystem::is_regular_file(status)) throw platform::Failure(75, "Path/File access error (" + path + ")");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw platform::Failure(75, "Path/File access error (" + path + ")");
  at(6);
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) throw platform::Failure(57, "Device I/O error (" + path + ")");
  at(10);
  return bytes;
}

// The server's reply up to its first line break.
std::string firstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

// The whole body of the transfer's reply.
std::string replyBody(templating::InternetTransfer& transfer) {
  std::string body;
  for (std::string chunk; !(chunk = transfer.GetChunk(std::size_t{1} << 16)).empty();) body += chunk;
  return body;
}

}  // namespace

void vezezivaz::Command3_Click() {
  storedTemplate_.reset();
  const bool started = trap_.run(
      [&](platform::Step& at) {
        at(1);
        container_.setMousePointer(platform::MousePointer::Hourglass);
        at(3);
        const std::string buffer = fileBytes(dialog_.FileName(), at);
        at(11);
        inet1_.Protocol(templating::InternetTransfer::icHTTP);
        at(13);
        inet1_.URL(host_ + "/UploadDocument?ObjSql=" + templating::encodeQueryValue(tableRadical_));
        at(15);
        inet1_.Execute("POST", buffer);
        at(17);
        container_.setMousePointer(platform::MousePointer::Default);
        at(18);
        tell("end upload" + std::to_string(inet1_.ResponseCode()) + " : " + inet1_.ResponseInfo());
      },
      platform::composer("error in Command3_Click : ", "\r\nLigne : {L}"));
  if (!started) container_.setMousePointer(platform::MousePointer::Default);
}

void vezezivaz::Inet1_StateChanged(int State) {
  trap_.run(
      [&](platform::Step&) {
        if (State == templating::InternetTransfer::icError) return tellTransferError(inet1_.ResponseInfo());
        if (State == templating::InternetTransfer::icResponseCompleted) tellUploadOutcome();
      },
      platform::composer("error in Inet1_StateChanged : "));
}

void vezezivaz::tellTransferError(const std::string& info) {
  tell("error code " + std::to_string(inet1_.ResponseCode()) + " : " + info);
}

// A status of 400 or more is the server's refusal, with its reason phrase
// and the first line of its text; any other reply stored the file, and the
// server names what it stored in its reply's first line.
void vezezivaz::tellUploadOutcome() {
  const std::string reply = firstLine(replyBody(inet1_));
  if (inet1_.ResponseCode() >= 400) {
    return tellTransferError(inet1_.ResponseInfo() + (reply.empty() ? "" : " : " + reply));
  }
  storedTemplate_ = reply;
  tell("file stored in the server : " + reply);
}

}  // namespace analyser
