/*
 * Runs an HTTP GET as a chain of main-loop callbacks. get sends the request, on_sent checks the
 * status and reads any Content-Length, and read_next and on_read pull the body in chunks until a
 * read returns nothing. A single heap Download carries the session, message, stream, callbacks and
 * body through the chain. Each step takes it back from the raw pointer and releases it again only
 * when scheduling the next step, so every early return frees it.
 */
#include "soup_http.hpp"

namespace hearthkit::gtk {
namespace {

constexpr gsize kChunk = 64 * 1024;

struct Download {
  GObjectPtr<SoupSession> session;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GInputStream> stream;
  ProgressCallback progress;
  std::function<void(Result<std::string>)> done;
  std::string body;
  // Set only when the response declared Content-Length; used for progress reports and for the
  // final size check.
  std::optional<std::size_t> total;
};

void read_next(std::unique_ptr<Download> download);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Download> download(static_cast<Download*>(data));
  GError* raw = nullptr;
  GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &raw);
  GErrorPtr error(raw);
  if (bytes == nullptr) {
    // A read error ends the download, and the part of the body already received is discarded.
    download->done(Error{error ? error->message : "the download failed"});
    return;
  }
  gsize size = 0;
  const auto* data_pointer = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  download->body.append(data_pointer != nullptr ? data_pointer : "", size);
  g_bytes_unref(bytes);
  // A zero-length read marks the end. With Content-Length 150000, chunks of up to 65536 bytes
  // report progress at 65536, 131072 and 150000, and the empty read then finishes with the body.
  if (size == 0) {
    // A body shorter or longer than the declared length is reported as an error, not returned.
    if (download->total && download->body.size() != *download->total) {
      download->done(Error{"the download ended after " + std::to_string(download->body.size()) +
                           " of " + std::to_string(*download->total) + " bytes"});
    } else {
      download->done(std::move(download->body));
    }
    return;
  }
  if (download->progress) download->progress(download->body.size(), download->total);
  read_next(std::move(download));
}

void read_next(std::unique_ptr<Download> download) {
  GInputStream* stream = download->stream.get();
  // Ownership passes to the pending read; on_read reclaims it.
  g_input_stream_read_bytes_async(stream, kChunk, G_PRIORITY_DEFAULT, nullptr, &on_read,
                                  download.release());
}

void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Download> download(static_cast<Download*>(data));
  GError* raw = nullptr;
  GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, &raw);
  GErrorPtr error(raw);
  if (stream == nullptr) {
    download->done(Error{error ? error->message : "the request failed"});
    return;
  }
  download->stream.reset(stream);
  const guint status = soup_message_get_status(download->message.get());
  // Any status outside 200 to 299, such as 404 or 304, ends the download with an error and never
  // reads the body.
  if (status < 200 || status > 299) {
    download->done(Error{"the server answered with status " + std::to_string(status)});
    return;
  }
  SoupMessageHeaders* headers = soup_message_get_response_headers(download->message.get());
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
    download->total = static_cast<std::size_t>(soup_message_headers_get_content_length(headers));
  }
  read_next(std::move(download));
}

}  // namespace

SoupHttpClient::SoupHttpClient()
    : session_(soup_session_new_with_options("user-agent", "hearthkit-updater", nullptr)) {}

void SoupHttpClient::get(const std::string& url, ProgressCallback progress,
                         std::function<void(Result<std::string>)> done) {
  SoupMessage* message = soup_message_new("GET", url.c_str());
  if (message == nullptr) {
    done(Error{"invalid address " + url});
    return;
  }
  auto download = std::make_unique<Download>();
  // The download holds its own session reference, so a request in flight keeps the session alive
  // even if the client is destroyed.
  download->session.reset(SOUP_SESSION(g_object_ref(session_.get())));
  download->message.reset(message);
  download->progress = std::move(progress);
  download->done = std::move(done);
  soup_session_send_async(session_.get(), message, G_PRIORITY_DEFAULT, nullptr, &on_sent,
                          download.release());
}

}  // namespace hearthkit::gtk
