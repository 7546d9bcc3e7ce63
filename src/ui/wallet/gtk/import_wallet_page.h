/*
 * Declares the import page. Choosing the file and every later step run in ImportController, so the
 * page holds only widgets and redraw.
 */
#pragma once
// The page that imports a wallet file.

#include <gtkmm/label.h>

#include <memory>

#include "ui/gtk/page.h"
#include "ui/wallet/import_controller.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/page_frame.h"

namespace vorlix {

class ImportWalletPage : public Page {
 public:
  explicit ImportWalletPage(std::shared_ptr<ImportController> controller);
  void redraw() override;

 private:
  PageFrame _frame;
  CardWidget _card;
  Gtk::Box _column;
  Gtk::Label _text;
  Gtk::Label _error;
  ButtonMain _choose;
};

}  // namespace vorlix
