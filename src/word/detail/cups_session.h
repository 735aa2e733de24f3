// A connection to the user's CUPS server, and the lookups of destinations
// that printing and the printer choice share.
#pragma once

#include <cups/cups.h>

#include "word/detail/cups_library.h"

#include <memory>
#include <string>

namespace word::detail {

// Destinations as libcups gives them, freed with the object.
class DestinationList {
 public:
  DestinationList(int count, cups_dest_t* dests) : count_(count), dests_(dests) {}
  ~DestinationList() { cups().cupsFreeDests(count_, dests_); }
  DestinationList(const DestinationList&) = delete;
  DestinationList& operator=(const DestinationList&) = delete;

  int size() const { return count_; }
  cups_dest_t* begin() const { return dests_; }
  cups_dest_t* end() const { return dests_ + count_; }

 private:
  int count_;
  cups_dest_t* dests_;
};

class CupsSession {
 public:
  // Connects to the server libcups chooses for the user; throws failure
  // 4198 naming the server when none answers.
  CupsSession();
  ~CupsSession();
  CupsSession(const CupsSession&) = delete;
  CupsSession& operator=(const CupsSession&) = delete;

  http_t* http() const { return http_; }
  // "host:port", or the local socket's path.
  const std::string& server() const { return server_; }

  // Every destination, with the user's lpoptions applied.
  DestinationList destinations() const;
  // The destination named `name` ("name" or "name/instance"), or the user's
  // default destination when `name` is empty. Throws 4198 when there is no
  // destination at all, none of that name, or no default.
  std::shared_ptr<cups_dest_t> find(const std::string& name) const;

 private:
  std::string server_;
  http_t* http_ = nullptr;
};

}  // namespace word::detail
