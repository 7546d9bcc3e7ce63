/*
 * Implements GtkTreeModel in C on a bare GObject whose only state is a row count and a random
 * stamp. An iterator carries its row number in user_data, so each operation is arithmetic on that
 * number and the count. Navigation stays within 0 to count-1, no row has children, and the single
 * uint column returns the row number. makeNumberedRows creates the object and hands it to glibmm
 * without an extra reference; numberedRow reads the number back out of an iterator.
 */
#include "ui/admin/gtk/admin_event_lots_rows.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace vorlix {
namespace {

struct NumberedRows {
  GObject parent;
  guint count;
  gint stamp;
};

struct NumberedRowsClass {
  GObjectClass parent;
};

void numberedRowsInterfaceInit(GtkTreeModelIface* iface);

G_DEFINE_TYPE_WITH_CODE(NumberedRows, numbered_rows, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, numberedRowsInterfaceInit))

void numbered_rows_class_init(NumberedRowsClass*) {}
// A random stamp per model; set writes it into every iterator it fills.
void numbered_rows_init(NumberedRows* rows) { rows->stamp = g_random_int(); }

NumberedRows* self(GtkTreeModel* model) { return reinterpret_cast<NumberedRows*>(model); }

// Fills iter for row and returns true, or marks iter invalid with stamp 0 when row is at or past
// count; with count 3, row 3 is invalid.
bool set(NumberedRows* rows, GtkTreeIter* iter, guint row) {
  if (row >= rows->count) {
    iter->stamp = 0;
    return false;
  }
  iter->stamp = rows->stamp;
  iter->user_data = GUINT_TO_POINTER(row);
  return true;
}

guint rowOf(GtkTreeIter* iter) { return GPOINTER_TO_UINT(iter->user_data); }

GtkTreeModelFlags getFlags(GtkTreeModel*) {
  // Iterators hold only a row number, and count is set once at creation, so they stay valid.
  return static_cast<GtkTreeModelFlags>(GTK_TREE_MODEL_LIST_ONLY | GTK_TREE_MODEL_ITERS_PERSIST);
}
gint getNColumns(GtkTreeModel*) { return 1; }
GType getColumnType(GtkTreeModel*, gint) { return G_TYPE_UINT; }

// Only depth-1 paths exist; a negative index is refused before the cast to guint.
gboolean getIter(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) {
  if (gtk_tree_path_get_depth(path) != 1) return FALSE;
  const gint index = gtk_tree_path_get_indices(path)[0];
  return index >= 0 && set(self(model), iter, static_cast<guint>(index));
}

GtkTreePath* getPath(GtkTreeModel*, GtkTreeIter* iter) {
  return gtk_tree_path_new_from_indices(static_cast<gint>(rowOf(iter)), -1);
}

void getValue(GtkTreeModel*, GtkTreeIter* iter, gint, GValue* value) {
  g_value_init(value, G_TYPE_UINT);
  g_value_set_uint(value, rowOf(iter));
}

gboolean iterNext(GtkTreeModel* model, GtkTreeIter* iter) {
  return set(self(model), iter, rowOf(iter) + 1);
}

gboolean iterPrevious(GtkTreeModel* model, GtkTreeIter* iter) {
  const guint row = rowOf(iter);
  if (row == 0) {
    iter->stamp = 0;
    return FALSE;
  }
  return set(self(model), iter, row - 1);
}

gboolean iterNthChild(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
  // Rows have no children; with no parent, the nth child is simply row n.
  if (parent || n < 0) return FALSE;
  return set(self(model), iter, static_cast<guint>(n));
}

gboolean iterChildren(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) {
  return iterNthChild(model, iter, parent, 0);
}

gboolean iterHasChild(GtkTreeModel*, GtkTreeIter*) { return FALSE; }

gint iterNChildren(GtkTreeModel* model, GtkTreeIter* iter) {
  // A null iter asks for the top level, which has count rows.
  return iter ? 0 : static_cast<gint>(self(model)->count);
}

gboolean iterParent(GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) { return FALSE; }

void numberedRowsInterfaceInit(GtkTreeModelIface* iface) {
  iface->get_flags = getFlags;
  iface->get_n_columns = getNColumns;
  iface->get_column_type = getColumnType;
  iface->get_iter = getIter;
  iface->get_path = getPath;
  iface->get_value = getValue;
  iface->iter_next = iterNext;
  iface->iter_previous = iterPrevious;
  iface->iter_children = iterChildren;
  iface->iter_has_child = iterHasChild;
  iface->iter_n_children = iterNChildren;
  iface->iter_nth_child = iterNthChild;
  iface->iter_parent = iterParent;
}

}  // namespace

Glib::RefPtr<Gtk::TreeModel> makeNumberedRows(std::size_t count) {
  // g_object_new returns the single reference, and wrap with take_copy false hands it to the
  // RefPtr.
  auto* rows = static_cast<NumberedRows*>(g_object_new(numbered_rows_get_type(), nullptr));
  // A GtkTreeView counts rows in gint.
  rows->count = static_cast<guint>(std::min<std::size_t>(count, G_MAXINT));
  return Glib::wrap(GTK_TREE_MODEL(rows), false);
}

std::size_t numberedRow(const Gtk::TreeModel::iterator& iter) {
  return GPOINTER_TO_UINT(iter.gobj()->user_data);
}

}  // namespace vorlix
