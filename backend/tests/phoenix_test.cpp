/*
 * Tests the realtime frame codec in both protocol versions. Version two uses five-element arrays
 * of join_ref, ref, topic, event and payload; version one uses objects. Broadcasts are encoded as
 * a binary user-broadcast frame for version two and as a text "broadcast" frame otherwise.
 */
#include "backend/realtime/phoenix.hpp"
#include "backend/realtime/broadcast.hpp"

#include <gtest/gtest.h>

namespace banterly::realtime {
namespace {

TEST(Phoenix, DecodesAndRepliesInTheArrayForm) {
  auto f = decode_text(R"(["3","4","realtime:space:s1","phx_join",{"access_token":"t"}])", Vsn::V2);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->join_ref, "3");
  EXPECT_EQ(f->topic, "realtime:space:s1");
  // The reply keeps the request's join_ref, ref and topic and wraps the response with a status.
  EXPECT_EQ(encode_text(reply(*f, true, nlohmann::json::object()), Vsn::V2),
            R"(["3","4","realtime:space:s1","phx_reply",{"response":{},"status":"ok"}])");
}

TEST(Phoenix, DecodesTheObjectFormOfVersionOne) {
  auto f = decode_text(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":7})", Vsn::V1);
  ASSERT_TRUE(f);
  // A numeric ref in the object form comes back as text, and an absent join_ref stays empty.
  EXPECT_EQ(f->ref, "7");
  EXPECT_FALSE(f->join_ref);
}

TEST(Phoenix, RejectsFramesOfTheWrongShape) {
  // Empty input, wrong lengths, a non-text ref and non-JSON are all refused.
  for (const char* text : {"", "[]", "{}", R"([null,null,1,"e",{}])", "[1,2,3,4]", "not json"}) {
    EXPECT_FALSE(decode_text(text, Vsn::V2)) << text;
  }
}

TEST(Phoenix, EncodesBroadcastsAsBinaryUserBroadcastFrames) {
  auto bytes = encode_binary_broadcast("realtime:t", "ev", {{"a", 1}});
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(bytes[0], 4);   // user broadcast
  EXPECT_EQ(bytes[1], 10);  // topic length
  EXPECT_EQ(bytes[2], 2);   // event length
  EXPECT_EQ(bytes[3], 0);   // no metadata
  EXPECT_EQ(bytes[4], 1);   // JSON payload
  // After the five header bytes come the topic, the event and the JSON payload, with no
  // separators; "realtime:t" is 10 bytes long.
  EXPECT_EQ(bytes.substr(5), R"(realtime:tev{"a":1})");
}

TEST(Phoenix, EncodesOneBroadcastOnceForEachVersionAskedFor) {
  nlohmann::json payload = {{"id", "m1"}};
  // The topic gets the "realtime:" prefix. The two flags choose which versions get a frame, and
  // the last call shows that with the first flag false no version-one frame is built.
  auto both = make_broadcast("channel:c1", "message.created", payload, 7, true, true);
  EXPECT_EQ(both->full_topic, "realtime:channel:c1");
  EXPECT_EQ(both->access_version, 7);
  EXPECT_TRUE(both->binary(Vsn::V2));
  EXPECT_EQ(*both->frame(Vsn::V2),
            encode_binary_broadcast("realtime:channel:c1", "message.created", payload));
  EXPECT_FALSE(both->binary(Vsn::V1));
  auto v1 = decode_text(*both->frame(Vsn::V1), Vsn::V1);
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->event, "broadcast");
  EXPECT_EQ(v1->payload["payload"], payload);
  EXPECT_FALSE(make_broadcast("channel:c1", "e", payload, 1, false, true)->v1);

  // A topic too long for the binary header goes out as a text frame.
  auto long_topic =
      make_broadcast("channel:" + std::string(300, 'x'), "e", payload, 1, false, true);
  EXPECT_FALSE(long_topic->binary(Vsn::V2));
  auto v2 = decode_text(*long_topic->frame(Vsn::V2), Vsn::V2);
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->payload["event"], "e");
}

}  // namespace
}  // namespace banterly::realtime
