// Where the analyser keeps its settings (the value server's `host`): this
// name under the user's configuration folder, over the same name under the
// site's folders (platform/site_settings.h).
#pragma once

namespace analyser {

inline constexpr const char* kAnalyserSettings = "vezezivaz/properties";

}  // namespace analyser
