// Bitmap 204: the company logo of the about page, 300 x 85 pixels in 256
// colours, drawn by the program (no image file to ship).
#pragma once

#include <QImage>

namespace vexil::str::ui {

QImage companyLogo();

}  // namespace vexil::str::ui
