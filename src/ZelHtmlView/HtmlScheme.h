#pragma once
// Before the application object: the "brelmont" scheme that pages use to hand requests to their
// screen, known to the browser engine so that its requests reach the web view instead of the
// desktop; no remote debugging port; contexts shared as the engine needs when it starts later.
// Called by the main program and by test programs that make web views.

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

inline void RegisterHtmlViewScheme() {
    QWebEngineUrlScheme scheme("brelmont");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
