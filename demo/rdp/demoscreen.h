#pragma once

#include <QColor>

namespace vqts::demo {

// The background of the demo server's screen, a colour no desktop has by
// chance: a client that draws it shows the demo session.
inline constexpr QColor ScreenBackground{0x1f, 0x7a, 0x5c};

} // namespace vqts::demo
