#pragma once
// The shared buttons. Each is disabled while it has no handler.

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>

#include <functional>
#include <string>

namespace vorlix {

using OnPressed = std::function<void()>;

// A button that calls its handler when clicked and is insensitive without one.
class HandlerButton : public Gtk::Button {
 public:
  HandlerButton();
  virtual void setOnPressed(OnPressed onPressed);
  [[nodiscard]] bool hasHandler() const { return static_cast<bool>(_onPressed); }

 protected:
  void on_clicked() override;

 private:
  OnPressed _onPressed;
};

// An outlined button across the full available width.
class ButtonMain : public HandlerButton {
 public:
  enum class Style {
    standard,  // plain, thin grey border
    voting,    // larger, white bold 20-point text on green (sending a ballot)
  };

  explicit ButtonMain(const std::string& text = "", Style style = Style::standard,
                      OnPressed onPressed = {});
  // With a child of the caller's in place of the text.
  ButtonMain(Gtk::Widget& child, Style style, OnPressed onPressed = {});

  void setText(const std::string& text);
  void setStyle(Style style);

 protected:
  // Without content; the derived class adds its own.
  explicit ButtonMain(Style style);
  Gtk::Label _label;
};

// A main button that can be pressed only when it is enabled, not busy and
// has a handler; while busy a small spinning indicator covers its text.
class SubmitButton : public ButtonMain {
 public:
  explicit SubmitButton(const std::string& text = "", Style style = Style::standard);

  // Call on every redraw with the screen's state.
  void update(bool enabled, bool busy, OnPressed onPressed);
  void update(bool enabled, bool busy, OnPressed onPressed, const std::string& text);
  void setOnPressed(OnPressed onPressed) override;

  [[nodiscard]] bool isBusy() const { return _busy; }

 private:
  void refresh();

  Gtk::Overlay _content;
  Gtk::Spinner _spinner;
  bool _enabled = true;
  bool _busy = false;
};

// A compact outlined button with a thin grey border.
class ButtonSub : public HandlerButton {
 public:
  explicit ButtonSub(const std::string& text = "", OnPressed onPressed = {});
};

// An icon button in the link colour. The tooltip names it for screen readers.
class ButtonIcon : public HandlerButton {
 public:
  explicit ButtonIcon(const std::string& iconName, const std::string& tooltip = "",
                      OnPressed onPressed = {});
  void setIcon(const std::string& iconName);

 private:
  Gtk::Image _image;
};

}  // namespace vorlix
