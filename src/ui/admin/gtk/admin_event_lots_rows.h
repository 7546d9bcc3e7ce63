#pragma once
// A tree model of n rows that holds nothing but their number: row i's only
// value is i. The code list maps a row to a code through its controller, so
// a list of a hundred thousand codes costs no memory per row, and a new
// search is a new model of another size (set on the view in one step,
// without a signal per row).

#include <gtkmm/treemodel.h>

#include <cstddef>

namespace vorlix {

// A new model of that many rows (the caller holds the reference).
[[nodiscard]] Glib::RefPtr<Gtk::TreeModel> makeNumberedRows(std::size_t count);
// The row number of an iterator of such a model.
[[nodiscard]] std::size_t numberedRow(const Gtk::TreeModel::iterator& iter);

}  // namespace vorlix
