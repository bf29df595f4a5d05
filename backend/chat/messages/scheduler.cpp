/*
 * Runs scheduled work on a background thread through three callbacks: the clock, the earliest due
 * time, and the runner. Each round calls the runner when something is due, and also at least once
 * per idle period. The thread then sleeps until the next due time, capped at idle, unless wake()
 * or stop() interrupts it. The destructor stops and joins the thread.
 */
#include "chat/messages/scheduler.hpp"

#include <algorithm>
#include <exception>
#include <iostream>

namespace banterly::chat::messages {

Scheduler::Scheduler(Clock clock, NextDue next_due, RunDue run_due,
                     std::chrono::milliseconds idle)
    : clock_(std::move(clock)),
      next_due_(std::move(next_due)),
      run_due_(std::move(run_due)),
      idle_(idle) {}

Scheduler::~Scheduler() { stop(); }

bool Scheduler::poll(bool always) {
  auto now = clock_();
  auto next = next_due_();
  // Unless forced, runs only when the earliest due time is at or before now.
  if (!always && (!next || *next > now)) return false;
  run_due_(now);
  return true;
}

void Scheduler::start() {
  std::lock_guard lock(mutex_);
  // Starting an already running scheduler does nothing.
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { loop(); });
}

void Scheduler::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  // Joins outside the lock, because the loop needs the mutex to see stopping_.
  if (thread_.joinable()) thread_.join();
}

void Scheduler::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  cv_.notify_all();
}

void Scheduler::loop() {
  // Backdating by one idle period makes the first round periodic.
  auto last_always = std::chrono::steady_clock::now() - idle_;
  while (true) {
    std::chrono::milliseconds wait = idle_;
    try {
      // Periodic work runs at least every `idle`; due work whenever it falls due.
      bool periodic = std::chrono::steady_clock::now() - last_always >= idle_;
      if (periodic) last_always = std::chrono::steady_clock::now();
      poll(periodic);
      if (auto next = next_due_()) {
        // For example, with idle at 60s and the next message due in 5s, it sleeps 5s; overdue work
        // gives 0.
        wait = std::clamp(std::chrono::milliseconds(*next - clock_()),
                          std::chrono::milliseconds(0), idle_);
      }
    } catch (const std::exception& e) {
      // A failed round (say, a busy database) is tried again on the next one.
      std::cerr << "scheduler: " << e.what() << '\n';
    }
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, wait, [this] { return stopping_ || woken_; });
    if (stopping_) return;
    // Clearing the flag lets one wake cause exactly one extra round.
    woken_ = false;
  }
}

}  // namespace banterly::chat::messages
