#include "ScriptCallScope.h"

#include "IZelForm.h"
#include "IZelRealtime.h"
#include "IZelScript.h"
#include "ZelRequest.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace zel {
namespace {
struct Waiting {
    QPointer<QObject> context;
    bool guarded; // a context was given
    std::function<void()> release;
};

std::vector<Waiting>& WaitingReleases() {
    static std::vector<Waiting> waiting;
    return waiting;
}

void RunWaitingReleases() {
    detail::ScriptCallState& state = detail::ScriptCalls();
    // Come due inside a call that started since: the end of that call posts again.
    if (state.running > 0) return;
    state.waiting = false;
    // A release may close more (a screen's close event): those wait for their own turn.
    std::vector<Waiting> due = std::exchange(WaitingReleases(), {});
    for (Waiting& entry : due)
        if (entry.context || !entry.guarded) entry.release();
}
} // namespace

namespace detail {
ScriptCallState& ScriptCalls() {
    static ScriptCallState state;
    return state;
}

void PostWaitingReleases() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &RunWaitingReleases, Qt::QueuedConnection);
}
} // namespace detail

void ReleaseOutsideScriptCalls(QObject* context, std::function<void()> release) {
    detail::ScriptCallState& state = detail::ScriptCalls();
    if (state.running == 0) {
        release();
        return;
    }
    WaitingReleases().push_back({context, context != nullptr, std::move(release)});
    state.waiting = true;
}

void UnregisterClosedForm(IZelForm& form) {
    form.SetFormWindow(nullptr);
    if (IZelRealtime* realtime = form.GetRealtime())
        for (const auto& [key, request] : form.GetRequests())
            for (const std::shared_ptr<RTPacket>& packet : request->m_arrRTPacket)
                if (packet) realtime->UnregistRealtime(&form, packet.get());
    if (IZelScript* script = form.GetFormScript(); script && script->GetOwner() == &form)
        script->SetOwner(nullptr);
}
} // namespace zel
