/*
 * Hands control to run, which never returns.
 */
#include "lib/run.hpp"

int main() { banterly::run(); }
