// The floor under the app: a bare WebKitGTK window of the app's size that loads a tiny page with
// a few coloured blocks, and nothing else (no application registration on the bus, no custom
// scheme, no page script). The start-up benchmark samples its first paint the same way as the
// app's; the memory and scrolling benchmarks measure it beside the app.
//
// Usage: bench-bare-webkit [URI]
// With a URI it loads that page instead of the built-in one. Scripts can be run in the page from
// standard input, each one ended by a line holding a single "."; the result of each is printed on
// one line of standard output as "result <JSON>" (or "error <message>"). Ends when killed.
#include <gio/gunixinputstream.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr const char* kPage = R"page(<!doctype html><html><body style="margin:0;display:flex">
<div style="width:315px;height:800px;background:linear-gradient(#2b5797,#8fd3f4)"></div>
<div style="flex:1;padding:24px;font:16px sans-serif;color:#333">
<h1 style="color:#b03060">A tiny page</h1><p>Red, <b style="color:#e33">green</b> and
<i style="color:#393">blue</i> text on a white page.</p></div></body></html>)page";

// What the standard-input reader needs: the view to run scripts in and the script read so far.
struct ScriptReader {
  WebKitWebView* view = nullptr;
  GDataInputStream* input = nullptr;
  std::string script;
};

void printLine(const char* kind, const char* text) {
  g_print("%s %s\n", kind, text);
  fflush(stdout);
}

void onScriptDone(GObject* source, GAsyncResult* result, gpointer) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    printLine("error", error ? error->message : "no result");
    return;
  }
  g_autofree gchar* json = jsc_value_to_json(value, 0);
  printLine("result", json ? json : "null");
}

void readNextLine(ScriptReader& reader);

void onLine(GObject* source, GAsyncResult* result, gpointer data) {
  auto& reader = *static_cast<ScriptReader*>(data);
  g_autoptr(GError) error = nullptr;
  gsize length = 0;
  g_autofree gchar* line = g_data_input_stream_read_line_finish_utf8(G_DATA_INPUT_STREAM(source),
                                                                     result, &length, &error);
  // End of input (or a broken pipe): the page keeps running until the window is killed.
  if (!line) return;
  if (std::string_view(line) == ".") {
    webkit_web_view_evaluate_javascript(reader.view, reader.script.c_str(),
                                        static_cast<gssize>(reader.script.size()), nullptr, nullptr,
                                        nullptr, onScriptDone, nullptr);
    reader.script.clear();
  } else {
    reader.script.append(line).append("\n");
  }
  readNextLine(reader);
}

void readNextLine(ScriptReader& reader) {
  g_data_input_stream_read_line_async(reader.input, G_PRIORITY_DEFAULT, nullptr, onLine, &reader);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget* view = webkit_web_view_new();
  if (argc > 1) {
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  } else {
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);

  g_autoptr(GInputStream) stdinStream = g_unix_input_stream_new(0, FALSE);
  g_autoptr(GDataInputStream) lines = g_data_input_stream_new(stdinStream);
  ScriptReader reader{WEBKIT_WEB_VIEW(view), lines, {}};
  readNextLine(reader);

  gtk_main();
  return 0;
}
