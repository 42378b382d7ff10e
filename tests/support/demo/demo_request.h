#pragma once

// Small helpers the demo store's handlers share: replies in the current API's
// envelope, paging of searches and the server's id and date forms.
#include <QString>
#include <QStringList>
#include <vector>

#include "domain/json.h"
#include "support/fake_web_service.h"

namespace vyk::test::demo {

/// {"success": true, "data": data} with the server's Date header.
FakeReply ok(const Json& data);
/// {"success": false, "message": code} with the given status.
FakeReply refuse(const QString& code, int status = 200);
/// A search reply: the page of `rows` that `params.paging` asks for, with
/// "count" unless the search said "skipCount".
FakeReply searchReply(const std::vector<const Json*>& rows, const Json& params);
/// The current HTTP date ("Tue, 05 Mar 2024 17:30:00 GMT").
QByteArray httpDate();

/// The path below "/api/", split into decoded segments.
QStringList segmentsOf(const RecordedRequest& request);
/// The decoded value of a query item, or "" when absent.
QString queryValue(const RecordedRequest& request, const char* name);
/// A value's text form (numbers as their digits).
QString textOf(const Json& value);
/// The "equal" of a search filter entry, or "" when absent.
QString equalFilter(const Json& params, const char* key);
/// Keys turned from camelCase into snake_case, all the way down.
Json snakeKeys(const Json& value);

}  // namespace vyk::test::demo
