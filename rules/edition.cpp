/*
 * Maps the rules variable's raw value to an edition, with a warning only when a set, non-empty
 * value names neither edition.
 */
#include "rules/edition.h"

#include <string_view>

#include "rules/rules.h"

namespace gearfray::rules {

RulesChoice choose_rules(const char* environment_value) {
  if (environment_value == nullptr || *environment_value == '\0') return {kRulesEdition, {}};
  const std::string_view value(environment_value);
  if (value == "2") return {kRulesEditionSecond, {}};
  if (value == "3") return {kRulesEditionThird, {}};
  // Only an exact "2" or "3" is accepted, so values such as " 2" or "2x" land here with a warning.
  return {kRulesEdition, std::string(kRulesVariable) + "=" + environment_value +
                             " is not a rules edition (2 or 3); the match plays by edition " +
                             std::to_string(kRulesEdition)};
}

}  // namespace gearfray::rules
