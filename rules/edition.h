// The rules edition a match is played by: GEARFRAY_RULES=2 plays the second
// edition's world, GEARFRAY_RULES=3 or none the third's, the default.
#ifndef GEARFRAY_RULES_EDITION_H
#define GEARFRAY_RULES_EDITION_H

#include <string>

#include "rules/rules.h"

namespace gearfray::rules {

inline constexpr const char* kRulesVariable = "GEARFRAY_RULES";

struct RulesChoice {
  int edition = kRulesEdition;
  std::string warning;  // GEARFRAY_RULES was set but named no edition
};

// The edition from GEARFRAY_RULES's value (null when it is not set): "2"
// or "3"; anything else gives a warning and the default.
RulesChoice choose_rules(const char* environment_value);

}  // namespace gearfray::rules

#endif
