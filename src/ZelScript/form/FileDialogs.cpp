#include "FileDialogs.h"

#include "ZelCommon/files/CertRoot.h"
#include "ZelCommon/text/QtText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QStringList>

namespace zel::script {
std::string FileDialogFilter(const std::string& extension, bool allFiles) {
    if (extension.empty()) return "fgx Files (*.fgx)|*.fgx|All Files (*.*)|*.*||";
    std::string filter = extension + " Files (*." + extension + ")|*." + extension + "|";
    if (allFiles) filter += "All Files (*.*)|*.*|";
    return filter + "|";
}

QString QtFileFilter(const std::string& filter) {
    const QStringList parts = zel::ToQString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString name = parts[i];
        // The pattern list in the name is Qt's; it is rebuilt from the pattern part.
        if (const qsizetype open = name.lastIndexOf('('); open > 0) name = name.left(open).trimmed();
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern.trimmed() == "*.*") pattern = "*";
        filters << name + " (" + patterns.join(' ') + ")";
    }
    return filters.join(";;");
}

std::string RunFileDialog(QWidget* parent, const CFileDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("fgx");
    dialog.setNameFilters(QtFileFilter(request.filter).split(";;"));
    if (!request.folder.empty()) dialog.setDirectory(zel::ToQString(request.folder));
    if (!request.fileName.empty()) dialog.selectFile(zel::ToQString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return zel::FromQString(dialog.selectedFiles().first());
}

namespace {
// Qt's catalogue leaves two columns of its file list in English: the kind of a folder, and the
// dates, which follow the system's locale. The list shows them as every other text of ours.
class ChineseFolderList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kTypeColumn && files->isDir(source)) return QStringLiteral("資料夾");
        if (index.column() == kDateColumn)
            return QLocale(QLocale::Chinese, QLocale::Taiwan)
                .toString(files->lastModified(source), QStringLiteral("yyyy/MM/dd HH:mm"));
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kTypeColumn = 2;
    static constexpr int kDateColumn = 3;
};

// The folder to start in: the one asked for, else the users' certificate folder, else home; the
// nearest existing folder above any of these.
QString StartFolder(const std::string& asked) {
    for (const std::string& path : {asked, zel::CertRootDir(zel::FromQString(QDir::homePath()))}) {
        if (path.empty()) continue;
        for (QDir dir(zel::ToQString(path)); !dir.isRoot(); dir.setPath(QFileInfo(dir.absolutePath()).path()))
            if (dir.exists()) return dir.absolutePath();
    }
    return QDir::homePath();
}
} // namespace

std::string RunFolderDialog(QWidget* parent, const std::string& folder) {
    QFileDialog dialog(parent, QStringLiteral("Selected:"), StartFolder(folder));
    // Qt's own dialog, whose layout takes the status line; a platform one would not show it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setProxyModel(new ChineseFolderList(&dialog));
    auto* status = new QLabel(&dialog);
    status->setObjectName(QStringLiteral("status"));
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
    // The folder under selection, or the folder shown while nothing in it is selected.
    const auto show = [&dialog, status](const QString& path) {
        status->setText(QDir::toNativeSeparators(path.isEmpty() ? dialog.directory().absolutePath() : path));
    };
    show(QString());
    QObject::connect(&dialog, &QFileDialog::currentChanged, status, show);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, status, show);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return zel::FromQString(dialog.selectedFiles().first());
}
} // namespace zel::script
