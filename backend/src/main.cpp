// banterly-backend: the local stand-in for the hosted backend (see backend/README.md).

#include <sodium.h>

#include <cstdlib>
#include <iostream>

#include "backend/config.hpp"
#include "backend/db/database.hpp"
#include "backend/server.hpp"

int main(int argc, char** argv) {
  // Exits with 1 if libsodium fails to start, before any of its functions are used.
  if (sodium_init() < 0) {
    std::cerr << "banterly-backend: libsodium could not start\n";
    return 1;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  // Gives the parser environment lookups as optionals, so an unset variable differs from one set
  // to empty.
  auto env = [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto cmd = banterly::parse_command_line(args, env);
  // A bad command line exits with 2. Errors thrown while seeding or serving exit with 1.
  if (!cmd) {
    std::cerr << "banterly-backend: " << cmd.error().message << '\n';
    return 2;
  }
  try {
    switch (cmd->kind) {
      case banterly::Command::Kind::Help:
        std::cout << banterly::usage();
        return 0;
      case banterly::Command::Kind::Seed:
        return banterly::run_seed(cmd->config);
      case banterly::Command::Kind::Serve:
        return banterly::serve(cmd->config);
    }
  } catch (const std::exception& e) {
    std::cerr << "banterly-backend: " << e.what() << '\n';
    return 1;
  }
  // Reached only if the command kind matches none of the cases.
  return 0;
}
