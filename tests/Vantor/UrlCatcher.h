#pragma once
// Takes the addresses the desktop would open, for the schemes it is set up for.

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <vector>

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(const std::vector<QString>& schemes) : m_schemes(schemes) {
        for (const QString& scheme : m_schemes) QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~UrlCatcher() override {
        for (const QString& scheme : m_schemes) QDesktopServices::unsetUrlHandler(scheme);
    }

    std::vector<QUrl> opened;

public Q_SLOTS:
    void Open(const QUrl& url) { opened.push_back(url); }

private:
    std::vector<QString> m_schemes;
};
