#include "HtmlPolicy.h"

#include <QFileInfo>

#include <algorithm>

namespace htmlview {

bool IsBrelmontAddress(const QString& address) {
    return address.startsWith(QStringLiteral("brelmont"), Qt::CaseSensitive);
}

namespace {

bool IsInside(const QString& file, const QString& folder) {
    const QString inner = QFileInfo(file).canonicalFilePath();
    const QString outer = QFileInfo(folder).canonicalFilePath();
    return !inner.isEmpty() && !outer.isEmpty() && inner.startsWith(outer + '/');
}

} // namespace

bool IsShowableAddress(const QUrl& url, const QString& htmlDir) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme == QLatin1String("about")) return url.path() == QLatin1String("blank");
    if (scheme == QLatin1String("file")) return IsInside(url.toLocalFile(), htmlDir);
    return false;
}

bool IsForeignFile(const QUrl& url, const QString& htmlDir) {
    return url.scheme() == QLatin1String("file") && !IsInside(url.toLocalFile(), htmlDir);
}

std::string OriginText(const QUrl& origin) {
    std::string text = origin.scheme().toStdString() + "://" + origin.host().toStdString();
    if (origin.port() != -1) text += ":" + std::to_string(origin.port());
    return text;
}

bool IsTrustedOrigin(const QUrl& origin, const std::vector<std::string>& trusted) {
    if (!origin.isValid() || origin.scheme().isEmpty()) return false;
    const std::string text = OriginText(origin);
    return std::find(trusted.begin(), trusted.end(), text) != trusted.end();
}

} // namespace htmlview
