// The floor under the app's start: a bare WebKitGTK window of the app's size that loads a tiny
// page with a few coloured blocks, and nothing else (no application registration on the bus, no
// custom scheme, no page script). The start-up benchmark samples its first paint the same way as
// the app's. Ends when killed.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* kPage = R"page(<!doctype html><html><body style="margin:0;display:flex">
<div style="width:315px;height:800px;background:linear-gradient(#2b5797,#8fd3f4)"></div>
<div style="flex:1;padding:24px;font:16px sans-serif;color:#333">
<h1 style="color:#b03060">A tiny page</h1><p>Red, <b style="color:#e33">green</b> and
<i style="color:#393">blue</i> text on a white page.</p></div></body></html>)page";

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget* view = webkit_web_view_new();
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
