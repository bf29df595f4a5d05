#include "backend/db/migrations.hpp"

#include <string>

#include "backend/util/time.hpp"

namespace banterly::db {

namespace {

// Times are ISO 8601 UTC texts with milliseconds (see util/time.hpp), so they sort as texts, as
// the clients compare them. Booleans are 0/1 integers. The SQL stays close to what PostgreSQL
// accepts, except for the full-text index, which lives behind the store's search.
constexpr std::string_view kInitial = R"sql(
CREATE TABLE app_user (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT,
  full_name TEXT,
  avatar_url TEXT,
  provider TEXT NOT NULL DEFAULT 'email',
  user_metadata TEXT NOT NULL DEFAULT '{}',
  email_confirmed_at TEXT,
  last_sign_in_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);

CREATE TABLE auth_session (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  method TEXT NOT NULL,
  created_at TEXT NOT NULL,
  ended_at TEXT
);
CREATE INDEX auth_session_user ON auth_session(user_id);

CREATE TABLE refresh_token (
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES auth_session(id) ON DELETE CASCADE,
  parent_hash TEXT,
  revoked INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX refresh_token_session ON refresh_token(session_id);

CREATE TABLE flow_state (
  id TEXT PRIMARY KEY,
  provider TEXT NOT NULL,
  code_challenge TEXT,
  code_challenge_method TEXT,
  redirect_to TEXT NOT NULL,
  user_id TEXT REFERENCES app_user(id) ON DELETE CASCADE,
  auth_code_hash TEXT UNIQUE,
  created_at TEXT NOT NULL,
  used_at TEXT
);

CREATE TABLE one_time_token (
  token_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  created_at TEXT NOT NULL,
  used_at TEXT
);

CREATE TABLE space (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT 'forest',
  icon_url TEXT,
  invite_code TEXT UNIQUE,
  storage_bytes INTEGER NOT NULL DEFAULT 0,
  created_by TEXT NOT NULL REFERENCES app_user(id),
  created_at TEXT NOT NULL
);

CREATE TABLE space_member (
  space_id TEXT NOT NULL REFERENCES space(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('owner', 'admin', 'member', 'guest')),
  joined_at TEXT NOT NULL,
  PRIMARY KEY (space_id, user_id)
);
CREATE INDEX space_member_user ON space_member(user_id);

CREATE TABLE hub (
  id TEXT PRIMARY KEY,
  space_id TEXT NOT NULL REFERENCES space(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  visibility TEXT NOT NULL CHECK (visibility IN ('public', 'private')),
  description TEXT,
  created_by TEXT NOT NULL REFERENCES app_user(id),
  created_at TEXT NOT NULL
);
CREATE INDEX hub_space ON hub(space_id);

CREATE TABLE hub_member (
  hub_id TEXT NOT NULL REFERENCES hub(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  added_by TEXT,
  added_at TEXT NOT NULL,
  PRIMARY KEY (hub_id, user_id)
);
CREATE INDEX hub_member_user ON hub_member(user_id);

CREATE TABLE channel (
  id TEXT PRIMARY KEY,
  space_id TEXT NOT NULL REFERENCES space(id) ON DELETE CASCADE,
  hub_id TEXT REFERENCES hub(id) ON DELETE SET NULL,
  kind TEXT NOT NULL CHECK (kind IN ('public', 'private', 'dm')),
  name TEXT,
  topic TEXT,
  dm_key TEXT UNIQUE,
  created_by TEXT NOT NULL REFERENCES app_user(id),
  created_at TEXT NOT NULL,
  last_message_at TEXT
);
CREATE INDEX channel_space ON channel(space_id);
CREATE INDEX channel_hub ON channel(hub_id);

CREATE TABLE channel_member (
  channel_id TEXT NOT NULL REFERENCES channel(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  last_read_at TEXT,
  last_read_message_id TEXT,
  unread_count INTEGER NOT NULL DEFAULT 0,
  mention_count INTEGER NOT NULL DEFAULT 0,
  notify_level TEXT NOT NULL DEFAULT 'all' CHECK (notify_level IN ('all', 'mentions', 'none')),
  hidden INTEGER NOT NULL DEFAULT 0,
  sort_position INTEGER,
  joined_at TEXT NOT NULL,
  PRIMARY KEY (channel_id, user_id)
);
CREATE INDEX channel_member_user ON channel_member(user_id);

CREATE TABLE message (
  id TEXT PRIMARY KEY,
  channel_id TEXT NOT NULL REFERENCES channel(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id),
  body TEXT NOT NULL DEFAULT '',
  emphasis TEXT CHECK (emphasis IS NULL OR emphasis IN ('highlight', 'banner')),
  parent_id TEXT REFERENCES message(id) ON DELETE CASCADE,
  reply_count INTEGER NOT NULL DEFAULT 0,
  last_reply_at TEXT,
  recent_reply_user_ids TEXT,
  created_at TEXT NOT NULL,
  edited_at TEXT,
  deleted_at TEXT,
  client_id TEXT
);
CREATE INDEX message_channel_time ON message(channel_id, parent_id, created_at, id);
CREATE INDEX message_parent_time ON message(parent_id, created_at, id);
CREATE UNIQUE INDEX message_client ON message(user_id, client_id);

CREATE TABLE message_reaction (
  message_id TEXT NOT NULL REFERENCES message(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  emoji TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (message_id, user_id, emoji)
);

CREATE TABLE stored_file (
  id TEXT PRIMARY KEY,
  content_type TEXT NOT NULL,
  filename TEXT NOT NULL,
  size INTEGER NOT NULL,
  created_at TEXT NOT NULL
);

CREATE TABLE message_attachment (
  id TEXT PRIMARY KEY,
  message_id TEXT REFERENCES message(id) ON DELETE CASCADE,
  channel_id TEXT NOT NULL REFERENCES channel(id) ON DELETE CASCADE,
  uploader_id TEXT NOT NULL REFERENCES app_user(id),
  filename TEXT NOT NULL,
  content_type TEXT NOT NULL,
  size INTEGER NOT NULL,
  width INTEGER,
  height INTEGER,
  thumbnail_content_type TEXT,
  thumbnail_size INTEGER,
  file_id TEXT NOT NULL REFERENCES stored_file(id),
  thumbnail_file_id TEXT REFERENCES stored_file(id),
  created_at TEXT NOT NULL
);
CREATE INDEX message_attachment_message ON message_attachment(message_id);

CREATE TABLE mention (
  message_id TEXT NOT NULL REFERENCES message(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  PRIMARY KEY (message_id, user_id)
);

CREATE TABLE notification (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  space_id TEXT REFERENCES space(id) ON DELETE CASCADE,
  channel_id TEXT REFERENCES channel(id) ON DELETE CASCADE,
  message_id TEXT REFERENCES message(id) ON DELETE CASCADE,
  actor_id TEXT REFERENCES app_user(id),
  created_at TEXT NOT NULL,
  read_at TEXT
);
CREATE INDEX notification_user_time ON notification(user_id, created_at, id);

CREATE TABLE invite (
  id TEXT PRIMARY KEY,
  space_id TEXT NOT NULL REFERENCES space(id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('admin', 'member', 'guest')),
  token_hash TEXT NOT NULL UNIQUE,
  created_by TEXT NOT NULL REFERENCES app_user(id),
  created_at TEXT NOT NULL,
  accepted_at TEXT,
  revoked_at TEXT
);

CREATE TABLE scheduled_message (
  id TEXT PRIMARY KEY,
  channel_id TEXT NOT NULL REFERENCES channel(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  body TEXT NOT NULL,
  mention_user_ids TEXT NOT NULL DEFAULT '[]',
  parent_id TEXT REFERENCES message(id) ON DELETE CASCADE,
  send_at TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX scheduled_message_due ON scheduled_message(send_at);

CREATE TABLE preference (
  user_id TEXT PRIMARY KEY REFERENCES app_user(id) ON DELETE CASCADE,
  email_dms INTEGER NOT NULL DEFAULT 1,
  email_mentions INTEGER NOT NULL DEFAULT 1,
  digest TEXT NOT NULL DEFAULT 'daily' CHECK (digest IN ('daily', 'off'))
);
)sql";

// Full-text index over message bodies and attachment file names, kept in step by triggers.
constexpr std::string_view kSearch = R"sql(
CREATE VIRTUAL TABLE message_fts USING fts5(
  body, content='message', content_rowid='rowid', tokenize='unicode61 remove_diacritics 2');
CREATE TRIGGER message_fts_insert AFTER INSERT ON message BEGIN
  INSERT INTO message_fts(rowid, body) VALUES (new.rowid, new.body);
END;
CREATE TRIGGER message_fts_delete AFTER DELETE ON message BEGIN
  INSERT INTO message_fts(message_fts, rowid, body) VALUES ('delete', old.rowid, old.body);
END;
CREATE TRIGGER message_fts_update AFTER UPDATE OF body ON message BEGIN
  INSERT INTO message_fts(message_fts, rowid, body) VALUES ('delete', old.rowid, old.body);
  INSERT INTO message_fts(rowid, body) VALUES (new.rowid, new.body);
END;

CREATE VIRTUAL TABLE attachment_fts USING fts5(
  filename, content='message_attachment', content_rowid='rowid',
  tokenize='unicode61 remove_diacritics 2');
CREATE TRIGGER attachment_fts_insert AFTER INSERT ON message_attachment BEGIN
  INSERT INTO attachment_fts(rowid, filename) VALUES (new.rowid, new.filename);
END;
CREATE TRIGGER attachment_fts_delete AFTER DELETE ON message_attachment BEGIN
  INSERT INTO attachment_fts(attachment_fts, rowid, filename)
    VALUES ('delete', old.rowid, old.filename);
END;
CREATE TRIGGER attachment_fts_update AFTER UPDATE OF filename ON message_attachment BEGIN
  INSERT INTO attachment_fts(attachment_fts, rowid, filename)
    VALUES ('delete', old.rowid, old.filename);
  INSERT INTO attachment_fts(rowid, filename) VALUES (new.rowid, new.filename);
END;
)sql";

// What the chat service keeps beside the first schema: invitations of a guest to one hub,
// pictures as stored files (their addresses are signed afresh on every read, so they expire),
// accounts deleted by their owner (the row stays so that their messages keep an author), and
// each person's own order of channels, which also covers public channels they have not joined.
constexpr std::string_view kChatSpaces = R"sql(
ALTER TABLE invite ADD COLUMN hub_id TEXT REFERENCES hub(id) ON DELETE CASCADE;
ALTER TABLE space ADD COLUMN icon_file_id TEXT REFERENCES stored_file(id);
ALTER TABLE app_user ADD COLUMN avatar_file_id TEXT REFERENCES stored_file(id);
ALTER TABLE app_user ADD COLUMN deleted_at TEXT;
CREATE INDEX invite_space ON invite(space_id);
CREATE TABLE channel_position (
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  channel_id TEXT NOT NULL REFERENCES channel(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (user_id, channel_id)
);
)sql";

// Messages: the channel's current banner, why a scheduled message could not be sent, and which
// notifications already went out in a digest.
constexpr std::string_view kMessages = R"sql(
ALTER TABLE channel ADD COLUMN banner_message_id TEXT;
ALTER TABLE scheduled_message ADD COLUMN failed_reason TEXT;
ALTER TABLE notification ADD COLUMN digested_at TEXT;
ALTER TABLE preference ADD COLUMN last_digest_at TEXT;
CREATE INDEX message_attachment_pending ON message_attachment(uploader_id) WHERE message_id IS NULL;
)sql";

// A counter that every change to who may read what moves on, in the same transaction as the
// change: memberships, roles, hub visibility, channel kind and place, ended sign-ins, deleted
// accounts. Realtime connections confirm a topic once and check again only after it moved.
constexpr std::string_view kAccessVersion = R"sql(
CREATE TABLE access_version (id INTEGER PRIMARY KEY CHECK (id = 1), n INTEGER NOT NULL);
INSERT INTO access_version (id, n) VALUES (1, 1);
CREATE TRIGGER access_space_member_insert AFTER INSERT ON space_member BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_space_member_delete AFTER DELETE ON space_member BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_space_member_update AFTER UPDATE OF space_id, user_id, role ON space_member
  BEGIN UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_hub_member_insert AFTER INSERT ON hub_member BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_hub_member_delete AFTER DELETE ON hub_member BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_hub_member_update AFTER UPDATE OF hub_id, user_id ON hub_member BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_channel_member_insert AFTER INSERT ON channel_member BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_channel_member_delete AFTER DELETE ON channel_member BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_channel_member_update AFTER UPDATE OF channel_id, user_id
  ON channel_member BEGIN UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_hub_delete AFTER DELETE ON hub BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_hub_update AFTER UPDATE OF space_id, visibility ON hub BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_channel_delete AFTER DELETE ON channel BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_channel_update AFTER UPDATE OF space_id, hub_id, kind ON channel BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_space_delete AFTER DELETE ON space BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_session_update AFTER UPDATE OF ended_at, user_id ON auth_session BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_session_delete AFTER DELETE ON auth_session BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_user_update AFTER UPDATE OF deleted_at ON app_user BEGIN
  UPDATE access_version SET n = n + 1; END;
CREATE TRIGGER access_user_delete AFTER DELETE ON app_user BEGIN
  UPDATE access_version SET n = n + 1; END;
)sql";

// PostgreSQL: the schema of the SQLite steps 1 to 5 at once, as one step numbered 5, so that
// later steps carry the same numbers in both lists. Integers are 64-bit; `rowid` keeps the order
// rows were added in, as SQLite's implicit one does, for ties between equal times. Search works on
// words split at every ASCII mark (as the SQLite index splits them), without accents.
constexpr std::string_view kPostgresSchema = R"sql(
CREATE EXTENSION IF NOT EXISTS unaccent;
CREATE TEXT SEARCH CONFIGURATION banterly_search (COPY = pg_catalog.simple);
ALTER TEXT SEARCH CONFIGURATION banterly_search
  ALTER MAPPING FOR asciiword, word, numword, asciihword, hword, numhword, hword_asciipart,
    hword_part, hword_numpart WITH unaccent, simple;
CREATE FUNCTION banterly_search_words(content text) RETURNS tsvector
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  RETURN to_tsvector('banterly_search'::regconfig,
                     regexp_replace(content, '[\x01-/:-@\[-`{-\x7f]+', ' ', 'g'));

CREATE TABLE app_user (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT,
  full_name TEXT,
  avatar_url TEXT,
  provider TEXT NOT NULL DEFAULT 'email',
  user_metadata TEXT NOT NULL DEFAULT '{}',
  email_confirmed_at TEXT,
  last_sign_in_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  avatar_file_id TEXT,
  deleted_at TEXT
);
CREATE INDEX app_user_email_lower ON app_user (lower(email));

CREATE TABLE auth_session (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  method TEXT NOT NULL,
  created_at TEXT NOT NULL,
  ended_at TEXT
);
CREATE INDEX auth_session_user ON auth_session(user_id);

CREATE TABLE refresh_token (
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES auth_session(id) ON DELETE CASCADE,
  parent_hash TEXT,
  revoked BIGINT NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX refresh_token_session ON refresh_token(session_id);

CREATE TABLE flow_state (
  id TEXT PRIMARY KEY,
  provider TEXT NOT NULL,
  code_challenge TEXT,
  code_challenge_method TEXT,
  redirect_to TEXT NOT NULL,
  user_id TEXT REFERENCES app_user(id) ON DELETE CASCADE,
  auth_code_hash TEXT UNIQUE,
  created_at TEXT NOT NULL,
  used_at TEXT
);

CREATE TABLE one_time_token (
  token_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  created_at TEXT NOT NULL,
  used_at TEXT
);

CREATE TABLE stored_file (
  id TEXT PRIMARY KEY,
  content_type TEXT NOT NULL,
  filename TEXT NOT NULL,
  size BIGINT NOT NULL,
  created_at TEXT NOT NULL
);
ALTER TABLE app_user ADD FOREIGN KEY (avatar_file_id) REFERENCES stored_file(id);

CREATE TABLE space (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT 'forest',
  icon_url TEXT,
  invite_code TEXT UNIQUE,
  storage_bytes BIGINT NOT NULL DEFAULT 0,
  created_by TEXT NOT NULL REFERENCES app_user(id),
  created_at TEXT NOT NULL,
  icon_file_id TEXT REFERENCES stored_file(id)
);

CREATE TABLE space_member (
  space_id TEXT NOT NULL REFERENCES space(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('owner', 'admin', 'member', 'guest')),
  joined_at TEXT NOT NULL,
  PRIMARY KEY (space_id, user_id)
);
CREATE INDEX space_member_user ON space_member(user_id);

CREATE TABLE hub (
  id TEXT PRIMARY KEY,
  space_id TEXT NOT NULL REFERENCES space(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  visibility TEXT NOT NULL CHECK (visibility IN ('public', 'private')),
  description TEXT,
  created_by TEXT NOT NULL REFERENCES app_user(id),
  created_at TEXT NOT NULL
);
CREATE INDEX hub_space ON hub(space_id);

CREATE TABLE hub_member (
  hub_id TEXT NOT NULL REFERENCES hub(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  added_by TEXT,
  added_at TEXT NOT NULL,
  PRIMARY KEY (hub_id, user_id)
);
CREATE INDEX hub_member_user ON hub_member(user_id);

CREATE TABLE channel (
  id TEXT PRIMARY KEY,
  space_id TEXT NOT NULL REFERENCES space(id) ON DELETE CASCADE,
  hub_id TEXT REFERENCES hub(id) ON DELETE SET NULL,
  kind TEXT NOT NULL CHECK (kind IN ('public', 'private', 'dm')),
  name TEXT,
  topic TEXT,
  dm_key TEXT UNIQUE,
  created_by TEXT NOT NULL REFERENCES app_user(id),
  created_at TEXT NOT NULL,
  last_message_at TEXT,
  banner_message_id TEXT
);
CREATE INDEX channel_space ON channel(space_id);
CREATE INDEX channel_hub ON channel(hub_id);

CREATE TABLE channel_member (
  channel_id TEXT NOT NULL REFERENCES channel(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  last_read_at TEXT,
  last_read_message_id TEXT,
  unread_count BIGINT NOT NULL DEFAULT 0,
  mention_count BIGINT NOT NULL DEFAULT 0,
  notify_level TEXT NOT NULL DEFAULT 'all' CHECK (notify_level IN ('all', 'mentions', 'none')),
  hidden BIGINT NOT NULL DEFAULT 0,
  sort_position BIGINT,
  joined_at TEXT NOT NULL,
  PRIMARY KEY (channel_id, user_id)
);
CREATE INDEX channel_member_user ON channel_member(user_id);

CREATE TABLE channel_position (
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  channel_id TEXT NOT NULL REFERENCES channel(id) ON DELETE CASCADE,
  position BIGINT NOT NULL,
  PRIMARY KEY (user_id, channel_id)
);

CREATE TABLE message (
  id TEXT PRIMARY KEY,
  channel_id TEXT NOT NULL REFERENCES channel(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id),
  body TEXT NOT NULL DEFAULT '',
  emphasis TEXT CHECK (emphasis IS NULL OR emphasis IN ('highlight', 'banner')),
  parent_id TEXT REFERENCES message(id) ON DELETE CASCADE,
  reply_count BIGINT NOT NULL DEFAULT 0,
  last_reply_at TEXT,
  recent_reply_user_ids TEXT,
  created_at TEXT NOT NULL,
  edited_at TEXT,
  deleted_at TEXT,
  client_id TEXT,
  rowid BIGINT GENERATED ALWAYS AS IDENTITY UNIQUE,
  search_words tsvector GENERATED ALWAYS AS (banterly_search_words(body)) STORED
);
CREATE INDEX message_channel_time ON message(channel_id, parent_id, created_at, id);
CREATE INDEX message_parent_time ON message(parent_id, created_at, id);
CREATE UNIQUE INDEX message_client ON message(user_id, client_id);
CREATE INDEX message_search ON message USING gin (search_words);

CREATE TABLE message_reaction (
  message_id TEXT NOT NULL REFERENCES message(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  emoji TEXT NOT NULL,
  created_at TEXT NOT NULL,
  rowid BIGINT GENERATED ALWAYS AS IDENTITY,
  PRIMARY KEY (message_id, user_id, emoji)
);

CREATE TABLE message_attachment (
  id TEXT PRIMARY KEY,
  message_id TEXT REFERENCES message(id) ON DELETE CASCADE,
  channel_id TEXT NOT NULL REFERENCES channel(id) ON DELETE CASCADE,
  uploader_id TEXT NOT NULL REFERENCES app_user(id),
  filename TEXT NOT NULL,
  content_type TEXT NOT NULL,
  size BIGINT NOT NULL,
  width BIGINT,
  height BIGINT,
  thumbnail_content_type TEXT,
  thumbnail_size BIGINT,
  file_id TEXT NOT NULL REFERENCES stored_file(id),
  thumbnail_file_id TEXT REFERENCES stored_file(id),
  created_at TEXT NOT NULL,
  rowid BIGINT GENERATED ALWAYS AS IDENTITY,
  search_words tsvector GENERATED ALWAYS AS (banterly_search_words(filename)) STORED
);
CREATE INDEX message_attachment_message ON message_attachment(message_id);
CREATE INDEX message_attachment_pending ON message_attachment(uploader_id) WHERE message_id IS NULL;
CREATE INDEX message_attachment_search ON message_attachment USING gin (search_words);

CREATE TABLE mention (
  message_id TEXT NOT NULL REFERENCES message(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  PRIMARY KEY (message_id, user_id)
);

CREATE TABLE notification (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  space_id TEXT REFERENCES space(id) ON DELETE CASCADE,
  channel_id TEXT REFERENCES channel(id) ON DELETE CASCADE,
  message_id TEXT REFERENCES message(id) ON DELETE CASCADE,
  actor_id TEXT REFERENCES app_user(id),
  created_at TEXT NOT NULL,
  read_at TEXT,
  digested_at TEXT
);
CREATE INDEX notification_user_time ON notification(user_id, created_at, id);

CREATE TABLE invite (
  id TEXT PRIMARY KEY,
  space_id TEXT NOT NULL REFERENCES space(id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('admin', 'member', 'guest')),
  token_hash TEXT NOT NULL UNIQUE,
  created_by TEXT NOT NULL REFERENCES app_user(id),
  created_at TEXT NOT NULL,
  accepted_at TEXT,
  revoked_at TEXT,
  hub_id TEXT REFERENCES hub(id) ON DELETE CASCADE
);
CREATE INDEX invite_space ON invite(space_id);

CREATE TABLE scheduled_message (
  id TEXT PRIMARY KEY,
  channel_id TEXT NOT NULL REFERENCES channel(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES app_user(id) ON DELETE CASCADE,
  body TEXT NOT NULL,
  mention_user_ids TEXT NOT NULL DEFAULT '[]',
  parent_id TEXT REFERENCES message(id) ON DELETE CASCADE,
  send_at TEXT NOT NULL,
  created_at TEXT NOT NULL,
  failed_reason TEXT
);
CREATE INDEX scheduled_message_due ON scheduled_message(send_at);

CREATE TABLE preference (
  user_id TEXT PRIMARY KEY REFERENCES app_user(id) ON DELETE CASCADE,
  email_dms BIGINT NOT NULL DEFAULT 1,
  email_mentions BIGINT NOT NULL DEFAULT 1,
  digest TEXT NOT NULL DEFAULT 'daily' CHECK (digest IN ('daily', 'off')),
  last_digest_at TEXT
);

CREATE TABLE access_version (id BIGINT PRIMARY KEY CHECK (id = 1), n BIGINT NOT NULL);
INSERT INTO access_version (id, n) VALUES (1, 1);
CREATE FUNCTION access_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE access_version SET n = n + 1;
  RETURN NULL;
END
$$;
CREATE TRIGGER access_space_member AFTER INSERT OR DELETE OR UPDATE OF space_id, user_id, role
  ON space_member FOR EACH ROW EXECUTE FUNCTION access_changed();
CREATE TRIGGER access_hub_member AFTER INSERT OR DELETE OR UPDATE OF hub_id, user_id
  ON hub_member FOR EACH ROW EXECUTE FUNCTION access_changed();
CREATE TRIGGER access_channel_member AFTER INSERT OR DELETE OR UPDATE OF channel_id, user_id
  ON channel_member FOR EACH ROW EXECUTE FUNCTION access_changed();
CREATE TRIGGER access_hub AFTER DELETE OR UPDATE OF space_id, visibility
  ON hub FOR EACH ROW EXECUTE FUNCTION access_changed();
CREATE TRIGGER access_channel AFTER DELETE OR UPDATE OF space_id, hub_id, kind
  ON channel FOR EACH ROW EXECUTE FUNCTION access_changed();
CREATE TRIGGER access_space AFTER DELETE ON space FOR EACH ROW EXECUTE FUNCTION access_changed();
CREATE TRIGGER access_session AFTER DELETE OR UPDATE OF ended_at, user_id
  ON auth_session FOR EACH ROW EXECUTE FUNCTION access_changed();
CREATE TRIGGER access_user AFTER DELETE OR UPDATE OF deleted_at
  ON app_user FOR EACH ROW EXECUTE FUNCTION access_changed();
)sql";

// Password-guessing buckets ("account:{email}", "address:{ip}") that every backend process on
// one PostgreSQL database charges; a lone SQLite process keeps them in memory and leaves this
// table empty.
constexpr std::string_view kAttempts = R"sql(
CREATE TABLE auth_attempt (
  bucket TEXT PRIMARY KEY,
  tokens DOUBLE PRECISION NOT NULL,
  at_ms BIGINT NOT NULL
);
)sql";

// New messages are indexed for search in batches instead of one by one: each insert into the
// index wrote a segment of its own at the end of its transaction (or at its next savepoint),
// which cost about as much as the rest of a send. A new message waits in `message_fts_queue`
// (its row committed with the message) until a write indexes the queue, at the latest before
// the next search (`index_queued_messages`). A queued message that is edited or deleted
// meanwhile has no entry in the index to take out yet. SQLite only: PostgreSQL's index has no
// such cost. A later step of both lists takes number 8.
constexpr std::string_view kSearchQueue = R"sql(
CREATE TABLE message_fts_queue (message_rowid INTEGER PRIMARY KEY);
DROP TRIGGER message_fts_insert;
DROP TRIGGER message_fts_delete;
DROP TRIGGER message_fts_update;
CREATE TRIGGER message_fts_insert AFTER INSERT ON message BEGIN
  INSERT INTO message_fts_queue (message_rowid) VALUES (new.rowid);
END;
CREATE TRIGGER message_fts_delete AFTER DELETE ON message BEGIN
  INSERT INTO message_fts(message_fts, rowid, body) SELECT 'delete', old.rowid, old.body
    WHERE NOT EXISTS (SELECT 1 FROM message_fts_queue WHERE message_rowid = old.rowid);
  DELETE FROM message_fts_queue WHERE message_rowid = old.rowid;
END;
CREATE TRIGGER message_fts_update AFTER UPDATE OF body ON message
  WHEN NOT EXISTS (SELECT 1 FROM message_fts_queue WHERE message_rowid = old.rowid) BEGIN
  INSERT INTO message_fts(message_fts, rowid, body) VALUES ('delete', old.rowid, old.body);
  INSERT INTO message_fts(rowid, body) VALUES (new.rowid, new.body);
END;
)sql";

}  // namespace

// Returns a reference to function-local statics that are built once on first call, so the
// reference stays valid for the whole program.
const std::vector<Migration>& migrations(Dialect dialect) {
  // Steps run in vector order and each number must exceed the one before it. Both loops skip every
  // step at or below the stored version, so a step added with a lower number than one already
  // applied would never reach an existing database. Order also carries dependencies. Step 7 drops
  // the three message triggers that step 2 created and recreates them around the queue. Step 5's
  // trigger on app_user.deleted_at needs the column that step 3 adds. Step 6 creates a table that
  // SQLite leaves empty, and it still runs here so both lists keep the same numbers.
  static const std::vector<Migration> kSqlite = {
      {1, kInitial},       {2, kSearch},   {3, kChatSpaces}, {4, kMessages},
      {5, kAccessVersion}, {6, kAttempts}, {7, kSearchQueue}};
  // A new PostgreSQL database reads version 0 and runs the combined schema and then step 6. One
  // already at 5 runs only step 6. No step 7 appears here because the search columns are generated
  // and indexed as rows are written. kPostgresSchema restates steps 1 to 5 rather than deriving
  // from them, so a change to those SQLite steps needs the same change in that text.
  static const std::vector<Migration> kPostgres = {{5, kPostgresSchema}, {6, kAttempts}};
  // Any dialect other than SQLite gets the PostgreSQL list.
  return dialect == Dialect::Sqlite ? kSqlite : kPostgres;
}

namespace {

// Each pending step commits together with its version bump. If a run fails partway, the file stays
// at the last committed step, and the next start resumes with the following step rather than
// repeating any. For example, a file at 4 applies 5, 6 and 7 in three transactions and ends at 7.
void migrate_sqlite(Database& db) {
  // SQLite keeps user_version in the file header, and it reads 0 on a new file, so every step
  // runs.
  auto stmt = db.prepare("PRAGMA user_version");
  stmt.step();
  const auto current = stmt.integer(0);
  for (const auto& m : migrations(Dialect::Sqlite)) {
    // Skipping by comparison rather than by position lets a file at any earlier level catch up.
    if (m.version <= current) continue;
    // The transaction opens per step, not around the loop, so a long run commits progress step by
    // step.
    Transaction tx(db);
    // Each step is a script of several statements (kInitial alone creates every table), run as one
    // call.
    db.exec(m.sql);
    db.exec("PRAGMA user_version = " + std::to_string(m.version));
    // Committing before the next iteration makes the version read at the start and the applied
    // steps agree even if a later step fails.
    tx.commit();
  }
}

// Every step in one transaction, under a lock of its own, so that processes starting together
// migrate once and none serves a half-made schema.
void migrate_postgres(Database& db) {
  // A single transaction spans the lock, the version table and every step. PostgreSQL runs DDL
  // inside transactions, so the whole upgrade commits at once.
  Transaction tx(db);
  // The transaction-scoped advisory lock uses a fixed key shared by every process and is held
  // until commit. A second process starting at the same time waits here, then reads the version
  // the first one recorded and finds nothing left to run. The version table is created on demand
  // so the read below also works on an empty database.
  db.exec(
      "SELECT pg_advisory_xact_lock(1650552437); "
      "CREATE TABLE IF NOT EXISTS schema_version (version BIGINT PRIMARY KEY, "
      "applied_at TEXT NOT NULL)");
  // coalesce turns the empty table's NULL into 0, so a new database runs every step in the list.
  auto stmt = db.prepare("SELECT coalesce(max(version), 0) FROM schema_version");
  stmt.step();
  // For example, 0 runs steps 5 and 6, 5 runs only 6, and 6 runs none.
  const auto current = stmt.integer(0);
  for (const auto& m : migrations(Dialect::Postgres)) {
    if (m.version <= current) continue;
    // The schema text holds many statements, including a function body between dollar quotes, and
    // runs as one script.
    db.exec(m.sql);
    // Records each step as it is applied, with the current time as ISO UTC text. The version is
    // bound as a 64-bit integer to match the BIGINT column.
    db.prepare("INSERT INTO schema_version (version, applied_at) VALUES (?1, ?2)")
        .bind_all({std::int64_t{m.version}, format_iso(now_ms())})
        .run();
  }
  // Committing also releases the advisory lock and lets any waiting process continue.
  tx.commit();
}

}  // namespace

// The one entry point for bringing either dialect up to date.
void migrate(Database& db) {
  // SQLite tracks its level in the file header and commits step by step.
  if (db.dialect() == Dialect::Sqlite) {
    migrate_sqlite(db);
  } else {
    // PostgreSQL tracks its level in a table and applies all pending steps under one lock and
    // transaction.
    migrate_postgres(db);
  }
}

}  // namespace banterly::db
