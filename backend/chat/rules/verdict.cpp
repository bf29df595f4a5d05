/*
 * Builds refusals: each helper pairs a fixed HTTP status with the given message, and a refusal's
 * body wraps that message as JSON.
 */
#include "chat/rules/verdict.hpp"

namespace banterly::chat::rules {

nlohmann::json Refusal::body() const { return {{"error", error}}; }

Refusal bad_request(std::string error) { return {400, std::move(error)}; }
Refusal forbidden(std::string error) { return {403, std::move(error)}; }
Refusal not_found(std::string error) { return {404, std::move(error)}; }
Refusal conflict(std::string error) { return {409, std::move(error)}; }

}  // namespace banterly::chat::rules
