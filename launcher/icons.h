#pragma once

#include <QPixmap>

namespace vqts::icons {

// The launcher's pictures, 32 x 32 pixels, drawn here.
// A monitor showing two linked network nodes: the window's icon and Image1.
QPixmap remoteDesktop();
// The same monitor with a green arrow going in: the picture of "&CONECTAR".
QPixmap connect();

} // namespace vqts::icons
