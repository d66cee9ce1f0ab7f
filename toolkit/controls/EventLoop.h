#pragma once

#include "toolkit/base/Event.h"

#include <functional>

namespace toolkit {

// Runs a handler call that Qt's event loop started. Nothing may propagate into Qt, so a failure is
// reported in the toolkit's own dialog, which lets the user continue or quit.
void runFromEventLoop(const std::function<void()>& call);

// What a control connects to the Qt signal behind one of its events: it raises the event from the event
// loop, where a failure must stop.
inline std::function<void()> raiseFromEventLoop(Object* sender, Event<>& event) {
    return [sender, &event] {
        runFromEventLoop([sender, &event] {
            event.Raise(sender);
        });
    };
}

} // namespace toolkit
