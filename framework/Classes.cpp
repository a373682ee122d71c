/*
 * Base-class fallbacks: TComponent rejects every property and event name it is handed as unknown.
 */
#include "Classes.hpp"

#include "SysUtils.hpp"

void TComponent::SetProperty(const std::string& name, const PropertyValue&) {
    UnknownMember("property", name);
}

void TComponent::SetEvent(const std::string& name, TNotifyEvent) {
    UnknownMember("event", name);
}

void TComponent::UnknownMember(const char* what, const std::string& name) const {
    // For example, "Edit4 has no property Foo".
    throw EReadError(Name + " has no " + what + " " + name);
}
