#pragma once
// Centres its child at a share of the available width, up to a maximum: the
// content width of cards and panels (80 % of the window, at most 1700 pixels)
// and the maximum width of text fields.

#include <gtkmm/bin.h>

namespace vorlix {

class CenteredWidth : public Gtk::Bin {
 public:
  static constexpr double kContentShare = 0.8;
  static constexpr int kContentMaxWidth = 1700;

  explicit CenteredWidth(double share = kContentShare, int maxWidth = kContentMaxWidth);

  // The child's width for an available width (never below the child's minimum
  // when there is room for it).
  [[nodiscard]] int childWidthFor(int available) const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  double _share;
  int _maxWidth;
};

}  // namespace vorlix
