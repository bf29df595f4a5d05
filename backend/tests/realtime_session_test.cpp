// The realtime connection against a real listener on a free port: what it does with frames it
// cannot use, with rights that end after a join, with a reader that stops reading, in both
// protocol versions, and with a database that fails under it.

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "backend/auth/jwt.hpp"
#include "backend/auth/token_service.hpp"
#include "backend/db/sql_store.hpp"
#include "backend/listener.hpp"
#include "backend/shared_state.hpp"

namespace banterly {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using nlohmann::json;
using tcp = net::ip::tcp;

const std::string kSecret(48, 's');

class RealtimeSession : public testing::Test {
 protected:
  RealtimeSession()
      : dir_(std::filesystem::temp_directory_path() /
             ("realtime-session-" + std::to_string(::getpid()))),
        store_((std::filesystem::create_directories(dir_), dir_ / "t.db").string()),
        tokens_(store_, kSecret, config_) {}

  void SetUp() override {
    config_.data_dir = dir_;
    config_.port = 0;
    store_.insert_user({"u1", "u1@x.test", {}, {}, {}, "email", json::object(), "t", {}, "t", "t"});
    store_.insert_space({"s1", "S", "forest", std::nullopt, "u1", "t"});
    store_.insert_space_member("s1", "u1", "member");
    token_ = tokens_.sign_in(*store_.find_user("u1"), "password")["access_token"];
    state_ = std::make_shared<SharedState>(config_, store_, tokens_);
    state_->router()
        .scope("/t", http::ErrorStyle::Function)
        .add(http::bhttp::verb::get, "/me", http::Access::User, [](http::RequestContext& ctx) {
          return http::json_response(http::bhttp::status::ok, {{"id", ctx.user->id}});
        });
    listener_ = std::make_shared<Listener>(
        ioc_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0), state_);
    port_ = listener_->port();
    listener_->run();
    thread_ = std::thread([this] { ioc_.run(); });
  }

  void TearDown() override {
    ioc_.stop();
    thread_.join();
    std::filesystem::remove_all(dir_);
  }

