#pragma once

namespace vyk::build_info {

// Fixed when the application is built (see build_info.cpp.in); any may be empty.
extern const char* const version;
extern const char* const buildNumber;
/// Short source revision.
extern const char* const buildId;
/// The day the build was made, "dd/MM/yyyy" (SOURCE_DATE_EPOCH when set).
extern const char* const buildDate;
/// The support telephone number of this deployment.
extern const char* const supportHotline;
/// The support-chat service's address (https).
extern const char* const supportChatBaseUrl;

}  // namespace vyk::build_info
