// What an application lends the documents it opens: the number conventions
// and the user's settings their fields are calculated with.
#pragma once

#include "word/number_conventions.h"
#include "word/user_settings.h"

namespace word::detail {

struct Conventions {
  NumberConventions numbers;
  UserSettings user = UserSettings::fromSystem();
};

}  // namespace word::detail
