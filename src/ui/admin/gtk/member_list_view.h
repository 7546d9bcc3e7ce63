#pragma once
// The framed list of the member screen: one line per member (id,
// "Public-Key:" and "Teilnahmecode:" with their marks), for lists of a
// hundred thousand members. A tree view in fixed-height mode draws only the
// lines in view; it is one Tab stop, the arrow keys move between members
// and Enter (or a click) opens one. The marks come with a word, so that the
// state is not told by colour alone and a screen reader says it.

#include <gtkmm/frame.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlix {

struct MemberLine {
  bool operator==(const MemberLine& other) const = default;

  std::string id;
  bool hasKey = false;
  bool delivered = false;
};

class MemberListView : public Gtk::Frame {
 public:
  static constexpr int kHeight = 200;
  static constexpr const char* kKeyLabel = "Public-Key:";
  static constexpr const char* kCodeLabel = "Teilnahmecode:";

  // The words beside the marks.
  static constexpr const char* kKeyPresent = "vorhanden";
  static constexpr const char* kKeyMissing = "fehlt";
  static constexpr const char* kCodeSent = "versendet";
  static constexpr const char* kCodeNotSent = "nicht versendet";

  explicit MemberListView(const std::string& accessibleName);

  // Shows the lines; unchanged lines keep the cursor and the scroll place.
  void show(const std::vector<MemberLine>& lines);
  [[nodiscard]] const std::vector<MemberLine>& shown() const { return _shown; }
  // The id of an activated line (click or Enter).
  std::function<void(const std::string& id)> onActivated;

  [[nodiscard]] Gtk::TreeView& view() { return _view; }
  // What a line's cells say, as text: the page test and screen readers
  // read the same words.
  [[nodiscard]] static std::string keyText(bool hasKey);
  [[nodiscard]] static std::string codeText(bool delivered);

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(id);
      add(hasKey);
      add(delivered);
    }
    Gtk::TreeModelColumn<Glib::ustring> id;
    Gtk::TreeModelColumn<bool> hasKey;
    Gtk::TreeModelColumn<bool> delivered;
  };

  void fill(const std::vector<MemberLine>& lines);

  Columns _columns;
  Glib::RefPtr<Gtk::ListStore> _store;
  Gtk::ScrolledWindow _scroll;
  Gtk::TreeView _view;
  Gtk::TreeViewColumn _idColumn;
  Gtk::TreeViewColumn _keyColumn;
  Gtk::TreeViewColumn _codeColumn;
  Gtk::CellRendererText _idCell;
  Gtk::CellRendererText _keyCell;
  Gtk::CellRendererText _codeCell;
  std::vector<MemberLine> _shown;
};

}  // namespace vorlix
