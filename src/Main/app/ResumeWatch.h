#pragma once
// Resume from sleep closes the main window with exit reason 7: the session's connections did not
// survive it. Told by logind's PrepareForSleep(false) on the system bus, when there is one.

#include <QObject>

class CMainFrame;

class CResumeWatch : public QObject {
    Q_OBJECT
public:
    explicit CResumeWatch(CMainFrame& frame);

private Q_SLOTS:
    void OnPrepareForSleep(bool sleeping);

private:
    CMainFrame& m_frame;
};
