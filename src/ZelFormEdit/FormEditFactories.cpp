// The exports of ZelFormEdit: the frames and the registry's "ZelFormEdit" entry.

#include "ZelFormEdit/ZelFormEdit.h"
#include "ZelFormEdit/ZelMainFrameEdit.h"

#include <new>

namespace {
template <class T, class I> I* Make() {
    try {
        return new T;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Called by both destroy exports directly, never through the exported name, which another
// library of the process exports too.
void DeleteFrame(IZelMainFrame* frame) {
    delete frame;
}
} // namespace

extern "C" {
IZelMainFrame* CreateZelMainFrame() {
    return Make<CZelMainFrameEdit, IZelMainFrame>();
}

void DestroyZelMainFrame(IZelMainFrame* frame) {
    DeleteFrame(frame);
}

IZelMainFrame* CreateZelMainFrameEx() {
    return Make<CZelMainFrameEx, IZelMainFrame>();
}

void DestroyZelMainFrameEx(IZelMainFrame* frame) {
    DeleteFrame(frame);
}

IZelForm* CreateZelFormEdit() {
    return Make<CZelFormEdit, IZelForm>();
}

void DestroyZelFormEdit(IZelForm* form) {
    if (form) delete form->AsIZelControl();
}
}
