// The analyser's reading of the server's verification reply: the input is
// the reply body that a raw peer returns to "Start verification" on a small
// template; the control reads it into its lists of good and bad keywords.
#include "analyser/common_dialog.h"
#include "analyser/headless_surface.h"
#include "analyser/vezezivaz.h"
#include "fuzz_support.h"
#include "platform/container.h"
#include "platform/message_box.h"
#include "raw_peer.h"
#include "recording_message_box.h"

namespace {

const std::string& templatePath() {
  static const std::string path = [] {
    const auto file = fuzzing::scratch() / "template.docx";
    testsupport::writeDocx(file,
                           testsupport::p("$$Order:Number$$ $$multival(Client:Phone,Client:Fax,\", \")$$") +
                               testsupport::p("$$table condition=\"Line:Order=Order:Id\"$$ $$Line:Qty$$ $$fin$$"));
    return file.string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testsupport::RawPeer peer(testsupport::Behaviour::Reply);
  peer.answerFromNowOn({testsupport::Behaviour::Reply,
                        testsupport::httpReply("200 OK", fuzzing::bytesOf(data, size), "Content-Type: text/xml\r\n")});
  testsupport::RecordingMessageBox box;
  platform::HeadlessContainer container;
  analyser::HeadlessSurface surface;
  analyser::ScriptedDialog dialog;
  analyser::vezezivaz control{box, container, surface, dialog};
  control.InitProperties();
  control.host(peer.url(""));
  control.tableRadical("ORD");
  dialog.FileName(templatePath());
  control.Command2_Click();
  return 0;
}
