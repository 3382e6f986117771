#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace {
CShellOpen::Opener& CurrentOpener() {
    static CShellOpen::Opener opener;
    return opener;
}
} // namespace

void CShellOpen::Open(const QUrl& url) {
    if (CurrentOpener())
        CurrentOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

CShellOpen::Opener CShellOpen::SetOpener(Opener opener) {
    return std::exchange(CurrentOpener(), std::move(opener));
}
