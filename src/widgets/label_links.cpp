/*
 * Walks a label's accessible children and names each one with the link role by the text that the
 * matching hypertext link covers. Link children and hypertext links are paired by order.
 */
#include "widgets/label_links.h"

#include <atkmm/object.h>

namespace vorlix {

void nameLabelLinks(Gtk::Label& label) {
  AtkObject* accessible = label.get_accessible()->gobj();
  // Both interfaces are needed: hypertext for the links' ranges, text for their words.
  if (!ATK_IS_HYPERTEXT(accessible) || !ATK_IS_TEXT(accessible)) return;
  AtkHypertext* hypertext = ATK_HYPERTEXT(accessible);
  // The label's link children come in the order of its links.
  int next = 0;
  for (int i = 0; i < atk_object_get_n_accessible_children(accessible); ++i) {
    // Each child reference taken here is given back by the unref at the end of the pass.
    AtkObject* child = atk_object_ref_accessible_child(accessible, i);
    if (!child) continue;
    // Only link children advance next, so other children in between do not shift the pairing.
    // Links beyond the hypertext's count stay unnamed.
    if (atk_object_get_role(child) == ATK_ROLE_LINK && next < atk_hypertext_get_n_links(hypertext)) {
      AtkHyperlink* link = atk_hypertext_get_link(hypertext, next++);
      gchar* words = link ? atk_text_get_text(ATK_TEXT(accessible),
                                              atk_hyperlink_get_start_index(link),
                                              atk_hyperlink_get_end_index(link))
                          : nullptr;
      if (words) atk_object_set_name(child, words);
      // g_free accepts null, so a missing link or text needs no extra check.
      g_free(words);
    }
    g_object_unref(child);
  }
}

}  // namespace vorlix
