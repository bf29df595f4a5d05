/*
 * Fills an empty store with a fixed demo data set: nine users sharing one password hash, eight of
 * them in one space as owners, admins, members and guests, then three hubs, public and private
 * channels, two direct messages, messages with a thread, reactions, an attachment and a pending
 * invitation. seed_demo does nothing and returns false when the store already holds data, so a
 * store is seeded at most once. Fixed ids and times let tests and demos refer to rows directly.
 * The invite token is stored only as a hash, and its join link is written to the outbox.
 */
#include "backend/seed/seed.hpp"

#include "backend/auth/password.hpp"
#include "backend/util/crypto.hpp"
#include "backend/util/outbox.hpp"
#include "backend/util/text.hpp"
#include "backend/util/time.hpp"
#include "chat/rules/invite_code.hpp"

namespace banterly::seed {

namespace {

// Fixed ids, so that tests and demos can name things. "…-4000-8000-…" keeps them valid UUIDs.
constexpr const char* kSpace = "00000000-0000-4000-8000-000000005001";
constexpr const char* kLobby = "00000000-0000-4000-8000-000000006001";       // public hub
constexpr const char* kDesign = "00000000-0000-4000-8000-000000006002";      // private hub
constexpr const char* kClients = "00000000-0000-4000-8000-000000006003";     // public hub, a guest
constexpr const char* kGeneral = "00000000-0000-4000-8000-000000007001";     // public, Lobby
constexpr const char* kLeads = "00000000-0000-4000-8000-000000007002";       // private, Lobby
constexpr const char* kStudio = "00000000-0000-4000-8000-000000007003";      // public, Design
constexpr const char* kDm = "00000000-0000-4000-8000-000000007004";          // Ann and Cara
constexpr const char* kClientRoom = "00000000-0000-4000-8000-000000007005";  // public, Clients
constexpr const char* kDmBenEve = "00000000-0000-4000-8000-000000007006";    // Ben and Eve
constexpr const char* kInvite = "00000000-0000-4000-8000-000000008001";      // to ivy@example.com

// The last 12 digits are 800000 + n, so n = 5 gives ...000000800005; the fixed width keeps ids in
// n order when sorted as text.
std::string message_id(int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012d", 800000 + n);
  return buf;
}

// Demo times start on Monday 2 March 2026, 09:00 UTC.
std::string at_minute(int minute) {
  // Whole minutes are added in milliseconds: minute 90 lands 90 × 60000 ms after the start.
  return format_iso(*parse_iso("2026-03-02T09:00:00Z") + std::int64_t{minute} * 60000);
}

}  // namespace

// A function-local static returns the same list on every call; seed_demo relies on its order by
// indexing users[0] through users[8].
const std::vector<DemoUser>& demo_users() {
  static const std::vector<DemoUser> kUsers = {
      {"00000000-0000-4000-8000-000000000001", "ann@example.com", "Ann Lee"},     // owner
      {"00000000-0000-4000-8000-000000000002", "ben@example.com", "Ben Ortiz"},   // admin
      {"00000000-0000-4000-8000-000000000003", "cara@example.com", "Cara Diaz"},  // member
      {"00000000-0000-4000-8000-000000000004", "dan@example.com", "Dan Guest"},   // guest
      {"00000000-0000-4000-8000-000000000005", "eve@example.com", "Eve Stone"},   // member
      {"00000000-0000-4000-8000-000000000006", "finn@example.com", "Finn Out"},   // no space
      {"00000000-0000-4000-8000-000000000007", "gia@example.com", "Gia Park"},    // owner
      {"00000000-0000-4000-8000-000000000008", "hal@example.com", "Hal Moss"},    // admin
      {"00000000-0000-4000-8000-000000000009", "ida@example.com", "Ida Client"},  // guest
  };
  return kUsers;
}

bool seed_demo(const Config& config, db::Store& store, storage::FileStore& files) {
  // Any existing data stops seeding, so starting again against a seeded store leaves it as it is.
  if (!store.empty()) return false;
  const auto& users = demo_users();
  // Hashed once and shared by all nine users, since every demo account uses config.demo_password.
  auto hash = auth::hash_password(config.demo_password);
  // A hashing failure throws, leaving false to mean only that the store was already filled.
  if (!hash) throw std::runtime_error("password hashing failed");
  const auto now = format_iso(now_ms());
  for (const auto& u : users) {
    db::UserRecord r;
    r.id = u.id;
    r.email = u.email;
    r.password_hash = *hash;
    r.full_name = u.full_name;
    r.user_metadata = {{"full_name", u.full_name}};
    r.email_confirmed_at = now;
    r.created_at = now;
    r.updated_at = now;
    store.insert_user(r);
  }
  // users[5] gets no variable here and no membership below, so that account belongs to no space.
  const std::string ann = users[0].id, ben = users[1].id, cara = users[2].id, dan = users[3].id,
                    eve = users[4].id, gia = users[6].id, hal = users[7].id, ida = users[8].id;

  store.insert_space({kSpace, "Lumenfold Studio", "forest", "DEM0-2026-K7M3", ann, now});
  store.insert_space_member(kSpace, ann, "owner");
  store.insert_space_member(kSpace, ben, "admin");
  store.insert_space_member(kSpace, cara, "member");
  store.insert_space_member(kSpace, dan, "guest");
  store.insert_space_member(kSpace, eve, "member");
  // The space ends up with two owners, two admins, two members and two guests.
  store.insert_space_member(kSpace, gia, "owner");
  store.insert_space_member(kSpace, hal, "admin");
  store.insert_space_member(kSpace, ida, "guest");

  store.insert_hub({kLobby, kSpace, "Lobby", "public", "Everyone's channels", ann, now});
  store.insert_hub({kDesign, kSpace, "Design", "private", "The design team", ann, now});
  store.insert_hub({kClients, kSpace, "Clients", "public", "Work with our clients", ben, now});
  for (const auto& id : {ann, cara, dan}) store.insert_hub_member(kDesign, id);
  store.insert_hub_member(kClients, dan);
  // users[8] is a guest in Clients only, not in Design, and joins only client-room below.
  store.insert_hub_member(kClients, ida);  // a guest of one hub only

  store.insert_channel({kGeneral, kSpace, std::string(kLobby), "public", "general",
                        "Company-wide news", std::nullopt, ann, now});
  store.insert_channel({kLeads, kSpace, std::string(kLobby), "private", "leads", "Leads only",
                        std::nullopt, ann, now});
  store.insert_channel({kStudio, kSpace, std::string(kDesign), "public", "studio", std::nullopt,
                        std::nullopt, ann, now});
  // This direct message's key is the two user ids joined by ":", while the later one puts the
  // space id first; both key forms are seeded.
  store.insert_channel(
      {kDm, kSpace, std::nullopt, "dm", std::nullopt, std::nullopt, ann + ":" + cara, ann, now});
  store.insert_channel({kClientRoom, kSpace, std::string(kClients), "public", "client-room",
                        std::nullopt, std::nullopt, ben, now});
  for (const auto& id : {ann, ben, cara, eve}) store.insert_channel_member(kGeneral, id);
  for (const auto& id : {ann, ben}) store.insert_channel_member(kLeads, id);
  for (const auto& id : {ann, cara, dan}) store.insert_channel_member(kStudio, id);
  for (const auto& id : {ann, cara}) store.insert_channel_member(kDm, id);
  for (const auto& id : {ben, dan, ida}) store.insert_channel_member(kClientRoom, id);
  store.insert_channel({kDmBenEve, kSpace, std::nullopt, "dm", std::nullopt, std::nullopt,
                        std::string(kSpace) + ":" + ben + ":" + eve, ben, now});
  for (const auto& id : {ben, eve}) store.insert_channel_member(kDmBenEve, id);

  // #general: 60 top-level messages a minute apart (more than one page), two of them at the
  // same time so that paging must break ties by id.
  const std::vector<std::string> authors = {ann, ben, cara, eve};
  // Authors cycle through four users by i % 4: i = 1 gives the second user in the list, i = 4 the
  // first.
  for (int i = 1; i <= 60; ++i) {
    std::string body = "Update number " + std::to_string(i) + " from the studio floor";
    if (i == 10) body = "The budget for spring is ready for review";
    if (i == 20) body = "Café menu: crème brûlée on Friday";
    if (i == 30) body = "Quarterly budget draft attached";
    // Message 51 takes minute 50, the same time as message 50, which gives the tie; message 40
    // alone gets the "highlight" value.
    store.insert_message({message_id(i), kGeneral, authors[i % authors.size()], body,
                          i == 40 ? std::optional<std::string>("highlight") : std::nullopt,
                          std::nullopt, std::nullopt, at_minute(i == 51 ? 50 : i)});
  }
  // A thread under message 5.
  for (int r = 1; r <= 3; ++r) {
    // Replies alternate, with odd r from cara and even r from ben; all name message 5 as parent
    // and come at minutes 101 to 103, after the 60 top-level posts.
    store.insert_message({message_id(100 + r), kGeneral, r % 2 ? cara : ben,
                          "Reply " + std::to_string(r) + " about the budget", std::nullopt,
                          message_id(5), std::nullopt, at_minute(100 + r)});
  }
  store.insert_reaction(message_id(60), ben, "👍");
  store.insert_reaction(message_id(60), cara, "👍");
  // One user gives two emoji and two users share one, so message 60 carries grouped reactions.
  store.insert_reaction(message_id(60), cara, "🎉");

  // The content is only a small PDF header; the attachment row copies the id, name, type and size
  // that put returns.
  auto pdf = files.put("%PDF-1.4\n% Banterly demo budget\n", "application/pdf", "budget-2026.pdf");
  store.insert_attachment({"00000000-0000-4000-8000-000000009001", message_id(30), kGeneral, ann,
                           pdf.filename, pdf.content_type, pdf.size, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt, pdf.id, std::nullopt, at_minute(30)});

  // Each of these messages sits in a channel with its own member set, and all but the last mention
  // "budget", as some #general posts do.
  store.insert_message({message_id(200), kLeads, ben, "Leads only: the budget is tight",
                        std::nullopt, std::nullopt, std::nullopt, at_minute(200)});
  store.insert_message({message_id(300), kStudio, cara, "Design budget moodboard is up",
                        std::nullopt, std::nullopt, std::nullopt, at_minute(300)});
  store.insert_message({message_id(400), kDm, ann, "Just between us: the budget looks fine",
                        std::nullopt, std::nullopt, std::nullopt, at_minute(400)});
  store.insert_message({message_id(500), kClientRoom, dan, "Client budget questions", std::nullopt,
                        std::nullopt, std::nullopt, at_minute(500)});
  store.insert_message({message_id(600), kDmBenEve, eve, "Lunch on Thursday?", std::nullopt,
                        std::nullopt, std::nullopt, at_minute(600)});

  // A pending invitation; its link is only in the outbox, as a real one would be.
  auto token = chat::rules::make_invite_token();
  store.insert_invite(
      {kInvite, kSpace, "ivy@example.com", "member", sha256_hex(token), ann, now, std::nullopt});
  write_outbox(config, "ivy@example.com", "You're invited to Lumenfold Studio on Banterly",
               "You've been invited to Lumenfold Studio on Banterly. To join, open Banterly "
               "and paste this link under \"Join your team\":\n" +
                   config.base_url() + "/join?invite=" + percent_encode(token) + "\n");
  // true tells the caller that the demo data was written.
  return true;
}

}  // namespace banterly::seed
