#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace toolkit {

// The sender of an event: every control, menu item and the window.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
};

struct EventArgs {};

struct FormClosingEventArgs : EventArgs {
    bool Cancel = false;
};

template <typename Args = EventArgs>
class Event {
public:
    using Handler = std::function<void(Object* sender, Args& e)>;

    Event& operator+=(Handler handler) {
        handlers_.push_back(std::move(handler));
        return *this;
    }

    // A failure inside a handler reaches whoever raised the event, as a call would.
    void Raise(Object* sender, Args& e) const {
        for (const auto& handler : handlers_)
            handler(sender, e);
    }

    // For an event whose handlers have nothing to answer.
    void Raise(Object* sender) const {
        Args e;
        Raise(sender, e);
    }

private:
    std::vector<Handler> handlers_;
};

} // namespace toolkit
