/*
 * Loads the code file into a hash at the first lookup; if it cannot be opened, every name stays
 * empty.
 */
#include "StockNames.h"

#include "ZelCommon/UtilLib.h"

#include <QFile>
#include <QHash>

namespace {

QHash<QString, QString> ReadNames() {
    QHash<QString, QString> names;
    QFile file(":/demo/StockCode.txt");
    if (!file.open(QIODevice::ReadOnly)) return names;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // 6 + 16 = 22 bytes, cut before the conversion because UTF-8 names have other lengths.
        if (line.size() < 22) continue;
        const std::string name = CUtilLib::ANSItoUTF8(line.mid(6, 16).trimmed().toStdString());
        names.insert(QString::fromLatin1(line.left(6).trimmed()), QString::fromStdString(name));
    }
    return names;
}

} // namespace

QString StockName(const QString& code) {
    static const QHash<QString, QString> names = ReadNames();
    return names.value(code);
}
