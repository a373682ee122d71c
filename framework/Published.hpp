// What a form class publishes: the fields its stored layout's components bind
// to and the methods its event names bind to, by name.
//
//   const Published<TForm1> TForm1::Members = Published<TForm1>("TForm1")
//       .Field("Edit1", &TForm1::Edit1)
//       .Method("Button1Click", &TForm1::Button1Click);
#ifndef FRAMEWORK_PUBLISHED_HPP
#define FRAMEWORK_PUBLISHED_HPP

#include <functional>
#include <string>
#include <vector>

#include "Classes.hpp"
#include "SysUtils.hpp"

// The published members of one form object, as the layout reader uses them.
class PublishedMembers {
public:
    virtual ~PublishedMembers() = default;
    virtual const std::string& ClassName() const = 0;
    // Stores `component` in the field `name`; throws EReadError when there is
    // no such field or the component's class does not fit it.
    virtual void BindField(const std::string& name, TComponent* component) = 0;
    // A handler that calls the method `name`; throws EReadError when none.
    virtual TNotifyEvent Method(const std::string& name) = 0;
    // The fields no component was bound to.
    virtual std::vector<std::string> UnboundFields() const = 0;
};

template <class Form>
class Published {
public:
    explicit Published(std::string className) : className_(std::move(className)) {}

    template <class T>
    Published Field(std::string name, T* Form::*member) && {
        fields_.push_back({std::move(name),
                           [member](Form& form, TComponent* component) {
                               auto* typed = dynamic_cast<T*>(component);
                               if (typed != nullptr) form.*member = typed;
                               return typed != nullptr;
                           },
                           [member](const Form& form) { return form.*member != nullptr; }});
        return std::move(*this);
    }

    Published Method(std::string name, void (Form::*method)(TObject*)) && {
        methods_.push_back({std::move(name), method});
        return std::move(*this);
    }

    // The members of `form`, for the layout reader.
    class Of : public PublishedMembers {
    public:
        Of(const Published& table, Form& form) : table_(table), form_(form) {}

        const std::string& ClassName() const override { return table_.className_; }

        void BindField(const std::string& name, TComponent* component) override {
            for (const auto& field : table_.fields_) {
                if (field.name != name) continue;
                if (!field.bind(form_, component)) {
                    throw EReadError("component " + name + " does not fit the field of that name");
                }
                return;
            }
            throw EReadError(table_.className_ + " has no field " + name);
        }

        TNotifyEvent Method(const std::string& name) override {
            for (const auto& method : table_.methods_) {
                if (method.name == name) {
                    return [&form = form_, handler = method.handler](TObject* sender) {
                        (form.*handler)(sender);
                    };
                }
            }
            throw EReadError(table_.className_ + " has no method " + name);
        }

        std::vector<std::string> UnboundFields() const override {
            std::vector<std::string> unbound;
            for (const auto& field : table_.fields_) {
                if (!field.isBound(form_)) unbound.push_back(field.name);
            }
            return unbound;
        }

    private:
        const Published& table_;
        Form& form_;
    };

private:
    struct FieldEntry {
        std::string name;
        std::function<bool(Form&, TComponent*)> bind;
        std::function<bool(const Form&)> isBound;
    };
    struct MethodEntry {
        std::string name;
        void (Form::*handler)(TObject*);
    };

    std::string className_;
    std::vector<FieldEntry> fields_;
    std::vector<MethodEntry> methods_;
};

#endif  // FRAMEWORK_PUBLISHED_HPP
