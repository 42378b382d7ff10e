/*
 * Reads the person at the counter from a JSON object, leaving list clean-up to the shared text
 * list helper.
 */
#include "domain/counter/counter_operator.h"

#include <nlohmann/json.hpp>

#include "domain/json.h"

namespace vyk {

CounterOperator CounterOperator::fromJson(const Json& map) {
    CounterOperator person;
    person.userId = json::textOr(json::member(map, "user_id")).trimmed();
    person.userName = json::textOr(json::member(map, "user_name")).trimmed();
    person.fullName = json::textOr(json::member(map, "full_name")).trimmed();
    person.roleNames = counterTextList(json::member(map, "role_names"));
    // The keys go into a set, so a repeated key counts once and order is lost.
    for (const QString& key : counterTextList(json::member(map, "counter"))) person.keys.insert(key);
    return person;
}

}  // namespace vyk
