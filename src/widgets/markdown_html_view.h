#pragma once
// Rendered Markdown (descriptions from servers). The HTML is shown by
// WebKitGTK, which is loaded the first time such a view is made, so that
// start-up does not pay for it. What a server wrote cannot act here:
// JavaScript is off, the document may load nothing (no images, styles,
// fonts or frames from anywhere), it never navigates, and a clicked
// http, https or mailto link goes to onLink instead (the page opens it in
// the system's browser). Without WebKit the Markdown text is shown as it is.

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace vorlix {

class MarkdownHtmlView : public Gtk::Box {
 public:
  MarkdownHtmlView();
  ~MarkdownHtmlView() override;
  MarkdownHtmlView(const MarkdownHtmlView&) = delete;
  MarkdownHtmlView& operator=(const MarkdownHtmlView&) = delete;

  void setMarkdown(const std::string& markdown);
  // An HTML fragment, as markdownToHtml makes it.
  void setHtml(const std::string& html);

  // Called with the address of a clicked link.
  std::function<void(const std::string& url)> onLink;
  // Called for Alt+Left or Escape while the focus is in the view.
  std::function<void()> onLeave;
  // What a screen reader calls the view (the text is its description).
  void setSpokenName(const std::string& name);
  // A small preview inside a form is no Tab stop: the keyboard goes on to
  // the controls, and the full text opens on a screen of its own.
  void setTabStop(bool tabStop);

  // Whether WebKit could be loaded (loads it on first call).
  static bool webKitAvailable();

  // The whole document shown for a fragment: the fragment in a page with
  // the base style (14-point text, ".h1" in red) under a content policy
  // that allows no loads.
  static std::string documentFor(const std::string& htmlFragment);

 private:
  struct Callbacks;
  void linkClicked(const std::string& url);

  GtkWidget* _webView = nullptr;
  bool _allowNextLoad = false;
  Gtk::ScrolledWindow _fallbackScroll;
  Gtk::Label _fallback;
  std::string _markdown;
};

}  // namespace vorlix
