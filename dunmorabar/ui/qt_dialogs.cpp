#include "dunmorabar/ui/qt_dialogs.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include "dunmorabar/core/bar_texts.h"

namespace vexil::dunmorabar {

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

/// What the file dialog lists under "Executable Files": folders, to go
/// through, and the files that may be run; under "All Files", everything.
/// The dialog's own permission filter cannot say this: asked for
/// executables, its model also hides every entry that is readable or
/// writable, which is every entry.
class ProgramFilesOnly final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setProgramsOnly(bool on) {
        if (on == programsOnly_) return;
        programsOnly_ = on;
        invalidateRowsFilter();
    }

    /// The file system model sorts (folders first, names as numbers read);
    /// the proxy keeps its order.
    void sort(int column, Qt::SortOrder order) override { sourceModel()->sort(column, order); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!programsOnly_) return true;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files) return true;
        const QFileInfo entry = files->fileInfo(files->index(row, 0, parent));
        return entry.isDir() || entry.isExecutable();
    }

private:
    bool programsOnly_ = false;
};

/// Runs a non-native open dialog with `filters`, the second one selected.
QString openFile(QFileDialog& dialog, const QStringList& filters) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(1));
    nameFileDialogViews(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void nameFileDialogViews(QFileDialog& dialog) {
    for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
        if (!view->accessibleName().isEmpty()) continue;
        const QString name = view->objectName();
        if (name == QLatin1String("sidebar")) view->setAccessibleName(QStringLiteral("Places"));
        else if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
            view->setAccessibleName(QStringLiteral("Files"));
    }
}

bool QtLaunchDialogs::askYesNo(std::string_view question) {
    QMessageBox box(QMessageBox::Question, qs(texts::kWindowTitle), qs(question), QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setDefaultButton(QMessageBox::Yes);
    box.setAccessibleName(qs(texts::kWindowTitle));
    box.setAccessibleDescription(qs(question));
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtLaunchDialogs::chooseProgram(const ProgramEntry& entry) {
    QFileDialog dialog(parent_, qs(texts::kChooseProgramTitle));
    dialog.setAccessibleName(qs(texts::kChooseProgramTitle));
    // "Executable Files" lists the folders and what may be run (program
    // files have no ending to filter on here); "All Files" lists everything.
    const QStringList filters = {qs(texts::kProgramFilterAll), qs(texts::kProgramFilterExecutable)};
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
    auto* programs = new ProgramFilesOnly(&dialog);
    dialog.setProxyModel(programs);
    QObject::connect(&dialog, &QFileDialog::filterSelected, programs, [programs, &filters](const QString& filter) {
        programs->setProgramsOnly(filter == filters.value(1));
    });
    programs->setProgramsOnly(true);
    dialog.selectFile(qs(entry.program));
    const QString chosen = openFile(dialog, filters);
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(QFile::encodeName(chosen).toStdString());
}

QString chooseSkinFile(QWidget* parent, const QString& startIn) {
    QFileDialog dialog(parent, qs(texts::kChooseSkinTitle), startIn);
    dialog.setAccessibleName(qs(texts::kChooseSkinTitle));
    return openFile(dialog, {qs(texts::kSkinFilterAll), qs(texts::kSkinFilterBmp)});
}

}  // namespace vexil::dunmorabar
