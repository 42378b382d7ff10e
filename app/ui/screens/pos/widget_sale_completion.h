#pragma once

namespace vyk {}  // namespace vyk