  // A client connection; reads give up after five seconds instead of hanging the test.
  std::unique_ptr<websocket::stream<tcp::socket>> connect(const char* vsn, int receive_buffer = 0) {
    auto ws = std::make_unique<websocket::stream<tcp::socket>>(client_ioc_);
    auto& socket = ws->next_layer();
    socket.open(tcp::v4());
    if (receive_buffer) socket.set_option(net::socket_base::receive_buffer_size(receive_buffer));
    timeval tv{5, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
    ws->handshake("127.0.0.1",
                  "/realtime/v1/websocket?apikey=" + config_.publishable_key + "&vsn=" + vsn);
    return ws;
  }

  static void send(websocket::stream<tcp::socket>& ws, const std::string& text) {
    ws.text(true);
    ws.write(net::buffer(text));
  }

  // The next frame: text frames parsed, binary broadcasts as {"binary": event, "payload": …}.
  static json next(websocket::stream<tcp::socket>& ws) {
    beast::flat_buffer buffer;
    ws.read(buffer);
    auto data = beast::buffers_to_string(buffer.data());
    if (ws.got_text()) return json::parse(data);
    const auto topic_size = static_cast<unsigned char>(data[1]);
    const auto event_size = static_cast<unsigned char>(data[2]);
    return {{"binary", data.substr(5 + topic_size, event_size)},
            {"payload", json::parse(data.substr(5 + topic_size + event_size))}};
  }

  std::string join_frame(const std::string& ref, const std::string& topic,
                         const json& extra = json::object()) {
    json payload = {{"config", {{"private", true}}}, {"access_token", token_}};
    payload.update(extra);
    return json::array({ref, ref, "realtime:" + topic, "phx_join", payload}).dump();
  }

  int http_status(const std::string& target) {
    tcp::socket socket(client_ioc_);
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
    http::Request req{http::bhttp::verb::get, target, 11};
    req.set(http::bhttp::field::host, "127.0.0.1");
    req.set("apikey", config_.publishable_key);
    req.set(http::bhttp::field::authorization, "Bearer " + token_);
    http::bhttp::write(socket, req);
    beast::flat_buffer buffer;
    http::Response res;
    http::bhttp::read(socket, buffer, res);
    return res.result_int();
  }

  void exec(const std::string& sql) {
    store_.write([&](db::Database& db) { db.exec(sql); });
  }

  std::filesystem::path dir_;
  Config config_;
  db::SqlStore store_;
  auth::TokenService tokens_;
  std::string token_;
  std::shared_ptr<SharedState> state_;
  net::io_context ioc_{1};
  net::io_context client_ioc_;
  std::shared_ptr<Listener> listener_;
  unsigned short port_ = 0;
  std::thread thread_;
};

TEST_F(RealtimeSession, RefusesMalformedFramesAndKeepsServing) {
  auto ws = connect("2.0.0");
  // Frames of no known shape are dropped without an answer.
  std::string deep(60000, '[');  // under the 64 KiB frame limit
  for (const std::string& frame : {std::string("not json"), std::string("[]"), std::string("{}"),
                                   std::string(R"([null,null,1,"e",{}])"), deep}) {
    send(*ws, frame);
  }
  // Joins whose fields have the wrong type are refused, each with its own reply.
  const std::vector<json> bad_joins = {
      {{"config", {{"private", "true"}}}},
      {{"config", {{"private", 1}}}},
      {{"config", {{"private", nullptr}}}},
      {{"config", json::array()}},
      {{"config", "private"}},
      {{"access_token", 5}},
      {{"access_token", json::object()}},
      {{"access_token", "not.a.token"}},
  };
  for (std::size_t i = 0; i < bad_joins.size(); ++i) {
    send(*ws, join_frame(std::to_string(i), "user:u1", bad_joins[i]));
    auto reply = next(*ws);
    EXPECT_EQ(reply[1], std::to_string(i));
    EXPECT_EQ(reply[4]["status"], "error") << bad_joins[i].dump();
  }
  // A signed token whose claims have the wrong types is refused too.
  auto user = std::get<http::AuthUser>(tokens_.verify(token_));
  for (const json& claims : {json{{"email", 5}}, json{{"email", nullptr}}, json{{"sub", 1}},
                             json{{"session_id", json::array()}}}) {
    json all = {{"sub", "u1"},
                {"session_id", user.session_id},
                {"exp", user.expires_at_s},
                {"email", "u1@x.test"}};
    all.update(claims);
    send(*ws, join_frame("c", "user:u1", {{"access_token", auth::sign_jwt(all, kSecret)}}));
    EXPECT_EQ(next(*ws)[4]["status"], "error") << claims.dump();
  }
  send(*ws, R"([null,"hb","phoenix","heartbeat",{}])");
  auto beat = next(*ws);
  EXPECT_EQ(beat[1], "hb");
  EXPECT_EQ(beat[4]["status"], "ok");
}

TEST_F(RealtimeSession, EndsAJoinWhenAccessIsWithdrawn) {
  auto ws = connect("2.0.0");
  send(*ws, join_frame("1", "space:s1"));
  ASSERT_EQ(next(*ws)[4]["status"], "ok");
  state_->publish("space:s1", "activity", {{"n", 1}});
  auto first = next(*ws);
  EXPECT_EQ(first["binary"], "activity");
  EXPECT_EQ(first["payload"]["n"], 1);

  exec("DELETE FROM space_member WHERE user_id = 'u1'");
  state_->publish("space:s1", "activity", {{"n", 2}});
  auto ended = next(*ws);
  EXPECT_EQ(ended[3], "phx_error");
  EXPECT_NE(ended[4]["reason"].get<std::string>().find("withdrawn"), std::string::npos);
  // Nothing more arrives for that topic.
  state_->publish("space:s1", "activity", {{"n", 3}});
  send(*ws, R"([null,"hb","phoenix","heartbeat",{}])");
  EXPECT_EQ(next(*ws)[1], "hb");
}

TEST_F(RealtimeSession, KeepsBroadcastsInOrderWhileRightsAreCheckedAgain) {
  auto ws = connect("2.0.0");
  send(*ws, join_frame("1", "space:s1"));
  ASSERT_EQ(next(*ws)[4]["status"], "ok");
  // A change to who may read what (here someone else joins the space) makes the next
  // broadcasts wait for a new check; they still arrive, each once and in order.
  store_.insert_user({"u2", "u2@x.test", {}, {}, {}, "email", json::object(), "t", {}, "t", "t"});
  store_.insert_space_member("s1", "u2", "member");
  for (int n = 1; n <= 5; ++n) state_->publish("space:s1", "activity", {{"n", n}});
  for (int n = 1; n <= 5; ++n) {
    auto got = next(*ws);
    EXPECT_EQ(got["binary"], "activity");
    EXPECT_EQ(got["payload"]["n"], n);
  }
  // And after a change that withdraws the right, none of those published after it arrives.
  exec("DELETE FROM space_member WHERE user_id = 'u1'");
  for (int n = 6; n <= 8; ++n) state_->publish("space:s1", "activity", {{"n", n}});
  auto ended = next(*ws);
  EXPECT_EQ(ended[3], "phx_error");
  send(*ws, R"([null,"hb","phoenix","heartbeat",{}])");
  EXPECT_EQ(next(*ws)[1], "hb");
}

TEST_F(RealtimeSession, ClosesAReaderThatFallsTooFarBehind) {
  auto ws = connect("2.0.0", 4096);
  send(*ws, join_frame("1", "user:u1"));
  ASSERT_EQ(next(*ws)[4]["status"], "ok");
  const json payload = {{"text", std::string(8192, 'x')}};
  for (int i = 0; i < 4000; ++i) state_->publish("user:u1", "activity", payload);
  int received = 0;
  try {
    for (;;) {
      next(*ws);
      ++received;
    }
  } catch (const boost::system::system_error& e) {
    EXPECT_EQ(e.code(), websocket::error::closed) << e.code().message();
  }
  EXPECT_EQ(ws->reason().code, websocket::close_code::policy_error);
  EXPECT_LT(received, 4000);
}

TEST_F(RealtimeSession, SpeaksVersionOneWithObjectsAndTextBroadcasts) {
  auto ws = connect("1.0.0");
  send(*ws, json{{"topic", "realtime:user:u1"},
                 {"event", "phx_join"},
                 {"payload", {{"config", {{"private", true}}}, {"access_token", token_}}},
                 {"ref", "1"},
                 {"join_ref", "1"}}
                .dump());
  auto reply = next(*ws);
  EXPECT_EQ(reply["event"], "phx_reply");
  EXPECT_EQ(reply["ref"], "1");
  EXPECT_EQ(reply["payload"]["status"], "ok");
  state_->publish("user:u1", "notification", {{"kind", "mention"}});
  auto broadcast = next(*ws);
  EXPECT_EQ(broadcast["event"], "broadcast");
  EXPECT_EQ(broadcast["topic"], "realtime:user:u1");
  EXPECT_EQ(broadcast["payload"]["event"], "notification");
  EXPECT_EQ(broadcast["payload"]["payload"]["kind"], "mention");
  send(*ws, R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":2})");
  EXPECT_EQ(next(*ws)["payload"]["status"], "ok");
}

// Regression test for #13: a database error in a join or a signed-in request ended the process.
// A new token is checked on a request worker: its answer still comes before the answer to the
// next frame, and a token of someone else, or one whose session cannot be checked, ends the join
// or the socket.
TEST_F(RealtimeSession, ChecksANewAccessTokenInOrder) {
  auto ws = connect("2.0.0");
  send(*ws, join_frame("1", "user:u1"));
  ASSERT_EQ(next(*ws)[4]["status"], "ok");
  const auto token = [](const std::string& ref, const std::string& value) {
    return json::array({"1", ref, "realtime:user:u1", "access_token", {{"access_token", value}}})
        .dump();
  };
  send(*ws, token("2", token_));
  send(*ws, R"([null,"hb","phoenix","heartbeat",{}])");
  auto renewed = next(*ws);
  EXPECT_EQ(renewed[1], "2");
  EXPECT_EQ(renewed[4]["status"], "ok");
  EXPECT_EQ(next(*ws)[1], "hb");

  store_.insert_user({"u2", "u2@x.test", {}, {}, {}, "email", json::object(), "t", {}, "t", "t"});
  send(*ws, token("3", tokens_.sign_in(*store_.find_user("u2"), "password")["access_token"]));
  auto ended = next(*ws);
  EXPECT_EQ(ended[3], "phx_error");
  EXPECT_NE(ended[4]["reason"].get<std::string>().find("another user"), std::string::npos);

  auto other = connect("2.0.0");
  send(*other, join_frame("1", "user:u1"));
  ASSERT_EQ(next(*other)[4]["status"], "ok");
  exec("ALTER TABLE auth_session RENAME TO auth_session_gone");
  send(*other, token("2", token_));
  try {
    for (;;) next(*other);
  } catch (const boost::system::system_error& e) {
    EXPECT_EQ(e.code(), websocket::error::closed) << e.code().message();
  }
  EXPECT_EQ(other->reason().code, websocket::close_code::internal_error);
  exec("ALTER TABLE auth_session_gone RENAME TO auth_session");
}

// The joins of a session that ended are checked again on a request worker; what is published
// meanwhile waits for that check and so never reaches the ended session.
TEST_F(RealtimeSession, WithdrawsTheJoinsOfAnEndedSessionBeforeAnyLaterBroadcast) {
  auto ws = connect("2.0.0");
  send(*ws, join_frame("1", "space:s1"));
  ASSERT_EQ(next(*ws)[4]["status"], "ok");
  auto session = std::get<http::AuthUser>(tokens_.verify(token_)).session_id;
  store_.end_sessions("u1", session, db::SignOutScope::Global);
  state_->sessions_ended("u1");
  state_->publish("space:s1", "activity", {{"n", 1}});
  auto ended = next(*ws);
  EXPECT_EQ(ended[3], "phx_error");
  EXPECT_NE(ended[4]["reason"].get<std::string>().find("session has ended"), std::string::npos);
  send(*ws, R"([null,"hb","phoenix","heartbeat",{}])");
  EXPECT_EQ(next(*ws)[1], "hb");
}

TEST_F(RealtimeSession, ADatabaseFailureEndsOnlyItsRequestOrSocket) {
  auto ws = connect("2.0.0");
  exec("DROP TABLE space_member");
  send(*ws, join_frame("1", "space:s1"));
  try {
    for (;;) next(*ws);
  } catch (const boost::system::system_error& e) {
    EXPECT_EQ(e.code(), websocket::error::closed) << e.code().message();
  }
  EXPECT_EQ(ws->reason().code, websocket::close_code::internal_error);

  EXPECT_EQ(http_status("/t/me"), 200);
  exec("ALTER TABLE auth_session RENAME TO auth_session_gone");
  EXPECT_EQ(http_status("/t/me"), 500);
  exec("ALTER TABLE auth_session_gone RENAME TO auth_session");
  EXPECT_EQ(http_status("/t/me"), 200);

  auto other = connect("2.0.0");
  send(*other, join_frame("1", "user:u1"));
  EXPECT_EQ(next(*other)[4]["status"], "ok");
}

// Several processes: events of another process arrive through the relay and are checked like
// our own; ours leave through it, with the access version they were published under.
TEST_F(RealtimeSession, RelaysEventsBetweenProcessesWithAccessChecked) {
  using realtime::RelayedEvent;
  struct Recorder : realtime::Relay {
    std::mutex mutex;
    std::vector<RelayedEvent> sent;
    void send(RelayedEvent e) override {
      std::lock_guard lock(mutex);
      sent.push_back(std::move(e));
    }
    std::vector<RelayedEvent> taken() {
      std::lock_guard lock(mutex);
      return std::exchange(sent, {});
    }
  } relay;
  state_->set_relay(&relay);
  auto space = connect("2.0.0");
  send(*space, join_frame("1", "space:s1"));
  ASSERT_EQ(next(*space)[4]["status"], "ok");
  auto user = connect("1.0.0");
  send(*user, json{{"topic", "realtime:user:u1"},
                   {"event", "phx_join"},
                   {"payload", {{"config", {{"private", true}}}, {"access_token", token_}}},
                   {"ref", "1"},
                   {"join_ref", "1"}}
                  .dump());
  ASSERT_EQ(next(*user)["payload"]["status"], "ok");

  state_->publish("space:s1", "activity", {{"n", 1}});
  EXPECT_EQ(next(*space)["payload"]["n"], 1);
  auto sent = relay.taken();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (RelayedEvent{RelayedEvent::Kind::Broadcast,
                                   "space:s1",
                                   "activity",
                                   {{"n", 1}},
                                   store_.access_version(),
                                   {}}));

