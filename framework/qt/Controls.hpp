// Visible components: a Qt widget plus the position, size, font, colour and
// tab order a stored layout gives it.
#ifndef FRAMEWORK_CONTROLS_HPP
#define FRAMEWORK_CONTROLS_HPP

#include <QWidget>

#include "Classes.hpp"

class TControl : public TComponent {
public:
    // Position and size as the layout stores them, before any scaling.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    // Place in the parent's tab order; -1 for controls that take no focus.
    int TabOrder = -1;

    void SetProperty(const std::string& name, const PropertyValue& value) override;

    QWidget& Widget() const { return widget_; }

protected:
    explicit TControl(QWidget& widget) : widget_(widget) {}

    // Runs an event handler. An exception that escapes it goes to the
    // application's error handler, and the program carries on.
    void Fire(const TNotifyEvent& handler);

private:
    QWidget& widget_;
};

#endif  // FRAMEWORK_CONTROLS_HPP
