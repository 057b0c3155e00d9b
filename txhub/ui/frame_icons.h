// The Communications Manager's own icons, drawn from shapes at each scale
// (16 x 15 at 1x, 32 x 30 at 2x for the tool bar), so they stay crisp on
// every screen.
#pragma once

#include <QIcon>

namespace vexil::txhub {

enum class ToolIcon { View, Remove, About };

QIcon toolIcon(ToolIcon which);
/// The application's icon: a small sign face with lit dots.
QIcon appIcon();

}  // namespace vexil::txhub