  // Nobody here listens: the version is not read (the receiver reads its own).
  state_->publish("channel:c9", "message.created", {{"n", 9}});
  sent = relay.taken();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].access_version, std::nullopt);

  // From another process: delivered here, and not sent out again.
  const auto version = store_.access_version();
  state_->deliver_relayed(
      {RelayedEvent::Kind::Broadcast, "space:s1", "activity", {{"n", 2}}, version, {}});
  EXPECT_EQ(next(*space)["payload"]["n"], 2);
  state_->deliver_relayed(
      {RelayedEvent::Kind::Broadcast, "user:u1", "notification", {{"n", 3}}, std::nullopt, {}});
  EXPECT_EQ(next(*user)["payload"]["payload"]["n"], 3);
  EXPECT_TRUE(relay.taken().empty());

  // Removed from the space through the other process: its next event carries the newer
  // version, so the right is checked again and the join ends.
  exec("DELETE FROM space_member WHERE user_id = 'u1'");
  state_->deliver_relayed({RelayedEvent::Kind::Broadcast,
                           "space:s1",
                           "activity",
                           {{"n", 4}},
                           store_.access_version(),
                           {}});
  auto withdrawn = next(*space);
  EXPECT_EQ(withdrawn[3], "phx_error");

  // Signed out through the other process: the joins resting on that session end at once.
  auto session = std::get<http::AuthUser>(tokens_.verify(token_)).session_id;
  store_.end_sessions("u1", session, db::SignOutScope::Global);
  state_->deliver_relayed({RelayedEvent::Kind::SessionsEnded, {}, {}, {}, std::nullopt, "u1"});
  auto ended = next(*user);
  EXPECT_EQ(ended["event"], "phx_error");
  EXPECT_NE(ended["payload"]["reason"].get<std::string>().find("session has ended"),
            std::string::npos);
  // Ended here: the other processes hear of it.
  state_->sessions_ended("u1");
  sent = relay.taken();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, RelayedEvent::Kind::SessionsEnded);
  EXPECT_EQ(sent[0].user_id, "u1");
  state_->set_relay(nullptr);
}

// When the relay could not hear the other processes for a while, every join ends with a reason
// that is no refusal, so the client joins again and fetches what it missed.
TEST_F(RealtimeSession, SendsEveryJoinToRejoinAfterTheRelayMissedEvents) {
  auto ws = connect("2.0.0");
  send(*ws, join_frame("1", "user:u1"));
  ASSERT_EQ(next(*ws)[4]["status"], "ok");
  send(*ws, join_frame("2", "space:s1"));
  ASSERT_EQ(next(*ws)[4]["status"], "ok");
  state_->relay_missed_events();
  std::set<std::string> ended;
  for (int i = 0; i < 2; ++i) {
    auto frame = next(*ws);
    EXPECT_EQ(frame[3], "phx_error");
    const auto reason = frame[4]["reason"].get<std::string>();
    EXPECT_EQ(reason.find("nauthori"), std::string::npos) << reason;
    ended.insert(frame[2].get<std::string>());
  }
  EXPECT_EQ(ended, (std::set<std::string>{"realtime:user:u1", "realtime:space:s1"}));
  send(*ws, join_frame("3", "user:u1"));
  EXPECT_EQ(next(*ws)[4]["status"], "ok");
}

}  // namespace
}  // namespace banterly
