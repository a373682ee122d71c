// The roots of the framework's class tree: objects, event handlers and
// components that a stored layout can configure by name.
#ifndef FRAMEWORK_CLASSES_HPP
#define FRAMEWORK_CLASSES_HPP

#include <functional>
#include <string>

#include "FormDescription.hpp"

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
public:
    std::string Name;

    // Applies one property of a stored layout. Throws EReadError for a
    // property this class does not have or a value of the wrong kind.
    virtual void SetProperty(const std::string& name, const PropertyValue& value);

    // Attaches `handler` to the event `name` ("OnClick"). Throws EReadError
    // when this class has no such event.
    virtual void SetEvent(const std::string& name, TNotifyEvent handler);

protected:
    [[noreturn]] void UnknownMember(const char* what, const std::string& name) const;
};

#endif  // FRAMEWORK_CLASSES_HPP
