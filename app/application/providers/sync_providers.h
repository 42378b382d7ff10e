#pragma once

#include <memory>

#include "application/container/cell.h"

namespace vyk {

class CustomerUploader;
class SyncEngine;

/// The upload of customers made on this terminal; none while the back end
/// offers no customer upload gateway.
extern const Cell<std::shared_ptr<CustomerUploader>> customerUploaderProvider;

/// The upload queue engine: rebuilt when the session, the database, a gateway
/// or the customer uploader changes; started at once while a session exists;
/// stopped when it goes. None while the upload gateways are not wired. A drain
/// of a replaced engine finishes on its own.
extern const Cell<std::shared_ptr<SyncEngine>> syncEngineProvider;

}  // namespace vyk
