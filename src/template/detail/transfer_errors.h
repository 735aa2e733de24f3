// The failures of the HTTP transfers (InternetTransfer, XmlHttpRequest).
//
// Numbers follow the Windows transfer components: the WinINet error code
// carried as an HRESULT (0x80070000 | code), which reads as a negative
// 32-bit number, e.g. "cannot connect" 12029 is -2147012867 (0x80072EFD).
// The description names the cause and the URL, then libcurl's own code and
// text in parentheses.
#pragma once

#include <cstdint>

namespace templating::transfer_errors {

constexpr std::int32_t fromWinInet(std::uint32_t code) { return static_cast<std::int32_t>(0x80070000u | code); }

inline constexpr std::int32_t timeout = fromWinInet(12002);
inline constexpr std::int32_t internalError = fromWinInet(12004);
inline constexpr std::int32_t invalidUrl = fromWinInet(12005);
inline constexpr std::int32_t unrecognizedScheme = fromWinInet(12006);
inline constexpr std::int32_t nameNotResolved = fromWinInet(12007);
inline constexpr std::int32_t operationCancelled = fromWinInet(12017);
inline constexpr std::int32_t cannotConnect = fromWinInet(12029);
inline constexpr std::int32_t connectionAborted = fromWinInet(12030);
inline constexpr std::int32_t connectionReset = fromWinInet(12031);
inline constexpr std::int32_t invalidServerResponse = fromWinInet(12152);

// A reply larger than the transfer's limit: the system's "not enough
// storage" (0x8007000E), which the Windows components give for a reply that
// does not fit.
inline constexpr std::int32_t replyTooLarge = fromWinInet(0x000E);

// The transfer control's own refusal of a request while one is running.
inline constexpr std::int32_t stillExecuting = 35764;

}  // namespace templating::transfer_errors
