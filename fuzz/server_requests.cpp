// The server's request handlers on the demo database: the first byte picks
// the exchange (value request, verification, upload check), the rest is the
// request body.
#include "fuzz_support.h"
#include "platform/failure.h"
#include "server/demo_database.h"
#include "server/read_connection.h"
#include "server/refusal.h"
#include "server/template_store.h"
#include "server/value_exchange.h"
#include "server/verification.h"

namespace {

valueserver::ReadConnection& connection() {
  static valueserver::ReadConnection* opened = [] {
    const std::string path = (fuzzing::scratch() / "demo.db").string();
    valueserver::initDemo(path);
    return new valueserver::ReadConnection(path);
  }();
  return *opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string body = fuzzing::bytesOf(data + 1, size - 1);
  try {
    switch (data[0] % 3) {
      case 0: (void)valueserver::answerValueRequest(connection(), body); break;
      case 1: (void)valueserver::answerVerification(connection(), body); break;
      default: {
        std::string why;
        (void)valueserver::isWordPackage(body, why);
      }
    }
  } catch (const valueserver::Refusal&) {
    // A 4xx reply.
  } catch (const platform::Failure&) {
    // A 500 reply.
  }
  return 0;
}
