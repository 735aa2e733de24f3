// The template upload: the picked file's bytes posted in the background,
// and the transfer's failure reported when its state event arrives.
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

}  // namespace

void vezezivaz::Command3_Click() {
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
        if (State != templating::InternetTransfer::icError) return;
        tell("error code " + std::to_string(inet1_.ResponseCode()) + " : " + inet1_.ResponseInfo());
      },
      platform::composer("error in Inet1_StateChanged : "));
}

}  // namespace analyser
