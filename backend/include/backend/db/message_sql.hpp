#pragma once

#include <string>

#include "backend/db/database.hpp"
#include "backend/db/store.hpp"

namespace banterly::db {

// Statements that both the store (the seed) and the chat service's send run, written once.

/// Brings a thread's root up to date after a reply: its reply count, newest reply time and up to
/// three recent repliers, newest first.
void update_thread_root(Database& db, const std::string& root_id);

/// Moves the channel's last message time forward to `at` (never back).
void touch_channel(Database& db, const std::string& channel_id, const std::string& at);

/// Indexes for search the messages waiting in the search queue, in the caller's write
/// transaction (SQLite; PostgreSQL indexes each message as it is stored).
void index_queued_messages(Database& db);

/// Adds a file's attachment row (the caller counts its bytes in the space's storage).
void insert_attachment_row(Database& db, const AttachmentRecord& a);

}  // namespace banterly::db
