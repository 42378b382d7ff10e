#pragma once

namespace vyk::build_info {

// Fixed when the application is built (see build_info.cpp.in); any may be empty.
extern const char* const version;
extern const char* const buildNumber;
/// Short source revision.
extern const char* const buildId;

}  // namespace vyk::build_info
