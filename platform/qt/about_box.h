// The layout that every program's About box shares: the program's icon at
// the top left, its texts beside it, one OK button below that accepts the
// box, and the box exactly as large as its contents.
#pragma once

#include <QDialog>
#include <QLayout>
#include <QWidget>

namespace vexil {

/// Lays `icon` and `texts` out in `dialog` as above, `iconGap` pixels
/// between the icon and the texts. `dialog` takes both over.
void layOutAboutBox(QDialog& dialog, QWidget* icon, QLayout* texts, int iconGap);

}  // namespace vexil
