#include "widgets/label_links.h"

#include <atkmm/object.h>

namespace vorlix {

void nameLabelLinks(Gtk::Label& label) {
  AtkObject* accessible = label.get_accessible()->gobj();
  if (!ATK_IS_HYPERTEXT(accessible) || !ATK_IS_TEXT(accessible)) return;
  AtkHypertext* hypertext = ATK_HYPERTEXT(accessible);
  for (int i = 0; i < atk_hypertext_get_n_links(hypertext); ++i) {
    AtkHyperlink* link = atk_hypertext_get_link(hypertext, i);
    if (!link) continue;
    AtkObject* object = atk_hyperlink_get_object(link, 0);
    gchar* words = atk_text_get_text(ATK_TEXT(accessible), atk_hyperlink_get_start_index(link),
                                     atk_hyperlink_get_end_index(link));
    // Only a link of its own: never rename the label itself.
    if (object && object != accessible && atk_object_get_role(object) == ATK_ROLE_LINK && words)
      atk_object_set_name(object, words);
    g_free(words);
  }
}

}  // namespace vorlix
