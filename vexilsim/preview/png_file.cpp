/*
 * Wraps the caller's pixels in a QImage without copying them and has Qt encode the PNG; the vector
 * must hold width x height entries.
 */
#include "vexilsim/preview/png_file.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

namespace vexil::sim {

bool writePng(const std::filesystem::path& file, const std::vector<std::uint32_t>& pixels, int width, int height) {
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, static_cast<qsizetype>(width) * 4,
                       QImage::Format_RGB32);
    return image.save(QFile::decodeName(QByteArray::fromStdString(file.string())), "PNG");
}

}  // namespace vexil::sim
