/*
 * Collects every PNG in the icon's resource folder into one QIcon; a folder that does not exist
 * lists no files, so the icon stays null.
 */
#include "platform/qt/window_icon.h"

#include <QDir>
#include <QString>

namespace vexil {

QIcon windowIcon(std::string_view name) {
    const QDir folder(QStringLiteral(":/vexil/window-icons/") +
                      QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    QIcon icon;
    for (const QString& file : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
        icon.addFile(folder.filePath(file));
    return icon;
}

}  // namespace vexil
